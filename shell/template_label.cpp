/*
 * Applies a template element's layout and style to an existing label, whose canvas must already be
 * set because the font is stored there.
 */
#include "shell/template_label.h"

#include "engine/font_list.h"
#include "shell/dx_canvas.h"
#include "shell/plain_widgets.h"

namespace shell {

void PlaceLabel(TDXLabel& label, const OElement& element, uint16_t textFlags) {
    label.SetBounds(element.x, element.y, element.width, element.height);
    int32_t colour = label.textColor;
    label.canvas->font = engine::GetColorFont(element.colourName, colour);
    label.textColor = colour;
    label.textFlags = textFlags;
}

}  // namespace shell
