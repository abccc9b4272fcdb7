// Where the display's picture sits in the window: in full screen scaled to the desktop with its aspect kept, in a
// window of its own size or larger at its own size and centred, in a smaller window scaled down to fit. The mouse
// maps back through the same placement, so a click lands on the pixel of the picture shown under the pointer.
#pragma once

#include "platform/window.h"

namespace platform {

// The rectangle of `outer` that shows the picture: the largest of the picture's aspect that fits (no larger than the
// picture unless `scaleUp`), centred, the halves of an odd margin rounded down. An empty outer or picture gives an
// empty rectangle.
WindowRect FitPicture(Size outer, Size picture, bool scaleUp);

// A point of the outer area to the pixel of the picture shown there, clamped to the picture; with an empty area,
// the point clamped as it is.
Point OuterToPicture(Point point, const WindowRect& area, Size picture);

// The first point of the outer area that shows pixel `point` of the picture (OuterToPicture's way back).
Point PictureToOuter(Point point, const WindowRect& area, Size picture);

}  // namespace platform
