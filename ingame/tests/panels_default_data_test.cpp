// The info panel's and the face panel's data in the build's game pack: for both looks of the game screen and the
// three screen widths, every picture the panels ask for loads, every place they look up is there, and a human, a
// vehicle, a factory and a lab draw and get their faces without an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/layer.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/face_panel.h"
#include "ingame/screen/info_panel.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/ui_tables.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

constexpr const char* InfoPictures[] = {
    "ProgressBar Build",
    "ProgressBar Upgrade",
    "ProgressBar PlaceWeapon",
    "ProgressBar Research",
    "ProgressBar Construct",
    "Buttons Small",
    "ParamsIcons",
    "Building ParamsIcons",
    "Human SkillBar",
    "Human SkillBarDouble",
    "Human SkillsIcons",
    "Building Level",
    "Building Defend",
    "Building Power",
    "Building Occupation",
    "InfoPanelFaces\\None.tga",
};
constexpr const char* PanelColours[] = {
    "InfoPanel Text",
    "InfoPanel 800 Text",
    "InfoPanel 640 Text",
    "FacePanel Selection Frame1",
    "FacePanel Selection Frame2",
    "FacePanel Flash1",
    "FacePanel Flash2",
    "FacePanel Flash3",
};

class PanelsDefaultData : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        world::ResetWorldState();
        world::PlayerSide = 1;
        pack_.files.erase(std::string(shell::UIParamsFileName));
        pack_.files.erase(std::string(shell::UIColorsFileName));
        UseDefaultLooks();
        shell::LoadUIParams();
        shell::LoadUIColors();
    }
    void TearDown() override {
        SelectionInfo = {};
        InfoObjectCategory = 0;
        FaceTable = {};
        world::DefBuildings = {};
        world::ResetWorldState();
        world::GameScreenRefreshRequest = false;
        DialogTest::TearDown();
    }
};

TEST_P(PanelsDefaultData, EveryLookAndWidthLoadsAndDraws) {
    for (const char* name : PanelColours) EXPECT_NE(shell::FindUIColor(name), nullptr) << name;
    // The Amer and the Rus look (interface indexes 1 and 2).
    for (const int32_t look : {1, 2}) {
        for (const int32_t screenWidth : {640, 800, 1024}) {
            SCOPED_TRACE(std::to_string(look) + " " + std::to_string(screenWidth));
            engine::InterfaceIndex = look;
            engine::DisplayState.screenWidth = screenWidth;
            world::ResetWorldState();
            world::PlayerSide = 1;
            world::DefBuildings.building[5].kind = 3;  // a factory
            world::DefBuildings.building[6].kind = 8;  // a lab
            auto* human = world::NewNumberedRecord<world::tclovek>(1);
            human->side = 1, human->placed = true, human->humanClass = 1;
            human->lives = human->maxLives = 100;
            auto* vehicle = world::NewNumberedRecord<world::tvehicle>(2);
            vehicle->side = 1, vehicle->placed = true, vehicle->control = world::VehicleControl::Remote;
            vehicle->remoteOperator = human;
            auto* factory = world::NewNumberedRecord<world::tbuilding>(3);
            factory->side = 1, factory->placed = true, factory->buildingType = 5, factory->activity = 23;
            factory->research[1] = 1;
            auto* lab = world::NewNumberedRecord<world::tbuilding>(4);
            lab->side = 1, lab->placed = true, lab->buildingType = 6, lab->activity = 26, lab->labPartA = 9;

            TInfoPanel* info = shell::TDXControl::Create<TInfoPanel>(form, 0, 0, 200, 160, "InfoPanel");
            try {
                for (const char* picture : InfoPictures) EXPECT_NE(info->GetPicture(picture), nullptr) << picture;
                SelectionInfo = {};
                SelectionInfo.skillLevels = {3, 4, 5, 6};
                SelectionInfo.classSkill = 1;
                struct Subject {
                    int32_t object;
                    uint8_t kind, category;
                };
                for (const Subject& s : {Subject{1, 1, 1}, Subject{2, 2, 9}, Subject{3, 3, 14}, Subject{4, 3, 18}}) {
                    SelectionInfo.subject = s.object;
                    SelectionInfo.kind = s.kind;
                    InfoObjectCategory = s.category;
                    info->Refresh(true);
                    EXPECT_GT(info->hotFieldCount, 0) << s.object;
                }
                EXPECT_EQ(info->driverObject, -1) << "the lab came last";
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            info->Destroy();

            TFacePanel* faces = nullptr;
            try {
                faces = shell::TDXControl::Create<TFacePanel>(form, 0, 400, screenWidth - 200, 70, "FacePanel");
                faces->ResetSplitters();
                world::GameScreenRefreshRequest = true;
                faces->UpdateFaces();
                EXPECT_EQ(FaceTable.count, 4);
                for (const TFaceBox* box : faces->boxes) EXPECT_GT(box->width, 0);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            if (faces != nullptr) faces->Destroy();
        }
    }
}

// The figures under the parameter icons, in the game's own font: each column (the icons picture's width over the five
// parameters of a unit or the three of a building) holds a figure of four digits (a trained sniper's attack, a heavy
// chassis' defence with its crew) with room to spare on both sides, so that neighbours never run together; and the
// row of icons and figures lies on the panel clear of the faces.
TEST_P(PanelsDefaultData, TheParameterFiguresFitTheirColumns) {
    pack_.files.erase("fonts\\w");
    engine::SetFontList({std::string(engine::DefaultColorFontName)});
    struct Look {
        int32_t index, width;
        const char* colour;
    };
    for (const Look look :
         {Look{1, 1024, "InfoPanel Text"}, Look{2, 1024, "InfoPanel Text"}, Look{4, 800, "InfoPanel 800 Text"},
          Look{5, 800, "InfoPanel 800 Text"}, Look{7, 640, "InfoPanel 640 Text"}, Look{8, 640, "InfoPanel 640 Text"}}) {
        SCOPED_TRACE("look " + std::to_string(look.index) + " at " + std::to_string(look.width));
        engine::InterfaceIndex = look.index;
        engine::DisplayState.screenWidth = look.width;
        // The letters stand one pixel apart on a screen wider than 640, as the display's start sets.
        engine::LetterSpacing = look.width == 640 ? 0 : 1;
        int32_t colour = 0;
        const engine::TDXFont* font = engine::GetColorFont(look.colour, colour);
        ASSERT_NE(font, nullptr);
        const int32_t widest = font->TextWidth(u"8888");
        ASSERT_GT(widest, 0);
        TInfoPanel* info = shell::TDXControl::Create<TInfoPanel>(form, 0, 0, 200, 160, "InfoPanel");
        const auto place = [](const std::string& name) {
            const shell::UIParam& param = shell::GetUIParam("IP " + name);
            return param.entries[static_cast<size_t>(param.count <= 2 ? 1 : engine::InterfaceIndex)];
        };
        struct Rect {
            int32_t left, top, right, bottom;
        };
        // A face's place: its height follows the width as the panel draws it, with the life bar above.
        const auto face = [&](const std::string& name, int32_t num, int32_t den) {
            const shell::UIParamEntry& e = place(name);
            return Rect{e.x - 1, e.y - 4, e.x + e.width + 1, e.y + e.width * num / den};
        };
        struct Row {
            const char* prefix;
            const char* picture;
            int32_t columns;
            std::vector<Rect> faces;
        };
        const Row rows[] = {
            {"Human", "ParamsIcons", 5, {face("Human Face", 80, 64)}},
            {"Vehicle", "ParamsIcons", 5, {face("Vehicle Face", 64, 80), face("VehicleDriver Face", 80, 64)}},
            {"Building", "Building ParamsIcons", 3, {face("Building Face", 1, 1)}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.prefix);
            const engine::TLayer* icons = info->GetPicture(row.picture);
            ASSERT_NE(icons, nullptr);
            EXPECT_GE(icons->width / row.columns, widest + 4) << "columns of " << icons->width / row.columns;
            const shell::UIParamEntry& at = place(std::string(row.prefix) + " ParamsIcons");
            const shell::UIParamEntry& values = place(std::string(row.prefix) + " ParamsValues");
            EXPECT_EQ(values.x, at.x);
            const Rect band{at.x, at.y, at.x + icons->width, values.y + font->lineHeight};
            EXPECT_TRUE(band.left >= 0 && band.right <= info->width && band.bottom <= info->height);
            for (const Rect& f : row.faces)
                EXPECT_FALSE(band.left < f.right && f.left < band.right && band.top < f.bottom && f.top < band.bottom)
                    << "the figures cover a face";
        }
        info->Destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, PanelsDefaultData, ::testing::Values(true));

}  // namespace
}  // namespace ingame
