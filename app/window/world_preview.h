#pragma once

#include <QImage>
#include <array>

#include "display/views.h"
#include "sim/auv.h"
#include "sim/controller.h"

namespace norvo {

// What each view shows before a run draws on it: the walls and circles,
// and the targets on views 2 and 3, drawn as a run's first step would draw
// them (without the range disc or the track), greyed a little so that a
// preview is not taken for a run's picture. On screen only: these images
// are the preview's own, never the views' pictures.
std::array<QImage, Views::kCount> WorldPreview(const auv& world, const controller& commands);
// Whether the two worlds have the same walls and circles, so the same
// previews under one command list.
bool SameWorldDrawn(const auv& a, const auv& b);

// The pixel of a view at world point (x, y), its frame having both ranges
// [-10, 10] as every Start binds it; and back.
QPointF ViewPixel(double x, double y);
QPointF WorldPoint(QPointF pixel);

}  // namespace norvo
