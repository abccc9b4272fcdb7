// A damaged map or saved game: a binary game-state file cut at every length, and with each byte changed in turn, must
// give a read error or a load, never a read outside the file or a crash (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/game_state_file.h"
#include "gameflow/main_definitions.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/game_state_files.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"

namespace flow {
namespace {

class DamageTest : public fixtures::GameStateTest {
protected:
    // Loads every damaged form of the binary file: cut at every length, and each byte changed in turn. Each must
    // give a read error or a load. The damaged file is served from memory; the node side file stays on disk beside
    // it. `fresh` runs before each load.
    void LoadEveryDamagedForm(const std::string& name, const std::function<void()>& fresh = nullptr) {
        const std::vector<uint8_t> good = FileBytes(name);
        std::vector<uint8_t> served;
        platform::ScopedHook reader(core::SetGamePakEntryReader,
                                    [&served, &name](std::string_view entry) -> core::EntryBytes {
                                        if (entry != name) return std::nullopt;
                                        return served;
                                    });
        auto loadServed = [&](const std::string& what) {
            if (fresh) fresh();
            try {
                Load(name, GsMode::Binary);
            } catch (const platform::Error&) {
                // a clear error is one of the two good outcomes
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": " << e.what();
            }
            EXPECT_FALSE(world::GameStateLoading) << what;
        };
        for (size_t length = 0; length < good.size(); ++length) {
            served.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
            loadServed("cut at " + std::to_string(length));
        }
        for (size_t i = 0; i < good.size(); ++i) {
            for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
                served = good;
                served[i] ^= mask;
                loadServed("byte " + std::to_string(i) + " ^ " + std::to_string(mask));
            }
        }
    }
};

TEST_F(DamageTest, CutAndChangedBinaryMapsFailCleanly) {
    fixtures::KeptScenery& scenery = Scenery();
    MakeMap({"11 22 31", "02 13 24"});
    world::MapCell(1, 0).explored = 5;
    scenery.ground[2] = {2, "lava", 1, 2};
    scenery.waves = 3;
    GroundPictureName = "rock.gbi";
    WriteGameState("", "map.bin", GsMode::Binary);
    Load("map.bin", GsMode::Binary);  // the whole file loads
    ASSERT_EQ(world::MapCell(1, 0).explored, 5);
    LoadEveryDamagedForm("map.bin");
}

// The rules the objects below are made from.
void SetObjectRules() {
    world::SkillCount = 4;
    for (int32_t c = 1; c <= world::MaxClass; ++c) world::DefHuman.humanClass[c].classType = c <= 4 ? c : 1;
    world::BuildingCount = 10;
    for (int32_t type = 1; type <= 10; ++type) {
        world::DefBuildings.building[type].nation = 1;
        world::DefBuildings.building[type].kind = type - 1;
        world::DefBuildings.building[type].shape.entries = {{0, 0}};
    }
    world::DefVehicles.chassis[3].vehicleType = world::VehicleType::Combined;
    world::DefVehicles.chassis[3].unitSize = 1;
}

TEST_F(DamageTest, CutAndChangedObjectsFailCleanly) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    hooks.gallerySizes["faces"] = 2;
    SetObjectRules();
    MakeFlatMap(8, 5);
    const auto column = [](int32_t i, int32_t y) { return world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i; };
    // A human with a gallery face, a vehicle, a lab, a crate in the table and one off it.
    world::thumancreate h;
    h.placed = true;
    h.x = column(2, 1);
    h.y = 1;
    h.side = 1;
    h.nation = 1;
    h.lives = 1000;
    h.name = "Ann";
    h.gender = 1;
    h.humanClass = 2;
    h.faceSource = world::FaceSource::Gallery;
    h.galleryName = "faces";
    h.faceIndex = 1;
    h.crawl = true;
    h.speaker = 'A';
    ASSERT_NE(world::NewHumanObject(h, false), nullptr);
    world::tvehiclecreate v;
    v.placed = true;
    v.x = column(3, 3);
    v.y = 3;
    v.side = 2;
    v.lives = 900;
    v.chassis = 3;
    v.engine = 1;
    v.control = 3;
    v.weapon = 20;
    ASSERT_NE(world::NewVehicleObject(v), nullptr);
    world::tbuildingcreate b;
    b.placed = true;
    b.x = column(4, 1);
    b.y = 1;
    b.side = 1;
    b.nation = 1;
    b.lives = 800;
    b.buildingType = 7;  // a lab
    ASSERT_NE(world::NewBuildingObject(b), nullptr);
    world::tcratecreate crate;
    crate.id = 7;
    crate.placed = true;
    crate.x = column(5, 3);
    crate.y = 3;
    crate.amount = 3;
    crate.material = 2;
    crate.timed = true;
    ASSERT_NE(world::NewCrateObject(crate), nullptr);
    crate.id = -1;
    crate.x = column(1, 3);
    crate.timed = false;
    ASSERT_NE(world::NewCrateObject(crate), nullptr);
    WriteGameState("", "units.bin", GsMode::Binary);
    world::ResetWorldState();
    const auto fresh = [this, &hooks] {
        world::ResetWorldState();
        world::SetWorldHooks(&hooks);
        world::SetPortraits(&hooks);
        SetObjectRules();
    };
    fresh();
    Load("units.bin", GsMode::Binary);  // the whole file loads
    ASSERT_NE(world::ObjectAt(7), nullptr);
    ASSERT_FALSE(world::OffTableObjects().empty());
    LoadEveryDamagedForm("units.bin", fresh);
}

}  // namespace
}  // namespace flow
