// A label laid out from a template element: the element's bounds, the font and colour of its colour name, and a
// text style.
#pragma once

#include <cstdint>

#include "shell/ui_templates.h"

namespace shell {

class TDXLabel;

void PlaceLabel(TDXLabel& label, const OElement& element, uint16_t textFlags);

}  // namespace shell
