/*
 * Draws a target as one short pen stroke: the frame turns the world position into pixels, and the
 * pixel form sets pen and line for both.
 */
#include "display/target_look.h"

#include "display/image_control.h"

namespace norvo {

void DrawTarget(repere& frame, double x, double y, TargetState state) {
  PaintTarget(frame.image->canvas(), frame.PointStroke(x, y), state);
}

void PaintTarget(Canvas& canvas, const repere::Stroke& stroke, TargetState state) {
  const TargetLook look = LookOf(state);
  canvas.pen.colour = look.colour;
  canvas.pen.width = look.penWidth;
  canvas.MoveTo(stroke.x0, stroke.y0);
  canvas.LineTo(stroke.x1, stroke.y1);
}

}  // namespace norvo
