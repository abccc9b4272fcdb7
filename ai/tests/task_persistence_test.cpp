// The group tasks' saved section: goldens of the written form worked out by hand, save-load-save round trips in both
// forms with the table's hash, the refusals of counts that do not fit their lists, and every truncation and byte
// change of a saved section (run under the sanitizers: a damaged file ends in a read error or a loaded table).
#include "ai/task_persistence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/registry_task.h"
#include "ai/tests/task_fixture.h"
#include "core/keyword_reader.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace ai {
namespace {

namespace kw = flow::kw;
using Bytes = std::vector<uint8_t>;
using flow::GsMode;

// Task tables are built by hand, written through GsWriter into a temporary program folder and read
// back as bytes through GsReader. Saving and loading both work on the one global table McTasks,
// and Load clears it first, so a test that still needs what it built has to take the saved bytes
// or the hash before loading. Lists are filled directly with numbers, which means no unit is
// linked to the task that lists it.
class TaskPersistenceTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        // The writer is given a bare file name, so the program folder must point at the temporary
        // tree before a test writes; Written looks for the file there.
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        // The program folder outlasts the test, so it is moved off this tree, and before the base
        // fixture goes, the reverse of the order in SetUp.
        platform::SetProgramFolder("");
        TaskTest::TearDown();
    }

    // A task of the kind in the lowest free slot, with empty lists for a kind that keeps them.
    static int32_t NewTask(McKind kind, int8_t priority = 0) {
        // The remainder by McHandleStep (256) is the slot: handles 256 and 512 both belong to slot
        // 0, handle 1 to slot 1. The list calls below take the slot, not the handle.
        const int32_t handle = McAllocate();
        McTaskSlot& s = SlotOf(handle);
        s.handle = handle;
        s.kind = kind;
        s.priority = priority;
        if (McKindRowOf(kind).members == McMembers::Taken) McSetUnits(handle % McHandleStep, nullptr, false);
        // A registry's state is not made here; the caller adds it with McRegistryCreate, as
        // ThreeTasks does.
        if (McKindRowOf(kind).members == McMembers::Chosen) McAllocUnitArray(handle % McHandleStep);
        return handle;
    }
    // Overwrites the front of the list and sets the count to match; what lay behind the new
    // entries stays. The list must already exist and have room for the entries, since neither is
    // checked.
    static void SetList(std::unique_ptr<McUnitArray>& list, int16_t& count, const std::vector<int16_t>& entries) {
        std::copy(entries.begin(), entries.end(), list->begin());
        count = static_cast<int16_t>(entries.size());
    }

    // Whatever the writer makes of `write`, as the file's bytes.
    template <class Write>
    Bytes Written(GsMode mode, Write write) {
        flow::GsWriter w(mode);
        w.OpenWrite("tasks");
        write(w);
        // The file is read back only after it is closed, so the bytes are the whole output. The
        // name is the same on each call, and a later call replaces the earlier file.
        w.CloseWrite();
        return platform::ReadFileBytes(tree_.Root() / "tasks");
    }
    Bytes Saved(GsMode mode) {
        return Written(mode, [](flow::GsWriter& w) { SaveMcCommands(w); });
    }
    static std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
    static Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

    // Clears the table and reads a section from the bytes.
    static void Load(const Bytes& bytes, GsMode mode) {
        McClearAll();
        flow::GsReader r(mode);
        r.OpenBytes(bytes, "tasks");
        // SaveMcCommands writes the opening keyword itself, but LoadMcCommands starts behind it,
        // so it has to be taken off the stream here.
        if (r.ReadKeyword() != kw::MC_COMMANDS) r.KeywordExpected("MC_COMMANDS");
        LoadMcCommands(r);
    }
    // The text of the read error that loading the text form gives, or "" when it loads.
    static std::string LoadError(const std::string& text) {
        try {
            Load(BytesOf(text), GsMode::Text);
        } catch (const flow::EGameStateError& e) {
            // Text() is the message without the "tasks: " that what() carries in front, so
            // expected errors need not name the stream. An exception of another type, such as
            // core::ConversionError, passes through and fails the test.
            return e.Text();
        }
        return "";
    }

    // A task that holds and remembers units with an option, a moving task with a hole in its member list, a registry
    // with every part of its block set, and a slot that has been used and freed.
    void ThreeTasks() {
        // The handles follow from the order of the calls on an empty table: the custom task gets
        // 256 in slot 0, the moving one 1 in slot 1, the registry 2 in slot 2. The goldens and the
        // slot numbers in other tests depend on this order.
        const int32_t custom = NewTask(McKind::Custom, 4);
        McTaskSlot& c = SlotOf(custom);
        SetList(c.members, c.memberCount, {3, 4, 5});
        SetList(c.remembered, c.rememberedCount, {7});
        c.options[1] = 9;
        const int32_t move = NewTask(McKind::Move, -3);
        McTaskSlot& m = SlotOf(move);
        // The 0 in the middle is the hole a removed member leaves. It counts as an entry, so the
        // count is 3 for two units.
        SetList(m.members, m.memberCount, {8, 0, 10});
        // The lowest priority a signed byte holds; one less is refused by the loader, as the test
        // of bad counts shows.
        const int32_t registry = NewTask(McKind::Registry, -128);
        McRegistryCreate(registry % McHandleStep, 2, nullptr);
        ASSERT_TRUE(McRelease(NewTask(McKind::Custom)));  // slot 3 keeps handle 3
        McRegistryState& r = *McRegistryOf(registry);
        r.areaToGuard = {.kind = zorl::McPlace::Kind::Area, .area = 3};
        r.areaToProtect = {.kind = zorl::McPlace::Kind::Circle, .x = 5, .y = 6, .radius = 2};
        McIdArrayAdd(r.unitsToProtect, 4);
        McIdArrayAdd(r.unitsToGuard, 9);
        McIdArrayAdd(r.unitsToGuard, 10);
        r.onlyImportant = true;
        r.foundStrength.reff = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
        // Each total is the sum of its row (1 + 2 + 3 = 6, then 15 and 24) and the sum is theirs,
        // 45. They are set by hand here, so a change to a row has to be carried through.
        r.foundStrength.ceff = {6, 15, 24};
        r.foundStrength.sum = 45;
        r.foundCount = 2;
        r.foundList[0] = 3, r.foundList[1] = 8;
        // A counter sits at the object's number less one: object 3 has counters[2], object 8 has
        // counters[7]. The saved form lists the counters in the order of the found objects, here
        // 70 35.
        r.counters[2] = 70, r.counters[7] = 35;
        r.previousCount = 2, r.previousSum = 45;
    }

    fixtures::TempTree tree_;
};

TEST_F(TaskPersistenceTest, AnEndedTaskKeepsItsHandleSoThatTheSlotsNextTaskGetsANewOne) {
    ASSERT_TRUE(McRelease(NewTask(McKind::Custom)));
    const Bytes saved = Saved(GsMode::Text);
    // A freed slot is written as its last handle with kind 0, and without the LAST that closes a
    // task.
    EXPECT_EQ(Text(saved), "MC_COMMANDS\r\n  IDENT 256 0\r\nEND_OF_MC_COMMANDS\r\n");
    Load(saved, GsMode::Text);
    EXPECT_EQ(McTasks.highWater, 1);
    // The next handle of slot 0 is the saved one plus the step, 256 + 256 = 512. Had the freed
    // slot been left out of the section, the table would start over at 256 and an old handle would
    // name the new task.
    EXPECT_EQ(McAllocate(), 512);
}

// A priority of 0, an empty list and options that are all 0 leave no line. The options are written
// up to the last one that is not 0: with options 0 and 3 set, four values go out and the zeros
// between them are kept, because a value's place is its option number.
TEST_F(TaskPersistenceTest, ATaskWritesOnlyTheItemsThatHaveSomethingToSay) {
    const int32_t custom = NewTask(McKind::Custom);
    McTaskSlot& c = SlotOf(custom);
    SetList(c.members, c.memberCount, {7, 9});
    c.options[0] = 3;
    c.options[3] = -2;
    const int32_t remembering = NewTask(McKind::Custom, -7);
    McTaskSlot& b = SlotOf(remembering);
    SetList(b.remembered, b.rememberedCount, {12});
    EXPECT_EQ(Text(Saved(GsMode::Text)),
              "MC_COMMANDS\r\n"
              "  IDENT 256 8\r\n"
              "  UNITS 2\r\n"
              "  7 9\r\n"
              "  PARAMS 4\r\n"
              "  3 0 0 -2\r\n"
              "  LAST\r\n"
              "  IDENT 1 8\r\n"
              "  IMPORTANCE -7\r\n"
              "  REMEMBER 1\r\n"
              "  12\r\n"
              "  LAST\r\n"
              "END_OF_MC_COMMANDS\r\n");
}

TEST_F(TaskPersistenceTest, TheRegistriesComeFirstEachWithItsWholeBlock) {
    // The registry lies in slot 2 but is written ahead of slots 0 and 1; the other slots follow in
    // their own order.
    ThreeTasks();
    const std::string text = Text(Saved(GsMode::Text));
    // The comparison stops where the moving task begins, and the one at the end picks up at the
    // freed slot 3. The moving task's own lines are left to the round trip test.
    EXPECT_EQ(text.substr(0, text.find("  IDENT 1 2\r\n")),
              "MC_COMMANDS\r\n"
              "  IDENT 2 3\r\n"
              "  IMPORTANCE -128\r\n"
              "  SPECS\r\n"
              "    IDENT 2\r\n"
              "    SIDE 2\r\n"
              "    DEFEND 0\r\n"
              "    ATTACK 0\r\n"
              "    PATROL 0\r\n"
              "    REFRESH_TIME 35 35\r\n"
              "    AREA_TO_GUARD 1 3\r\n"
              "    AREA_TO_PROTECT 2 5 6 2\r\n"
              "    IGNORE_FOG F\r\n"
              "    ONLY_IMPORTANT T\r\n"
              "    STRENGTH\r\n"
              "      REFF\r\n"
              "        1 2 3\r\n"
              "        4 5 6\r\n"
              "        7 8 9\r\n"
              "      CEFF 6 15 24\r\n"
              "      SUM 45\r\n"
              "    END_OF_DEFINITION\r\n"
              "    EXPIRE_STOPS_TO_ATTACK 105\r\n"
              "    EXPIRE_LEAVES_AREA 70\r\n"
              "    UNITS_TO_PROTECT 1 4\r\n"
              "    DEADUNIT 2 9 10\r\n"
              "    UNITS 2 3 8\r\n"
              "    70 35\r\n"
              "    LAST 2 45\r\n"
              "    BUILDING F\r\n"
              "  END_OF_SPECS\r\n"
              "  LAST\r\n"
              "  IDENT 256 8\r\n"
              "  IMPORTANCE 4\r\n"
              "  UNITS 3\r\n"
              "  3 4 5\r\n"
              "  REMEMBER 1\r\n"
              "  7\r\n"
              "  PARAMS 2\r\n"
              "  0 9\r\n"
              "  LAST\r\n");
    // Searching from the freed slot's line to the end of the text also proves that nothing follows
    // the closing keyword.
    EXPECT_EQ(text.substr(text.find("  IDENT 3 0")), "  IDENT 3 0\r\nEND_OF_MC_COMMANDS\r\n");
}

// Up to four values stay on the line of their count; from five on the count stands alone. The
// values then run in lines of 19, so 25 values give lines of 19 and 6, and 40 give 19, 19 and 2.
TEST_F(TaskPersistenceTest, AnIntegerListBreaksAfterItsCountAboveFourValuesAndBeforeEveryTwentieth) {
    struct Case {
        int32_t count;
        std::string text;
    };
    std::string long25 = "UNITS 25\r\n";
    // The last value ends its line whatever its place, which is why the count itself is among the
    // breaks.
    for (int32_t v = 1; v <= 25; ++v) long25 += std::to_string(v) + (v == 19 || v == 25 ? "\r\n" : " ");
    std::string long40 = "UNITS 40\r\n";
    for (int32_t v = 1; v <= 40; ++v) long40 += std::to_string(v) + (v == 19 || v == 38 || v == 40 ? "\r\n" : " ");
    const Case cases[] = {
        {0, "UNITS 0\r\n"},
        {3, "UNITS 3 1 2 3\r\n"},
        {4, "UNITS 4 1 2 3 4\r\n"},
        {5, "UNITS 5\r\n1 2 3 4 5\r\n"},
        {25, long25},
        {40, long40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        McIdArray array;
        for (int32_t v = 1; v <= c.count; ++v) McIdArrayAdd(array, v);
        // The line breaks belong to the text form, so only that form is compared with a golden;
        // the binary form is checked by reading it back.
        for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
            const Bytes bytes = Written(mode, [&](flow::GsWriter& w) {
                w.WriteKeyword(kw::UNITS);
                McWriteIdArray(w, array);
            });
            if (mode == GsMode::Text) {
                EXPECT_EQ(Text(bytes), c.text);
            }
            flow::GsReader r(mode);
            r.OpenBytes(bytes, "list");
            ASSERT_EQ(r.ReadKeyword(), kw::UNITS);
            // The keyword is already read at this point and is passed on for the error message, as
            // in "Bad number 201 in UNITS".
            const McIntList list = McReadIntList(r, kw::UNITS);
            EXPECT_EQ(list, McIntList(array.ids.begin(), array.ids.begin() + c.count));
        }
    }
}

// A place is its kind followed by just the fields that kind uses: nothing, an area, or x, y and
// radius. An optional id is 0 for -1, otherwise 1 and the id, so that id 0 ("1 0") stays apart
// from no id ("0").
TEST_F(TaskPersistenceTest, TheSmallFormsReadBackWhatTheyWrote) {
    const zorl::McPlace places[] = {
        {},
        {.kind = zorl::McPlace::Kind::Area, .area = 7},
        {.kind = zorl::McPlace::Kind::Circle, .x = -4, .y = 9, .radius = 3},
    };
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(mode == GsMode::Text ? "text" : "binary");
        const Bytes bytes = Written(mode, [&](flow::GsWriter& w) {
            for (const zorl::McPlace& place : places) McWritePlaceKeyword(w, kw::AREA_TO_GUARD, place);
            McWriteOptionalId(w, -1);
            McWriteOptionalId(w, 0);
            McWriteOptionalId(w, 1234);
        });
        if (mode == GsMode::Text) {
            // After the third place the tail "0 1 0 1 1234" is the three ids: 0 for -1, 1 0 for 0,
            // and 1 1234.
            EXPECT_EQ(Text(bytes), "AREA_TO_GUARD 0 AREA_TO_GUARD 1 7 AREA_TO_GUARD 2 -4 9 3 0 1 0 1 1234");
        }
        flow::GsReader r(mode);
        r.OpenBytes(bytes, "forms");
        for (const zorl::McPlace& place : places) {
            ASSERT_EQ(r.ReadKeyword(), kw::AREA_TO_GUARD);
            // The fields a kind does not write must come back at their defaults, since whole
            // places are compared.
            EXPECT_EQ(McReadPlace(r, kw::AREA_TO_GUARD), place);
        }
        EXPECT_EQ(McReadOptionalId(r), -1);
        EXPECT_EQ(McReadOptionalId(r), 0);
        EXPECT_EQ(McReadOptionalId(r), 1234);
    }
}

TEST_F(TaskPersistenceTest, SaveClearLoadSaveGivesTheSameBytesAndHashInBothForms) {
    ThreeTasks();
    // The hash is taken once, before the first load. The binary pass then starts from the table
    // the text pass loaded, so a loss in either form shows up against the same number.
    const uint64_t hash = GroupTaskTableHash();
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(mode == GsMode::Text ? "text" : "binary");
        const Bytes first = Saved(mode);
        Load(first, mode);
        EXPECT_EQ(GroupTaskTableHash(), hash);
        // Equal bytes cover what is written, the hash above covers the table itself; a field that
        // is hashed but not saved would slip past this line alone.
        EXPECT_EQ(Saved(mode), first);
    }
    // The moving task's hole is back in its place, the registry's counters with the objects they belong to.
    const McTaskSlot& move = McTasks.slots[1];
    // Checked before the entries are read: a loader that dropped the hole would give a count of 2,
    // and the 10 would move to the second place.
    ASSERT_EQ(move.memberCount, 3);
    EXPECT_EQ(std::vector<int16_t>(move.members->begin(), move.members->begin() + 3), (std::vector<int16_t>{8, 0, 10}));
    const McRegistryState& r = *McRegistryOf(2);
    EXPECT_EQ(r.counters[2], 70);
    EXPECT_EQ(r.counters[7], 35);
}

TEST_F(TaskPersistenceTest, CountsThatDoNotFitTheirListsAreRefusedBeforeAnythingIsStored) {
    auto values = [](int32_t n) {
        std::string text;
        // Each number has a blank in front, so the result can be put straight behind a count:
        // values(3) is " 1 2 3".
        for (int32_t k = 1; k <= n; ++k) text += " " + std::to_string(k);
        return text;
    };
    auto task = [](const std::string& ident, const std::string& body) {
        // The section stands on one line, since the text reader does not depend on the line breaks
        // the writer makes. The body may end early or hold a bad value; the load then stops there
        // and the closing keywords are not reached.
        return "MC_COMMANDS IDENT " + ident + " " + body + " LAST END_OF_MC_COMMANDS";
    };
    auto registry = [&](const std::string& block) { return task("256 3", "SPECS " + block + " END_OF_SPECS"); };
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Members and remembered units share room for 200: 150 and 51 make 201, and the error names
    // whichever list comes second. Other cases sit just past an edge, such as 128 and -129 for a
    // signed byte or 11 options for 10 places, while 40000 is well above the 32767 of a 16-bit
    // entry. Found objects must lie in 1 to 2000, because their number less one picks the counter.
    const Case cases[] = {
        {"201 members", task("256 8", "UNITS 201" + values(201)), "Bad number 201 in UNITS"},
        {"a negative member count", task("256 8", "UNITS -1"), "Bad number -1 in UNITS"},
        {"201 remembered", task("256 8", "REMEMBER 201" + values(201)), "Bad number 201 in REMEMBER"},
        {"150 members and 51 remembered", task("256 8", "UNITS 150" + values(150) + " REMEMBER 51" + values(51)),
         "Bad number 51 in REMEMBER"},
        {"51 remembered and 150 members", task("256 8", "REMEMBER 51" + values(51) + " UNITS 150" + values(150)),
         "Bad number 150 in UNITS"},
        {"a member number beyond 16 bits", task("256 8", "UNITS 1 40000"), "Bad number 40000 in UNITS"},
        {"11 options", task("256 8", "PARAMS 11" + values(11)), "Bad number 11 in PARAMS"},
        {"an option beyond a byte", task("256 8", "PARAMS 1 128"), "Bad number 128 in PARAMS"},
        {"a priority beyond a byte", task("256 8", "IMPORTANCE -129"), "Bad number -129 in IMPORTANCE"},
        {"a handle of slot 130", "MC_COMMANDS IDENT 130 8 LAST END_OF_MC_COMMANDS", "Bad number 130 in IDENT"},
        {"a kind beyond the kinds", "MC_COMMANDS IDENT 256 11 LAST END_OF_MC_COMMANDS", "Bad number 11 in IDENT"},
        {"members of a registry", task("256 3", "UNITS 1 5"), "Unexpected keyword 'UNITS'"},
        {"remembered units of a defending task", task("256 4", "REMEMBER 1 5"), "Unexpected keyword 'REMEMBER'"},
        {"a block of a kind without one", task("256 8", "SPECS END_OF_SPECS"), "Unexpected keyword 'SPECS'"},
        {"201 units to protect", registry("UNITS_TO_PROTECT 201" + values(201)), "Bad number 201 in UNITS_TO_PROTECT"},
        {"201 units to guard", registry("DEADUNIT 201" + values(201)), "Bad number 201 in DEADUNIT"},
        {"2001 found objects", registry("UNITS 2001"), "Bad number 2001 in UNITS"},
        {"a found object 2001", registry("UNITS 1 2001 70"), "Bad number 2001 in UNITS"},
        {"a found object 0", registry("UNITS 1 0 70"), "Bad number 0 in UNITS"},
        {"a place of kind 3", registry("AREA_TO_GUARD 3 1"), "Bad number 3 in AREA_TO_GUARD"},
        {"a stream that ends inside a strength", "MC_COMMANDS IDENT 256 3 SPECS STRENGTH CEFF 1 2 3",
         "Keyword 'END_OF_DEFINITION' expected"},
        {"a stream that ends inside a task", "MC_COMMANDS IDENT 256 8 UNITS 1 5", "Keyword 'LAST' expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.text), c.error);
    }
    // A refused list leaves the task's list as the load began it.
    ASSERT_EQ(LoadError(task("256 8", "UNITS 2 4 5 UNITS 201" + values(201))), "Bad number 201 in UNITS");
    // The first list was stored before the second was refused, so its count of 2 stands. An error
    // does not empty the table: what was read up to it remains loaded.
    EXPECT_EQ(McTasks.slots[0].memberCount, 2);
    // The limits themselves load.
    EXPECT_EQ(
        LoadError(task("256 8", "UNITS 150" + values(150) + " REMEMBER 50" + values(50) + " PARAMS 10" + values(10))),
        "");
    // values(10) counts from 1, so the tenth and last option holds 10.
    EXPECT_EQ(McTasks.slots[0].options[9], 10);
}

// Each saved section of the three tasks, cut short or with a byte changed, is read; anything left loaded must stand
// the table's own operations.
class DamagedSectionTest : public TaskPersistenceTest {
protected:
    // Reads one damaged section and then uses whatever it left. Loading without an error is
    // accepted too, because some changes give another valid section.
    static void ReadDamaged(GsMode mode, const Bytes& bytes, const std::string& what) {
        try {
            Load(bytes, mode);
        } catch (const flow::EGameStateError& e) {
            // rfind from position 0 tests the start of the message: a read error has to name its
            // stream.
            EXPECT_EQ(std::string(e.what()).rfind("tasks: ", 0), 0u) << what;
            if (mode == GsMode::Binary) {
                EXPECT_LE(e.Position(), static_cast<int64_t>(bytes.size())) << what;
            }
        } catch (const core::ConversionError&) {
            // A malformed number can occur only where numbers are spelled out, so a conversion
            // error from the binary form is a failure.
            EXPECT_EQ(mode, GsMode::Text) << what;
        }
        // The hash is called for its walk through the table, not for its value, and McReleaseAll
        // then ends the tasks that did get loaded. A count or list left inconsistent by the broken
        // load would show here under the sanitizers.
        GroupTaskTableHash();
        McReleaseAll();
    }
};

TEST_F(DamagedSectionTest, EveryCutAndByteChangeEndsInAReadErrorOrALoadedTable) {
    ThreeTasks();
    // Both forms are saved before the first damaged read, because each read clears the table.
    const Bytes binary = Saved(GsMode::Binary);
    const Bytes text = Saved(GsMode::Text);
    for (size_t cut = 0; cut < binary.size(); ++cut)
        ReadDamaged(GsMode::Binary, Bytes(binary.begin(), binary.begin() + cut), "cut " + std::to_string(cut));
    for (size_t at = 0; at < binary.size(); ++at) {
        for (int change : {0x01, 0x80, 0xFF, -1, -2}) {
            Bytes damaged = binary;
            // The first three changes flip the lowest bit, the highest bit or all bits; -1 and -2
            // stand for setting the byte to 0 and 255. A byte of 5 becomes 4, 133, 250, 0 and 255
            // in turn. A byte that already has the new value is read unchanged, which is allowed.
            damaged[at] = change == -1 ? 0 : change == -2 ? 255 : static_cast<uint8_t>(damaged[at] ^ change);
            ReadDamaged(GsMode::Binary, damaged, "byte " + std::to_string(at) + " change " + std::to_string(change));
        }
    }
    for (size_t cut = 0; cut < text.size(); ++cut)
        ReadDamaged(GsMode::Text, Bytes(text.begin(), text.begin() + cut), "cut " + std::to_string(cut));
    for (size_t at = 0; at < text.size(); ++at) {
        // A 9 turns "UNITS 3" into a count with too few values behind it, a minus can make a
        // number negative, a blank splits a word, and x or a zero byte spoils a keyword or a
        // number.
        for (char c : {'9', '-', ' ', 'x', '\0'}) {
            Bytes damaged = text;
            damaged[at] = static_cast<uint8_t>(c);
            ReadDamaged(GsMode::Text, damaged, "char " + std::to_string(at));
        }
    }
}

}  // namespace
}  // namespace ai
