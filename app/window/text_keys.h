#pragma once

#include <QKeyCombination>

namespace norvo {

// A key that a text box takes as text or for moving in it: a printable
// key or Space, the arrows, Home, End, Page Up and Down, Backspace,
// Delete, Return and Enter, with Shift at most. Such a key is Memo1's
// while it has the focus; any other key with a command (Escape, Tab, F5,
// Ctrl+O, ...) is the window's there too.
bool IsTextKey(QKeyCombination key);

}  // namespace norvo
