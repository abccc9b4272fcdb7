// A damaged map: a binary game-state file cut at every length, and with each byte changed in turn, must give a read
// error or a load, never a read outside the file or a crash (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/game_state_file.h"
#include "gameflow/main_definitions.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/game_state_files.h"
#include "world/map_grid.h"

namespace flow {
namespace {

using DamageTest = fixtures::GameStateTest;

TEST_F(DamageTest, CutAndChangedBinaryMapsFailCleanly) {
    fixtures::KeptScenery& scenery = Scenery();
    MakeMap({"11 22 31", "02 13 24"});
    world::MapCell(1, 0).explored = 5;
    scenery.ground[2] = {2, "lava", 1, 2};
    scenery.waves = 3;
    GroundPictureName = "rock.gbi";
    WriteGameState("", "map.bin", GsMode::Binary);
    const std::vector<uint8_t> good = FileBytes("map.bin");

    // The damaged file is served from memory; the node side file stays on disk beside it.
    std::vector<uint8_t> served;
    platform::ScopedHook reader(core::SetGamePakEntryReader, [&served](std::string_view name) -> core::EntryBytes {
        if (name != "map.bin") return std::nullopt;
        return served;
    });
    auto loadServed = [&](const std::string& what) {
        try {
            Load("map.bin", GsMode::Binary);
        } catch (const platform::Error&) {
            // a clear error is one of the two good outcomes
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
        EXPECT_FALSE(world::GameStateLoading) << what;
    };
    served = good;
    Load("map.bin", GsMode::Binary);  // the whole file loads
    ASSERT_EQ(world::MapCell(1, 0).explored, 5);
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

}  // namespace
}  // namespace flow
