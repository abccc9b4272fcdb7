/*
 * Makes the file menu's buttons once, then at each show picks those that fit the present game,
 * sizes the frame to their number and stacks them. FormCreate has to run before FormShow, which
 * places and hides buttons that already exist. One test, FileMenuSlotShown, decides both the count
 * and the placing, so the frame and the column agree. A chosen command comes back through Command,
 * which leaves its id in modalResult.
 */
#include "ingame/dialogs/file_menu.h"

#include <string>

#include "core/text_table.h"
#include "gameflow/mission_start.h"
#include "platform/text.h"
#include "shell/image_widgets.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"

namespace ingame {

namespace {

constexpr std::string_view FileMenuTemplate = "FileMenu";
constexpr int32_t QuickRestartSlot = 4;
constexpr int32_t FirstSinglePlayerSlots = 5;

std::string ButtonName(int32_t slot) {
    const std::u16string caption = core::GetText(FileMenuCommands[static_cast<size_t>(slot)]);
    return "FileMenu:|" + platform::Utf16ToUtf8(caption) + "$" + std::to_string(slot + 1);
}

}  // namespace

// In a multiplayer game slots 5 to 7 remain. Outside one, slot 4 follows the quick restart flag,
// and a slot outside 0 to 7 gives false.
bool FileMenuSlotShown(int32_t slot, bool multiplayer, bool quickRestartAvailable) {
    if (slot < FirstSinglePlayerSlots && multiplayer) return false;
    if (slot == QuickRestartSlot) return quickRestartAvailable;
    return slot >= 0 && slot < FileMenuSlots;
}

void TMenuFile::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "FileMenu:");
    for (int32_t slot = 0; slot < FileMenuSlots; ++slot) {
        buttons[static_cast<size_t>(slot)] =
            TDXControl::Create<shell::TDXImageButton>(this, 0, 0, 0, 0, ButtonName(slot));
    }
}

void TMenuFile::FormShow() {
    // 1
    std::array<bool, FileMenuSlots> shown{};
    int32_t count = 0;
    for (int32_t slot = 0; slot < FileMenuSlots; ++slot) {
        shown[static_cast<size_t>(slot)] = FileMenuSlotShown(slot, world::MultiplayerGame, flow::QuickRestartAvailable);
        if (shown[static_cast<size_t>(slot)]) ++count;
    }
    // 2: the frame grows by a row a shown button (the Rus look's frame by one row fewer).
    shell::OElement window;
    shell::FindTemplateElement(FileMenuTemplate, "window", window);
    std::string side;
    shell::GetInterfaceSide(side);
    window.ny += side == "Rus" ? count - 1 : count;
    // The new row count must be set before measuring, as the frame's size and the row step are
    // taken from the measured element.
    shell::MeasureTemplateElement(window, true);
    frame->SetElement(window, false);
    const int32_t rowHeight = window.stepY;
    SetBounds(left, top, frame->width, frame->height);
    // 3
    shell::OElement button;
    shell::FindTemplateElement(FileMenuTemplate, "button", button);
    int32_t before = 0;
    for (int32_t slot = 0; slot < FileMenuSlots; ++slot) {
        shell::TDXImageButton* b = buttons[static_cast<size_t>(slot)];
        const std::u16string caption = core::GetText(FileMenuCommands[static_cast<size_t>(slot)]);
        b->caption = platform::Utf16ToUtf8(caption);
        b->SetCommandId(FileMenuCommands[static_cast<size_t>(slot)]);
        if (!shown[static_cast<size_t>(slot)]) {
            b->Hide();
            continue;
        }
        // A fresh copy for each button keeps the offsets from adding up. The offset counts shown
        // buttons, so without quick restart slot 5 moves up to row 4.
        shell::OElement placed = button;
        placed.y += before * rowHeight;
        b->SetElement(placed, true);
        b->Show();
        ++before;
    }
    // 4
    buttons.back()->escapeFlag = true;
    CenterBySide();
}

void TMenuFile::Command(int32_t id) {
    modalResult = id;
}

}  // namespace ingame
