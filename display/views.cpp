#include "display/views.h"

#include <cmath>

namespace norvo {
namespace {

constexpr double kWorldMin = -10.0;
constexpr double kWorldMax = 10.0;
constexpr double kTrackDotRadius = 2.0;  // pixels

ImageControl& ImageOf(repere& frame) { return *frame.image; }

}  // namespace

Views::Views()
    : images{ImageControl(kSize, kSize), ImageControl(kSize, kSize), ImageControl(kSize, kSize),
             ImageControl(kSize, kSize)} {}

Views::~Views() { Detach(); }

void Views::Attach(MainWindowState& window) {
  Detach();
  window.updateViews = [this, &window](double x, double y, double d) { UpdateViews(window, x, y, d); };
  attached_ = &window;
}

void Views::Detach() {
  if (attached_ == nullptr) return;
  attached_->updateViews = nullptr;
  attached_ = nullptr;
}

void Views::Bind() {
  for (int i = 0; i < kCount; ++i) {
    frames[i] = repere(images[i], kWorldMin, kWorldMax, kWorldMin, kWorldMax);
    worlds_[i].Invalidate();
  }
}

void Views::Reset() {
  for (int i = 0; i < kCount; ++i) {
    images[i].Reset();
    frames[i] = repere();
    worlds_[i].Invalidate();
  }
}

std::vector<std::string> Views::SaveBitmaps() const {
  std::vector<std::string> written;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "Im" + std::to_string(i + 1) + ".bmp";
    if (images[i].SaveToFile(name)) written.push_back(name);
  }
  return written;
}

void DrawWorld(const MainWindowState& window, repere& frame, bool withTargets) {
  const auv& world = window.robot;
  for (int i = 0; i < world.nbCircles; ++i) {
    frame.DrawCircle(world.cx[i], world.cy[i], world.r[i], kWhite, kBlue, 2);
  }
  for (int i = 0; i < world.nbWalls; ++i) {
    frame.DrawSegment(world.xa[i], world.ya[i], world.xb[i], world.yb[i], kBlack, kPenSolid, 3);
  }
  if (withTargets) {
    const controller& commands = window.commandList;
    for (int i = 0; i < commands.count; ++i) {
      if (commands.kinds[i] != 'g') continue;
      if (i > commands.current) {
        frame.DrawPoint(commands.p1[i], commands.p2[i], kPurple, 6);
      } else if (i < commands.current) {
        frame.DrawPoint(commands.p1[i], commands.p2[i], kGreen, 4);
      } else {
        frame.DrawPoint(commands.p1[i], commands.p2[i], kRed, 8);
      }
    }
  }
  ImageOf(frame).Repaint();
}

void DrawRangeDisc(repere& frame, double x, double y, double d) {
  // With no obstacle at all the range is infinite and cannot be mapped.
  if (std::isfinite(d)) frame.DrawCircle(x, y, d, kGrey, kGrey, 1);
  ImageOf(frame).Repaint();
}

void Views::UpdateViews(const MainWindowState& window, double x, double y, double d) {
  worlds_[0].Draw(window, frames[0], false);
  DrawRangeDisc(frames[0], x, y, d);

  frames[1].Clear();
  worlds_[1].Draw(window, frames[1], true);
  DrawRangeDisc(frames[1], x, y, d);

  worlds_[2].Draw(window, frames[2], true);

  worlds_[3].Draw(window, frames[3], false);
  frames[3].DrawDisk(x, y, kGrey, kTrackDotRadius);
}

}  // namespace norvo
