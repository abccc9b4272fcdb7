// The task table's slots and handles: the generations of a slot's handles, a full table, the handles that name no
// live task, and the lists the creating built-ins fill, with the values that do not fit their fields.
#include "ai/task_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/task_fixture.h"

namespace ai {
namespace {

// Checks how the task table hands out, recognises and retires handles, and how the script
// built-ins fill a slot. Some tests allocate through NewTask and release by handle; the others run
// a short script and then read the slot behind the handle it logged. A handle is the slot plus a
// multiple of 256, so slot 0 first gives 256 and 0 stays free to mean no task. Hashes of the whole
// table taken before and after a refused call show that it changed nothing.
class TaskTableTest : public TaskTest {
protected:
    // A live task as a creating built-in makes it: allocated, then its header written.
    static int32_t NewTask(McKind kind = McKind::Custom, int8_t priority = 0) {
        const int32_t handle = McAllocate();
        // A full table yields -1, which names no slot, so the header is written only for a real
        // handle.
        if (handle > 0) {
            McTaskSlot& s = SlotOf(handle);
            s.handle = handle;
            s.kind = kind;
            s.priority = priority;
        }
        return handle;
    }
};

TEST_F(TaskTableTest, EachSlotCountsItsOwnGenerationsOfHandles) {
    EXPECT_EQ(NewTask(), 256);
    EXPECT_TRUE(McRelease(256));
    EXPECT_EQ(NewTask(), 512);
    for (int32_t slot = 1; slot <= 5; ++slot) EXPECT_EQ(NewTask(), slot);
    EXPECT_TRUE(McRelease(5));
    // Slot 5 is used again with its next generation, 5 + 256 = 261, and the old handle 5 no longer
    // matches. The high-water mark stays at 6, one past the highest slot used.
    EXPECT_EQ(NewTask(), 261);
    EXPECT_EQ(McTasks.highWater, 6);
    EXPECT_TRUE(McExists(261));
    EXPECT_FALSE(McExists(5));
}

TEST_F(TaskTableTest, WithEverySlotLiveNoHandleIsGivenAndTheTableStaysAsItWas) {
    for (int32_t n = 0; n < McSlotCount; ++n) ASSERT_GT(NewTask(McKind::Custom, static_cast<int8_t>(n % 7)), 0);
    const uint64_t full = GroupTaskTableHash();
    EXPECT_EQ(McAllocate(), -1);
    EXPECT_EQ(GroupTaskTableHash(), full);
    EXPECT_EQ(McTasks.highWater, McSlotCount);
}

TEST_F(TaskTableTest, HandlesThatNameNoLiveTaskAreNeitherFoundNorEnded) {
    ASSERT_EQ(NewTask(), 256);
    ASSERT_EQ(NewTask(), 1);
    ASSERT_TRUE(McRelease(1));
    const uint64_t before = GroupTaskTableHash();
    // 0, a negative one, slot 128 (of no table) and an ended task's.
    for (const int32_t handle : {0, -5, 128 + 256, 1}) {
        // Handle 0 falls on slot 0, where 256 is live, so a lookup has to compare the whole handle
        // and not just the slot.
        SCOPED_TRACE(handle);
        EXPECT_FALSE(McExists(handle));
        EXPECT_FALSE(McRelease(handle));
        EXPECT_EQ(McTaskKind(handle), McKind::Free);
    }
    EXPECT_EQ(GroupTaskTableHash(), before);
    EXPECT_TRUE(McExists(256));
}

TEST_F(TaskTableTest, TheCreatingBuiltInsWriteTheHeaderWithASignedPriority) {
    Run("starting begin DebugLog(McRegistry(1, [])); DebugLog(McCustom(-3, [])); end;");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"256", "1"}));
    EXPECT_EQ(SlotOf(256).kind, McKind::Registry);
    // A registry gets -128, the lowest value the field holds, although the script passed 1; the
    // custom task keeps the script's number with its sign.
    EXPECT_EQ(SlotOf(256).priority, -128);
    EXPECT_EQ(SlotOf(1).kind, McKind::Custom);
    EXPECT_EQ(SlotOf(1).priority, -3);
}

// The fault lines of the log, each as its message.
std::vector<std::string> Faults(const std::vector<std::string>& lines) {
    std::vector<std::string> faults;
    for (const std::string& line : lines) {
        // The message begins after the first colon and space, which drops the place of the error
        // before it.
        const size_t at = line.find(": ");
        if (line.starts_with("Runtime error at ") && at != std::string::npos) faults.push_back(line.substr(at + 2));
    }
    return faults;
}

TEST_F(TaskTableTest, OptionsAreClearedFirstAndNumbersOutsideTheTenPassedOver) {
    Run("starting begin DebugLog(McBase(1, [], [], [], [], [[3], [12, 4], [1, 0]])); end;");
    ASSERT_EQ(TakeLog(), std::vector<std::string>{"256"});
    // Option k sits at index k - 1: [3] without a value counts as 1 at index 2, and [1, 0] stores
    // a 0.
    EXPECT_EQ(SlotOf(256).options, (std::array<int8_t, McOptionCount>{0, 0, 1}));
    // A single value is a list of one; the options of before are gone.
    McSetOptions(0, nullptr);
    EXPECT_EQ(SlotOf(256).options, (std::array<int8_t, McOptionCount>{}));
}

TEST_F(TaskTableTest, AValueOutsideItsFieldEndsTheListThereKeepingWhatCameBefore) {
    const int32_t u = Soldier(0).id;
    const int32_t v = Soldier(1).id;
    const std::string units = "[" + std::to_string(u) + ", 2001, " + std::to_string(v) + "]";
    struct Case {
        const char* name;
        std::string call;
        std::string fault;
        std::function<void(const McTaskSlot&)> check;
    };
    const Case cases[] = {
        {"an option value", "McBase(1, [], [], [], [], [[2, 7], [1, 300], [4, 2]])", "300",
         [](const McTaskSlot& s) {
             // Option 2 is stored before 300 stops the list, so option 4 behind it stays 0.
             EXPECT_EQ(s.options, (std::array<int8_t, McOptionCount>{0, 7}));
         }},
        {"a negative option value", "McBase(1, [], [], [], [], [[2, -128], [3, -129]])", "-129",
         [](const McTaskSlot& s) {
             EXPECT_EQ(s.options, (std::array<int8_t, McOptionCount>{0, -128}));
         }},
        {"a job value", "McBase(1, [], [[1, 2, 3, 4, 5], [6], [1, 32768]], [], [], [])", "32768",
         [](const McTaskSlot& s) {
             // A job's fifth number is dropped and missing ones become -1. The third job is lost
             // whole, though its first number fits.
             EXPECT_EQ(s.jobs, (std::vector<McJob>{{1, 2, 3, 4}, {6, -1, -1, -1}}));
         }},
        {"a byte", "McBase(1, [], [], [0, 255, 256, 3], [], [])", "256",
         [](const McTaskSlot& s) {
             EXPECT_EQ(s.bytes, (std::vector<uint8_t>{0, 255}));
         }},
        {"a pair value", "McMove(1, [], [[5], [-32768, 2], [-32769, 1]], [])", "-32769",
         [](const McTaskSlot& s) {
             ASSERT_EQ(s.pairs.size(), 2u);
             EXPECT_EQ(s.pairs[0].first, 5);
             EXPECT_EQ(s.pairs[0].second, -1);
             EXPECT_EQ(s.pairs[1].first, -32768);
         }},
        {"a unit number", "McCustom(1, " + units + ")", "2001",
         [u](const McTaskSlot& s) {
             ASSERT_EQ(s.memberCount, 1);
             EXPECT_EQ((*s.members)[0], u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An emptied table makes each case's task handle 256 again, which the checks below rely
        // on.
        core::ResetCells(GroupTaskStateCells());
        Run("starting begin DebugLog(" + c.call + "); DebugLog('after'); end;");
        const std::vector<std::string> lines = TakeLog();
        EXPECT_EQ(Faults(lines), std::vector<std::string>{"Group task value out of range: " + c.fault + "!"});
        EXPECT_EQ(lines.back(), "\"after\"");
        ASSERT_TRUE(McExists(256));
        c.check(SlotOf(256));
    }
    // The list stopped at 2001, so the soldier listed after it was not linked to the task.
    EXPECT_EQ(world::ObjectAt(v)->taskHandle, 0);
}

}  // namespace
}  // namespace ai
