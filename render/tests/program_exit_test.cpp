// A program that returns from main with the game still set up: the statics that own pictures and palettes go in
// the reverse order of their making, and each still reaches the registries it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/color_profile.h"
#include "gameflow/flow_hooks.h"
#include "render/fog_memories.h"
#include "render/object_layer.h"
#include "world/object_records.h"

namespace render {
namespace {

// The child makes the owners first and the registries after them, as a game does that remembers a crate under the
// fog or loads its asset tables before any picture or palette is registered; then it ends as main's return does.
// With the sanitizers, a registry destroyed before its users shows as a use after free and a failed exit.
TEST(ProgramExit, OwnersOfPicturesAndPalettesMadeBeforeTheRegistriesLeaveThemAtTheEnd) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            world::SetRenderReleaseHook(ReleaseRenderResource);
            engine::GeneralAssets& tables = engine::GeneralAssetTables();
            ClearFogObjects();
            flow::FogObjectRecord crate;
            crate.x = 2;
            crate.y = 3;
            crate.amount = 2;
            LoadFogObject(crate);
            auto* palette = new uint16_t[512]{};
            engine::RegisterPalette(palette, 4, 0, "left at the end", 1);
            tables.sadaCopies[0].Adopt(palette);
        } catch (const std::exception&) {
            _exit(2);
        }
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace render
