#include "app/window/text_keys.h"

namespace norvo {

bool IsTextKey(QKeyCombination key) {
  if (key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      // Qt's printable keys are their characters' code points; the keys
      // that name no character start at Escape.
      return key.key() >= Qt::Key_Space && key.key() < Qt::Key_Escape;
  }
}

}  // namespace norvo
