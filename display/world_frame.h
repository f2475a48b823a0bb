#pragma once

#include "display/repere.h"

namespace norvo {

class ImageControl;

// The part of the world every view shows, in world units: x and y both
// from kWorldMin to kWorldMax, inclusive. A world may reach beyond it; what
// lies outside is not seen.
inline constexpr double kWorldMin = -10.0;
inline constexpr double kWorldMax = 10.0;

// The plot frame of a view of the world on `image`.
inline repere WorldFrame(ImageControl& image) { return repere(image, kWorldMin, kWorldMax, kWorldMin, kWorldMax); }

}  // namespace norvo
