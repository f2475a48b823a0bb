#pragma once

#include "display/canvas.h"
#include "display/colour.h"
#include "display/repere.h"

namespace norvo {

// How the views draw the target of a go-to command: a dot (the stroke of
// repere::DrawPoint, from the mapped point to one pixel right and down,
// widened by the pen) whose colour and pen width tell where the command
// stands against the current one. Aliased and opaque: a later target's
// pixels cover an earlier one's.
enum class TargetState { kToCome, kCurrent, kDone };
inline constexpr int kTargetStates = 3;

// The state of command index `command` while `current` is the current one.
constexpr TargetState TargetStateOf(int command, int current) {
  if (command > current) return TargetState::kToCome;
  if (command < current) return TargetState::kDone;
  return TargetState::kCurrent;
}

struct TargetLook {
  Colour colour;
  int penWidth;  // pixels
};

// To come: purple, 6; current: red, 8; done: green, 4.
constexpr TargetLook LookOf(TargetState state) {
  switch (state) {
    case TargetState::kToCome:
      return {kPurple, 6};
    case TargetState::kCurrent:
      return {kRed, 8};
    case TargetState::kDone:
      break;
  }
  return {kGreen, 4};
}

// The target at world (x, y) in `state`, drawn through `frame`; the pen
// keeps the look's colour and width.
void DrawTarget(repere& frame, double x, double y, TargetState state);

// The same drawing in pixels: the stroke `stroke` (repere::PointStroke's)
// with the look of `state`, on `canvas`.
void PaintTarget(Canvas& canvas, const repere::Stroke& stroke, TargetState state);

}  // namespace norvo
