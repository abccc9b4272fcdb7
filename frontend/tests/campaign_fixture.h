// The campaign screen's tests over a fixture look (the front end's, with the campaign screen's templates) whose
// tree pictures are each one solid colour (the selection an outline of one), on almost empty packs with the fixture's
// entries read from the memory pack first, and the profile "Bob" selected. The test puts in its campaign's
// definition.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_setup.h"
#include "core/pakformat/pack_entry.h"
#include "frontend/campaign_form.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/campaign_tree.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "script/script_game_state.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {

constexpr const char* CampaignTexts =
    "505\tNo mission\n506\tOpen\n508\tEasy\n509\tNormal\n510\tHard\n511\tDelete the save?\n512\tDelete %s saves?\n"
    "513\tDelete %s saved games too?\n514\tFirst\n515\tSecond\n516\tThird\n517\tDelete\n";

constexpr uint32_t ListColour = 0x00F800;

// The fixture's picture sizes: nodes 34 x 24, line pieces 4 across, the corners 5 x 6, the junction 4 x 4.
struct PictureSize {
    TreePicture picture;
    uint16_t width, height;
};
constexpr PictureSize Sizes[] = {
    {TreePicture::Medal1, 6, 6},
    {TreePicture::Medal2, 6, 6},
    {TreePicture::Medal3, 6, 6},
    {TreePicture::Star, 8, 4},
    {TreePicture::Green, 34, 24},
    {TreePicture::Yellow, 34, 24},
    {TreePicture::Red, 34, 24},
    {TreePicture::Empty, 34, 24},
    {TreePicture::First, 34, 24},
    {TreePicture::Act, 34, 24},
    {TreePicture::Shadow, 34, 24},
    {TreePicture::V1, 4, 1},
    {TreePicture::V2, 4, 2},
    {TreePicture::V4, 4, 4},
    {TreePicture::H1, 1, 4},
    {TreePicture::H2, 2, 4},
    {TreePicture::H4, 4, 4},
    {TreePicture::V1s, 4, 1},
    {TreePicture::V2s, 4, 2},
    {TreePicture::V4s, 4, 4},
    {TreePicture::H1s, 1, 4},
    {TreePicture::H2s, 2, 4},
    {TreePicture::H4s, 4, 4},
    {TreePicture::LeftCorner, 5, 6},
    {TreePicture::RightCorner, 5, 6},
    {TreePicture::Junction, 4, 4},
    {TreePicture::LeftCornerShadow, 5, 6},
    {TreePicture::RightCornerShadow, 5, 6},
    {TreePicture::JunctionShadow, 4, 4},
    {TreePicture::Camera, 16, 10},
    {TreePicture::Question, 16, 10},
};

class CampaignScreenTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        OpenFixturePacks();
        LoadColours(CampaignColours());
        core::LoadTextTable(core::BuildTextTable(MergedTexts(), "fixture"), "fixture");
        pack_.Put(std::string(shell::UIParamsFileName), "CampFormDiffPanel\r\n1\r\n1\r\n200 190 100 30\r\n");
        shell::LoadUIParams();
        CampaignLook().PutInto(pack_);
        PutTreePictures("Amer");
        LoadLook(1);
        flow::ResetCampaigns();
        world::SetProfileName("Bob");
        zorl::ScriptGameState.difficulty = 2;
    }
    // The interface colours the screen asks for besides the dialogs'.
    static std::vector<fixtures::LookColour> CampaignColours() {
        return {{"Listbox text", 0x00F8F8},
                {"Listbox back", 0x000080},
                {"Edit text", 0xF8F8F8},
                {MissionListColour, static_cast<int32_t>(ListColour)},
                {"Campaign explanation", 0xF8F8F8}};
    }
    void TearDown() override {
        FrontendTest::TearDown();
        SelectedCampaignNode = nullptr;
        NextMissionNode = nullptr;
        flow::ResetCampaigns();
        core::ResetDataSetup();
        zorl::ScriptGameState.difficulty = 2;
    }

    // The front end's look with the campaign screen's templates: the window nx 30, ny 20 (320 x 220), the text
    // pane (10, 10, 80 x 150), the tree pane (100, 10, 200 x 150), the explanation at (10, 170), 80 wide, the
    // radio group at (100, 170), the buttons open (200, 170), delete (240, 170) and cancel (280, 190). The radio
    // rows 60 x 12, each box at (2, 3) in its row.
    static fixtures::WidgetLook CampaignLook() {
        fixtures::WidgetLook look = FrontendLook();
        auto area = [](const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
            fixtures::LookElement e = Element("Area", name, x, y, "");
            e.width = w;
            e.height = h;
            return e;
        };
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 30;
        window.ny = 20;
        fixtures::LookElement kecy = area("kecy", 10, 170, 80, 40);
        kecy.kind = "Text";
        kecy.colour = "Campaign explanation";
        look.Template("Campaign").elements = {window,
                                              Element("Button", "open", 200, 170, "qbtn"),
                                              Element("Button", "delete", 240, 170, "qbtn"),
                                              Element("Button", "cancel", 280, 190, "qbtn"),
                                              area("radio", 100, 170, 1, 1),
                                              kecy,
                                              area("texttree", 10, 10, 80, 150),
                                              area("tree", 100, 10, 200, 150)};
        fixtures::LookElement check = Element("Checkbox", "check", 2, 3, "tick");
        look.Template("CampaignRadio").elements = {check, area("podklad", 0, 0, 60, 12)};
        return look;
    }

    // Each picture one colour of its own (5-5-5, never the key colour); the selection is an outline one pixel wide
    // with the key colour inside.
    static uint16_t Word(size_t index) {
        return static_cast<uint16_t>(((1 + index % 31) << 10) | ((1 + index / 31) << 5));
    }
    void PutTreePictures(const std::string& side) {
        constexpr uint16_t Key = 0x001F;
        for (const PictureSize& s : Sizes) {
            const size_t index = static_cast<size_t>(s.picture);
            std::vector<uint16_t> pixels(static_cast<size_t>(s.width) * s.height, Word(index));
            if (s.picture == TreePicture::Act) {
                for (int32_t y = 1; y + 1 < s.height; ++y)
                    for (int32_t x = 1; x + 1 < s.width; ++x) pixels[static_cast<size_t>(y) * s.width + x] = Key;
            }
            pack_.Put(engine::ResolveImagePath(side + "\\Tree\\" + TreePictureFiles[index]),
                      fixtures::Tga16(s.width, s.height, pixels));
        }
        for (size_t i = 0; i < DifficultyHighlightFiles.size(); ++i)
            pack_.Put(engine::ResolveImagePath(side + "\\Tree\\" + DifficultyHighlightFiles[i]),
                      fixtures::Tga16(60, 12, std::vector<uint16_t>(60 * 12, Word(TreePictureCount + i))));
    }

    // The front end's texts, the screen's and the extra ones, in number order.
    static std::string MergedTexts(const char* extra = "") {
        std::map<int32_t, std::string> lines;
        for (const char* texts : {FrontendTexts, CampaignTexts, extra}) {
            std::istringstream in(texts);
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) lines[std::stoi(line)] = line;
        }
        std::string merged;
        for (const auto& [number, line] : lines) merged += line + "\n";
        return merged;
    }

    std::filesystem::path ProfileRoot() const { return tree_.Root() / "UserProfiles" / "Bob"; }
    void WriteSave(const std::string& name, uint32_t dosTime) const {
        const std::filesystem::path file = tree_.Write("UserProfiles/Bob/CampaignSaves/" + name, "");
        platform::SetFileDosTime(file, dosTime);
    }
    bool SaveExists(const std::string& name) const {
        return std::filesystem::exists(ProfileRoot() / "CampaignSaves" / name);
    }
    // The campaign's definition, "Campaigns\" + side + "\missions.dat", made UTF-16.
    void PutDefinition(const std::string& side, std::u16string_view definition) {
        pack_.Put("Campaigns\\" + side + "\\missions.dat", fixtures::WideFileBytes(definition));
    }
};

}  // namespace frontend::test
