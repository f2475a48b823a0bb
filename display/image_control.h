#pragma once

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>

#include "display/canvas.h"

namespace norvo {

// An image control: a client area of fixed size and a picture that holds
// no graphic until something is first drawn on the canvas, which then
// creates a white bitmap of the client size. Not copyable: frames and
// widgets refer to it.
//
// The picture is what has been drawn so far, no more: reading it draws
// nothing. Where a drawer leaves part of its drawing for later (the views),
// whoever shows or saves the picture first has the drawer bring it up to
// date (Views::BringUpToDate).
class ImageControl {
 public:
  // What a new bitmap holds: white, as on screen, or, for offscreen layers
  // that are laid over other pictures, transparency.
  enum class Background { kWhite, kTransparent };

  ImageControl(int clientWidth, int clientHeight, Background background = Background::kWhite);
  ImageControl(const ImageControl&) = delete;
  ImageControl& operator=(const ImageControl&) = delete;

  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  Canvas& canvas() { return canvas_; }

  bool HasGraphic() const { return !picture_.isNull(); }
  // Back to no graphic and a canvas in its first state, as a new control.
  // What was left for later is the drawer's to drop.
  void Reset() {
    picture_ = QImage();
    canvas_.RestoreState(Canvas::State{});
  }
  // Null until the first drawing.
  const QImage& Picture() const { return picture_; }
  // The picture and the canvas state of another control as they stood
  // (Picture(), canvas().SavedState()), to draw on from there; the image
  // is shared until drawn on. A null picture is no graphic.
  void Restore(const QImage& picture, const Canvas::State& state) {
    picture_ = picture;
    canvas_.RestoreState(state);
  }
  // The bitmap, created white on first use; for the canvas.
  QImage& Bitmap();

  // Shows the picture at once: calls the hook that a widget installs, and
  // does nothing without one.
  void Repaint() const;
  void SetRepaintHook(std::function<void()> hook) { repaintHook_ = std::move(hook); }

  // Writes the picture as an uncompressed BMP file, replacing an existing
  // one. A picture without a graphic writes nothing and returns false.
  // Throws FileError naming the file without its folder when it cannot be
  // written.
  bool SaveToFile(const std::filesystem::path& file) const;

 private:
  int clientWidth_;
  int clientHeight_;
  Background background_;
  QImage picture_;
  Canvas canvas_{*this};
  std::function<void()> repaintHook_;
};

}  // namespace norvo
