// The info panel's and the face panel's data in the build's game pack: for both looks of the game screen and the
// three screen widths, every picture the panels ask for loads, every place they look up is there, and a human, a
// vehicle, a factory and a lab draw and get their faces without an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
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

INSTANTIATE_TEST_SUITE_P(Screen565, PanelsDefaultData, ::testing::Values(true));

}  // namespace
}  // namespace ingame
