// The resource panel in the top right corner of the game screen: one row for each resource pool of the player's
// side with its cans, oil, aldurite and power demand and supply, the row of the selected building's pool drawn as
// the current one. A press on a row selects that pool's depot; pointing at a column names what it counts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace ingame {

// The hints of the four columns, from the right: power, aldurite, oil and cans.
inline constexpr int32_t ResourceHintPower = 800;
inline constexpr int32_t ResourceHintAldurite = 797;
inline constexpr int32_t ResourceHintOil = 798;
inline constexpr int32_t ResourceHintCans = 799;
inline constexpr int32_t MaxResourceRows = 256;
// The picture rows of "ResourceBar.tga".
struct ResourceBarRow {
    enum : int32_t { FirstCurrent = 0, FirstOther = 1, NoPools = 2, FurtherCurrent = 3, FurtherOther = 4, Count = 5 };
};
inline constexpr uint32_t PowerShortRgb = 0xFF0000;

class TResourcePanel : public shell::TDXControl {
public:
    void Init() override;
    void Done() override;
    void Draw() override;
    bool HandleEvent(shell::TDXEvent& event) override;

    int32_t RowHeight() const;
    // The hint text number for a point's x.
    int32_t HintAt(int32_t x) const;
    // The colour of a row's material figures for the look.
    static uint32_t FigureColour(bool current);

    // The fields, in the order of the definition.
    std::unique_ptr<engine::TSurf> background;  // "ResourcePanelBk"
    int32_t currentRow = -1;
    int32_t rowCount = 0;
    std::array<int32_t, MaxResourceRows> pools{};  // 1-based indexes into PoolList
    int32_t lastHint = 0;

protected:
    ~TResourcePanel() override;
};

// The pool of the selected building's base (its number in the pool list), 0 for none.
int32_t SelectedPoolNumber();
// Clicks the first depot of the pool's bases, as a press on its row does (FaceClick with the shift flags).
void ClickPoolDepot(int32_t poolNumber, uint8_t shift);

// Once a frame: the rows of the player's pools, the current one of the selected building, the panel's height and
// place at the screen's top right corner; the desktop is drawn again when the height changed or the last pool went.
void RefreshResourcePanel(TResourcePanel* panel);

}  // namespace ingame
