// The default buildings' picture sets as tvgenart makes them over the default rules: each type's body and shadow at
// each level hold a frame per animation record of the type and one more.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/tests/art_fixture.h"
#include "world/rules_building_anim.h"

namespace art {
namespace {

namespace fs = std::filesystem;

TEST(ArtPlaceholderSets, BuildingBodiesHoldAFramePerAnimationRecordAndOneMore) {
    fixtures::TempTree scratch;
    const fs::path tree = scratch.Root() / "tree";
    const fs::path gameinit = tree / "data" / "gameinit";
    fs::create_directories(gameinit);
    fs::copy(TREV_GAMEINIT_DIR, gameinit, fs::copy_options::recursive);
    const fixtures::ProgramRun run =
        fixtures::RunProgram(TREV_TVGENART, {"sets", tree.string(), TREV_SET_CATALOGUE}, scratch.Root());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Every file written, by its folded path below the tree.
    std::map<std::string, fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (entry.is_regular_file())
            written[platform::FoldUpper(fs::relative(entry.path(), tree).generic_string())] = entry.path();

    // The types of the rules with their identifier and nation, and their animation records in each edition.
    const std::vector<uint8_t> text = platform::ReadFileBytes(gameinit / "buildings.txt");
    const std::string rules(text.begin(), text.end());
    const std::regex building(R"(BUILDING\s+(\d+)\s+IDENT\s+(\S+)\s+NAME\s+"[^"]*"\s+NATION\s+(\d))");
    const char* const nations[] = {"", "Us", "Ar", "Ru"};
    int32_t checked = 0;
    for (const auto& [folder, anims] :
         {std::pair{"buildings_small", "buildings_small_anim.bin"}, std::pair{"buildings", "buildings_anim.bin"}}) {
        const world::BuildingAnimFile file = world::ParseBuildingAnimFile(platform::ReadFileBytes(gameinit / anims));
        for (std::sregex_iterator it(rules.begin(), rules.end(), building), end; it != end; ++it) {
            const int32_t type = std::stoi((*it)[1]);
            const std::string ident = (*it)[2];
            const int32_t nation = std::stoi((*it)[3]);
            if (nation < 1 || nation > 3) continue;
            const size_t records =
                size_t(type) <= file.buildings.size() ? file.buildings[size_t(type - 1)].anims.size() : 0;
            for (int32_t level = 0; level <= 5; ++level) {
                const std::string stem = std::string(folder) + "/" + nations[nation] + "/b-" + ident + "/b-" + ident +
                                         "_" + std::to_string(level);
                for (const char* extension : {".gmz", ".gms"}) {
                    SCOPED_TRACE(stem + extension);
                    auto found = written.find(platform::FoldUpper(stem + extension));
                    ASSERT_NE(found, written.end());
                    const std::vector<uint8_t> set = platform::ReadFileBytes(found->second);
                    // The header text's length at 4, the text, the type letter, then the frame count.
                    ASSERT_GT(set.size(), 6u);
                    const size_t count = 6 + size_t(set[4] | set[5] << 8) + 1;
                    ASSERT_GT(set.size(), count + 1);
                    EXPECT_EQ(size_t(set[count] | set[count + 1] << 8), records + 1);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace art
