// The group tasks' table of game state: every cell is seen by the state hash, every part of a slot changes it, and
// the resets bring back a fresh start's hash with every list and state freed.
#include "ai/ai_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "ai/task_records.h"
#include "ai/task_table.h"

namespace ai {
namespace {

// Starts from a new hasher on every call, so two results can be compared directly and differ only
// through the state in the cells.
uint64_t CellsHash() {
    core::StateHasher hasher;
    core::HashCells(hasher, GroupTaskStateCells());
    return hasher.Value();
}

// A kind's state of one number, which counts its copies alive.
class CountedState final : public McKindState {
public:
    explicit CountedState(int32_t value) : value_(value) { ++alive; }
    ~CountedState() override { --alive; }
    void Hash(core::StateHasher& hasher) const override { hasher.Add(value_); }
    // Shared by all instances, so a test can see whether a state owned by a slot was destroyed
    // after the slot let go of it.
    static inline int32_t alive = 0;

private:
    int32_t value_;
};

class AiCellsTest : public ::testing::Test {
protected:
    // The cells are global, so they are reset before and after each test; neither an earlier test
    // nor this one can leak state into the next.
    AiCellsTest() { core::ResetCells(GroupTaskStateCells()); }
    ~AiCellsTest() override { core::ResetCells(GroupTaskStateCells()); }

    // A live custom task in slot 0 with one member.
    static McTaskSlot& LiveTask() {
        // Needs a freshly reset table: slot 0 then gets the handle 256, and 256 % 256 = 0 is the
        // slot's index. McAllocate leaves storing the handle and kind to its caller.
        McTaskSlot& s = McTasks.slots[static_cast<size_t>(McAllocate() % McHandleStep)];
        s.handle = 256;
        s.kind = McKind::Custom;
        // A null list names no units but still allocates both arrays, which the writes to members
        // and remembered rely on.
        McSetUnits(0, nullptr, false);
        (*s.members)[0] = 12;
        s.memberCount = 1;
        return s;
    }
};

TEST_F(AiCellsTest, EveryCellChangesTheHashAndItsResetBringsBackTheFreshHash) {
    const std::map<std::string, std::function<void()>> changes{
        {"McTaskTable", [] { LiveTask(); }},
        {"McWeights", [] { McWeights.w2[1] = 0.5; }},
    };
    const uint64_t fresh = CellsHash();
    std::set<std::string> names;
    for (const core::StateCell& cell : GroupTaskStateCells()) {
        const std::string name(cell.name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "registered twice";
        const auto change = changes.find(name);
        // Must stop the test here, because the end iterator would be dereferenced below.
        ASSERT_NE(change, changes.end()) << "a registered cell without a change in this test";
        EXPECT_TRUE(cell.hashed);
        change->second();
        EXPECT_NE(CellsHash(), fresh);
        core::ResetCells(GroupTaskStateCells());
        EXPECT_EQ(CellsHash(), fresh);
    }
    EXPECT_EQ(names.size(), changes.size()) << "a change in this test for a cell that is not registered";
}

TEST_F(AiCellsTest, EachPartOfASlotIsHashedAndTheClearFreesListsAndStates) {
    struct Case {
        const char* name;
        std::function<void(McTaskSlot&)> change;
    };
    // The added byte is 0, so the hash has to cover the list's length as well as its values. Slot
    // 5 is free and above the high-water count of 1, so handles must be hashed there too.
    const Case cases[] = {
        {"the priority", [](McTaskSlot& s) { s.priority = -1; }},
        {"a member", [](McTaskSlot& s) { (*s.members)[0] = 13; }},
        {"a member past the count is not",
         [](McTaskSlot& s) {
             (*s.members)[1] = 14;
             s.memberCount = 2;
         }},
        {"a remembered unit", [](McTaskSlot& s) { (*s.remembered)[s.rememberedCount++] = 12; }},
        {"an option", [](McTaskSlot& s) { s.options[9] = 1; }},
        {"a job",
         [](McTaskSlot& s) {
             s.jobs.push_back({1, -1, -1, -1});
         }},
        {"a byte", [](McTaskSlot& s) { s.bytes.push_back(0); }},
        {"a pair",
         [](McTaskSlot& s) {
             s.pairs.push_back({3, 4});
         }},
        {"the kind's state", [](McTaskSlot& s) { s.state = std::make_unique<CountedState>(0); }},
        {"the step slot", [](McTaskSlot&) { McTasks.stepSlot = 0; }},
        {"a freed slot's handle", [](McTaskSlot&) { McTasks.slots[5].handle = 5; }},
    };
    const uint64_t fresh = CellsHash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McTaskSlot& s = LiveTask();
        // The value 1 differs from the 0 of the state that one case puts in its place.
        s.state = std::make_unique<CountedState>(1);
        const uint64_t before = CellsHash();
        c.change(s);
        EXPECT_NE(CellsHash(), before);
        core::ResetCells(GroupTaskStateCells());
        EXPECT_EQ(CellsHash(), fresh);
        // Also covers the case that replaces the state: both the old and the new one must be gone.
        EXPECT_EQ(CountedState::alive, 0);
        EXPECT_EQ(McTasks.slots[0].members, nullptr);
    }
}

}  // namespace
}  // namespace ai
