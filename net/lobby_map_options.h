// Two panels of the lobby: the map panel ("Panel Map"), in which the host chooses the map and its variant and
// everybody sees the map's picture, description and rules; and the options panel ("Panel Options"), which holds the
// options of the map's description as labelled combos, usable on the host and shown read-only on the clients.
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/map_description.h"
#include "shell/dx_control.h"

namespace core {
class TPak;
}

namespace engine {
class TSurf;
}

namespace shell {
class TDXImage;
class TDXImageComboBox;
class TDXLabel;
}  // namespace shell

namespace net {

// The map panel's two notes.
inline constexpr int32_t MapNoteText = 821;
inline constexpr int32_t MapNoteText2 = 822;
// The option controls and their hint lists, 0..30 (0..29 are made).
inline constexpr size_t OptionSlots = 31;
// The longest map text sent.
inline constexpr size_t MapTextLimit = 255;

// "Panel Map".
class TMMapGame : public shell::TDXControl {
public:
    void Init() override;
    void Done() override;
    // The first time only: the map list and the description label realigned.
    void Draw() override;

    // The map list's entries: the shown name of each of the lobby's map folders, in their order.
    void FillMapList(const std::vector<std::u16string>& folders);
    // The folder's variants: their shown names in the variant list, their ids kept in the same order.
    void ListVariants(const std::u16string& folder);
    // The host's choice of a map (its first variant goes to the host) and of a variant.
    void MapChosen();
    void VariantChosen();
    // The panel follows a map text: its folder and variant selected in the lists, the picture of its folder.
    void FollowMapText(const std::u16string& mapText);
    // The folder's "mappic.tga" shown, or the picture hidden when the pack has none; the map list's shown text goes
    // to the multiplayer debriefing.
    void ShowMapPicture();
    // The description and rules of the current map drawn into the description picture.
    void ShowMapDescriptionText(const MapDescription& map);
    // Only the host chooses.
    void SetChoosable(bool host);

    shell::TDXImage* mapPicture = nullptr;
    shell::TDXImageComboBox* mapList = nullptr;
    shell::TDXImageComboBox* variantList = nullptr;
    shell::TDXImage* descriptionImage = nullptr;
    shell::TDXLabel* descriptionLabel = nullptr;
    std::array<shell::TDXLabel*, 2> notes{};
    std::u16string folder;
    std::u16string variant;
    std::vector<std::u16string> variantIds;
    bool drawn = false;
    // The lobby's map folders, in the map list's order.
    std::vector<std::u16string> folders;
    // The pack the variants are listed from; none: the game pack.
    core::TPak* pak = nullptr;

protected:
    ~TMMapGame() override;

    std::unique_ptr<engine::TSurf> descriptionSurface;
};

// "Panel Options".
class TMOptions : public shell::TDXControl {
public:
    void Init() override;
    void Draw() override {}
    // A mouse move over an option control shows the hint of its chosen entry as a delayed tool-tip; handled exactly
    // when the pointer is over an option control.
    bool HandleEvent(shell::TDXEvent& event) override;

    // The option labels and controls 0..29, made hidden.
    void MakeControls();
    // After a reading: every option hidden, then each placed option shown with its label, list and default, usable
    // only on the host.
    void PlaceOptions(const MapDescription& map, const MapDescriptionReading& reading, bool host);
    // The layout the reading places the options with.
    MapOptionLayout Layout() const;
    // The tool-tip at (x, y) of the panel; false when no option control is there.
    bool ShowTipAt(int32_t x, int32_t y);

    std::array<shell::TDXImageComboBox*, OptionSlots> combos{};
    std::array<std::vector<std::u16string>, OptionSlots> hints{};
    std::array<shell::TDXLabel*, OptionSlots> labels{};
    // The kind of each placed option (None: not shown).
    std::array<MapOptionKind, OptionSlots> kinds{};

protected:
    ~TMOptions() override = default;
};

}  // namespace net
