// Battle flags: planting one, its pictures and palette, and deleting one with the table closing the gap while the
// identifiers stay as they were handed out.
#include "world/battle_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "tests/fixtures/world_state.h"
#include "world/object_table.h"

namespace world {
namespace {

// Exercises the 1-based flag table through its add, picture and delete calls. The fixture's
// recorder keeps the hook calls as text, so the tests check both the table's contents and the
// order of side effects. A flag is known in two ways that drift apart after a deletion: its table
// index, which the picture and delete calls take, and its identifier, which adding returns.
class BattleFlagsTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        hooks = &RecordHooks();
    }

    // Plants a flag as the script does: the entry, then its pictures.
    static int32_t Plant(int32_t side, int32_t x, int32_t y) {
        const int32_t id = AddBattleFlag(side, x, y);
        // Adding appends, so the count is the index of the new entry. The identifier would be
        // wrong here: after a deletion, flag 4 can sit in entry 3. The table must have room, or
        // the count names an older flag.
        CreateBattleFlagPics(BattleFlagCount);
        return id;
    }

    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (int32_t n = 1; n <= BattleFlagCount; ++n) ids.push_back(BattleFlagTable[n].flagId);
        return ids;
    }

    fixtures::RecordingWorldHooks* hooks = nullptr;
};

TEST_F(BattleFlagsTest, APlantedFlagGetsTheNextIdentifierItsPicturesAndItsPalette) {
    EXPECT_EQ(AddBattleFlag(3, 12, 7), 1);
    const tbattleflag& flag = BattleFlagTable[1];
    EXPECT_EQ(BattleFlagCount, 1);
    EXPECT_EQ(flag.side, 3);
    EXPECT_EQ(flag.x, 12);
    EXPECT_EQ(flag.y, 7);
    const std::vector<int16_t> params(flag.params.begin(), flag.params.end());
    EXPECT_EQ(params, (std::vector<int16_t>{56, 71, 100, 17, 100}));
    EXPECT_TRUE(hooks->Calls().empty()) << "the pictures come with their own call";

    // A nonzero value shows that the zero checked below is written by the picture call.
    BattleFlagTable[1].stateWord = 9;
    CreateBattleFlagPics(1);
    EXPECT_TRUE(flag.pic1);
    EXPECT_TRUE(flag.pic2);
    EXPECT_EQ(flag.stateWord, 0);
    EXPECT_EQ(hooks->Calls(), (std::vector<std::string>{
                                  "CreateRegPic(\"battleflag\")",
                                  "CreateRegPic(\"battleflag\")",
                                  "prepare_battle_flag_palette(flag(1))",
                              }));
    hooks->ClearCalls();
    // With one flag planted, 0 and 2 lie just outside the range 1 to BattleFlagCount.
    CreateBattleFlagPics(0);
    CreateBattleFlagPics(2);
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(BattleFlagsTest, DeletingAFlagClosesTheGapAndNoIdentifierComesBack) {
    std::vector<void*> released;
    // The list is declared before the hook that writes to it by reference, so it outlives the
    // hook.
    const platform::ScopedHook release(SetRenderReleaseHook,
                                       [&released](RenderResource, void* resource) { released.push_back(resource); });
    Plant(1, 3, 3);
    Plant(2, 4, 4);
    Plant(5, 6, 6);
    // Taken before the deletion, because entry 2 holds the third flag afterwards.
    const std::vector<void*> secondPictures{BattleFlagTable[2].pic1.get(), BattleFlagTable[2].pic2.get()};
    void* thirdPicture = BattleFlagTable[3].pic1.get();
    hooks->ClearCalls();

    DeleteBattleFlag(2);
    EXPECT_EQ(hooks->Calls(), (std::vector<std::string>{"ReleaseFlagPics(flag(2))", "free_battle_flag_palette(2)"}));
    EXPECT_EQ(released, secondPictures);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3}));
    const tbattleflag& moved = BattleFlagTable[2];
    EXPECT_EQ(moved.side, 5);
    EXPECT_EQ(moved.x, 6);
    EXPECT_EQ(moved.pic1.get(), thirdPicture) << "the moved flag keeps its pictures";
    EXPECT_EQ(BattleFlagTable[3].flagId, 0) << "the freed entry is empty";
    EXPECT_FALSE(BattleFlagTable[3].pic1);

    EXPECT_EQ(Plant(7, 8, 8), 4);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3, 4}));
    // The arguments are indexes: entry 3 holds flag 4 and entry 1 holds flag 1, so flag 3 remains.
    DeleteBattleFlag(3);
    DeleteBattleFlag(1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Plant(1, 3, 3), 5);
}

TEST_F(BattleFlagsTest, EntriesOutsideTheTableAreLeftAloneAndAFullTableTakesNoMore) {
    for (int32_t i = 1; i <= MaxBattleFlags; ++i) EXPECT_EQ(AddBattleFlag(1, i, 2), i);
    hooks->ClearCalls();
    // A refused flag returns 0 and uses up no identifier.
    EXPECT_EQ(AddBattleFlag(1, 40, 2), 0);
    EXPECT_EQ(BattleFlagCount, MaxBattleFlags);
    EXPECT_EQ(LastBattleFlagId, MaxBattleFlags);
    for (int32_t n : {0, -1, MaxBattleFlags + 1}) DeleteBattleFlag(n);
    EXPECT_EQ(BattleFlagCount, MaxBattleFlags);
    EXPECT_TRUE(hooks->Calls().empty());
    DeleteBattleFlag(MaxBattleFlags);
    EXPECT_EQ(BattleFlagCount, MaxBattleFlags - 1);
    // The freed entry is used again, but the identifier goes on past the table size.
    EXPECT_EQ(AddBattleFlag(1, 40, 2), MaxBattleFlags + 1);
}

}  // namespace
}  // namespace world
