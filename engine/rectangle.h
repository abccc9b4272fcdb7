// The pixel rectangle the drawing routines take is the core rectangle: left, top, right, bottom.
#pragma once

#include "core/rect.h"

namespace engine {

using Rectangle = core::Rectangle;

}  // namespace engine
