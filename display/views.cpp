#include "display/views.h"

#include <cmath>

#include "display/target_look.h"
#include "display/world_frame.h"
#include "sim/file_error.h"
#include "sim/simulation_run.h"

namespace norvo {
namespace {

constexpr double kTrackDotRadius = 2.0;  // pixels

ImageControl& ImageOf(repere& frame) { return *frame.image; }

// The range disc without its repaint.
void PaintRangeDisc(repere& frame, double x, double y, double d) {
  // With no obstacle at all the range is infinite and cannot be mapped.
  if (std::isfinite(d)) frame.DrawCircle(x, y, d, kGrey, kGrey, 1);
}

// The canvas as repere::Clear leaves it, with nothing painted.
void ClearCanvasOnly(Canvas& canvas) {
  canvas.brush.colour = kWhite;
  canvas.pen.colour = kWhite;
}

// The canvas as PaintRangeDisc leaves it, with nothing painted.
void RangeDiscCanvasOnly(Canvas& canvas, double d) {
  if (!std::isfinite(d)) return;
  canvas.pen.colour = kGrey;
  canvas.brush.colour = kGrey;
  canvas.pen.width = 1;
}

}  // namespace

// The views' canvases lay down their one-colour ellipses, the range discs
// and the track dots, from stamps while it lives; what they did before
// comes back after it (a repaint in the middle of a step may bring a view
// up to date, which makes one of its own).
class Views::Stamping {
 public:
  explicit Stamping(Views& views) : views_(views) {
    for (int i = 0; i < kCount; ++i) {
      Canvas& canvas = views_.images[i].canvas();
      previous_[i] = canvas.stamps;
      canvas.stamps = &views_.stamps_;
    }
  }
  ~Stamping() {
    for (int i = 0; i < kCount; ++i) views_.images[i].canvas().stamps = previous_[i];
  }
  Stamping(const Stamping&) = delete;
  Stamping& operator=(const Stamping&) = delete;

 private:
  Views& views_;
  std::array<EllipseStamps*, kCount> previous_{};
};

Views::Views()
    : images{ImageControl(kSize, kSize), ImageControl(kSize, kSize), ImageControl(kSize, kSize),
             ImageControl(kSize, kSize)} {
  for (WorldLayer& layer : worlds_) layer.Share(&sharedWorld_);
}

void Views::Bind() {
  BringUpToDate();
  for (int i = 0; i < kCount; ++i) {
    frames[i] = WorldFrame(images[i]);
    worlds_[i].Invalidate();
  }
  sharedWorld_.Clear();
}

void Views::Reset() {
  for (int i = 0; i < kCount; ++i) {
    pending_[i] = Pending{};
    images[i].Reset();
    frames[i] = repere();
    worlds_[i].Invalidate();
  }
  sharedWorld_.Clear();
}

Views::Snapshot Views::Save() {
  BringUpToDate();
  Snapshot snapshot;
  for (int i = 0; i < kCount; ++i) {
    snapshot.pictures[i] = images[i].Picture();
    snapshot.canvases[i] = images[i].canvas().SavedState();
  }
  snapshot.bound = frames[0].image != nullptr;
  return snapshot;
}

void Views::Restore(const Snapshot& snapshot) {
  for (int i = 0; i < kCount; ++i) {
    pending_[i] = Pending{};
    images[i].Restore(snapshot.pictures[i], snapshot.canvases[i]);
    frames[i] = snapshot.bound ? WorldFrame(images[i]) : repere();
    // The recordings depend on the canvas a view enters with, which the
    // snapshot may have changed; they are made again, to the same pixels.
    worlds_[i].Invalidate();
  }
  sharedWorld_.Clear();
}

std::function<void(const StepSample&)> DrawingOn(Views& views, const SimulationRun& run) {
  return [&views, &run](const StepSample& step) { views.UpdateViews(run.robot(), run.commands(), step); };
}

std::string Views::BitmapName(int i) { return "Im" + std::to_string(i + 1) + ".bmp"; }

Views::SavedBitmaps Views::SaveBitmaps(const std::filesystem::path& folder) {
  BringUpToDate();
  SavedBitmaps saved;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = BitmapName(i);
    try {
      if (images[i].SaveToFile(folder / name)) saved.written.push_back(name);
    } catch (const FileError& error) {
      saved.errors.push_back(error.error());
    }
  }
  return saved;
}

void DrawWorld(const auv& world, const controller& commands, int current, repere& frame, bool withTargets) {
  for (int i = 0; i < world.circleCount(); ++i) {
    frame.DrawCircle(world.cx[i], world.cy[i], world.r[i], kWhite, kBlue, 2);
  }
  for (int i = 0; i < world.wallCount(); ++i) {
    frame.DrawSegment(world.xa[i], world.ya[i], world.xb[i], world.yb[i], kBlack, kPenSolid, 3);
  }
  if (withTargets) {
    for (int i = 0; i < commands.count(); ++i) {
      if (IsGoTo(commands.kinds[i])) DrawTarget(frame, commands.p1[i], commands.p2[i], TargetStateOf(i, current));
    }
  }
  ImageOf(frame).Repaint();
}

void DrawRangeDisc(repere& frame, double x, double y, double d) {
  PaintRangeDisc(frame, x, y, d);
  ImageOf(frame).Repaint();
}

void Views::UpdateViewsEagerly(const auv& world, const controller& commands, const StepSample& step) {
  BringUpToDate();
  const double x = step.before.x;
  const double y = step.before.y;
  const double d = step.d;
  const int current = step.command;

  worlds_[0].Draw(world, commands, current, frames[0], false);
  DrawRangeDisc(frames[0], x, y, d);

  frames[1].Clear();
  worlds_[1].Draw(world, commands, current, frames[1], true);
  DrawRangeDisc(frames[1], x, y, d);

  worlds_[2].Draw(world, commands, current, frames[2], true);

  worlds_[3].Draw(world, commands, current, frames[3], false);
  frames[3].DrawDisk(x, y, kGrey, kTrackDotRadius);
}

void Views::DeferWorld(int view, const auv& world, const controller& commands, int current, bool withTargets) {
  std::shared_ptr<const WorldLayer::Recording> recording =
      worlds_[view].Prepare(world, commands, current, frames[view], withTargets);
  images[view].canvas().RestoreState(recording->Exit());
  Pending& pending = pending_[view];
  // The world covers whatever the view's pictures held where it lies; what
  // was to be drawn again over it is already in the picture elsewhere.
  pending.world = std::move(recording);
  pending.disc.reset();
  pending.dot.reset();
}

void Views::UpdateViews(const auv& world, const controller& commands, const StepSample& step) {
  const Stamping stamping(*this);
  const double x = step.before.x;
  const double y = step.before.y;
  const double d = step.d;
  const int current = step.command;

  // View 1: the disc goes into the picture now and again after the world.
  DeferWorld(0, world, commands, current, false);
  images[0].Repaint();
  PaintRangeDisc(frames[0], x, y, d);
  if (!pending_[0].Empty()) pending_[0].disc = RangeDisc{x, y, d};
  images[0].Repaint();

  // View 2: nothing of an earlier step can be seen.
  pending_[1] = Pending{};
  pending_[1].clear = true;
  ClearCanvasOnly(images[1].canvas());
  DeferWorld(1, world, commands, current, true);
  images[1].Repaint();
  if (pending_[1].Empty()) {
    PaintRangeDisc(frames[1], x, y, d);
  } else {
    pending_[1].disc = RangeDisc{x, y, d};
    RangeDiscCanvasOnly(images[1].canvas(), d);
  }
  images[1].Repaint();

  // View 3: the world drawn once per current command; the targets of the
  // previous one go into the picture when it moves.
  {
    std::shared_ptr<const WorldLayer::Recording> recording =
        worlds_[2].Prepare(world, commands, current, frames[2], true, true);
    images[2].canvas().RestoreState(recording->Exit());
    Pending& pending = pending_[2];
    if (pending.world && pending.world->Current() != recording->Current() &&
        !recording->PaintBeforeMove(images[2], pending.world->Current())) {
      pending.world->Paint(images[2]);
    }
    pending.world = std::move(recording);
    images[2].Repaint();
  }

  // View 4: the dot goes into the picture now and again after the world,
  // with the pen width the world left.
  DeferWorld(3, world, commands, current, false);
  images[3].Repaint();
  const Canvas::State dotEntry = images[3].canvas().SavedState();
  frames[3].DrawDisk(x, y, kGrey, kTrackDotRadius);
  if (!pending_[3].Empty()) pending_[3].dot = TrackDot{x, y, dotEntry};
}

void Views::BringUpToDate() {
  for (int i = 0; i < kCount; ++i) BringUpToDate(i);
}

void Views::BringUpToDate(int view) {
  if (pending_[view].Empty()) return;
  const Pending work = std::move(pending_[view]);
  pending_[view] = Pending{};
  const Stamping stamping(*this);
  Canvas& canvas = images[view].canvas();
  // The canvas is already where the steps left it; it is put back there.
  const Canvas::State state = canvas.SavedState();
  if (work.clear) frames[view].Clear();
  if (work.world) work.world->Paint(images[view]);
  if (work.disc) PaintRangeDisc(frames[view], work.disc->x, work.disc->y, work.disc->d);
  if (work.dot) {
    canvas.RestoreState(work.dot->entry);
    frames[view].DrawDisk(work.dot->x, work.dot->y, kGrey, kTrackDotRadius);
  }
  canvas.RestoreState(state);
}

}  // namespace norvo
