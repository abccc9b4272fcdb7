// The run state side file of a saved game: a value that its field cannot hold is a damaged file, refused with the
// reader's "Bad number" message before anything is stored; the tender of each object and the cells of the crates
// made in play come back.
#include "gameflow/unit_state_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "gameflow/gsformat/gs_error.h"
#include "platform/byte_io.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/object_creation.h"
#include "world/object_records.h"
#include "world/object_removal.h"
#include "world/object_table.h"

namespace flow {
namespace {

class UnitStateFileTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        fixtures::LoadTinyRules();
        MakeFlatMap(6, 5);
        unit = &fixtures::MakeHuman({.side = 1, .nation = 1, .x = 2, .y = 2}, 1);
        WriteUnitStateFile(tree.Folder() + "units.bin");
        written = FileBytes("units.bin");
    }

    // Where the value of the one object's cell lies: after the tag, the count and the object's number, each cell
    // an integer of 4 bytes but the one real, actionClock, of 8.
    static size_t CellOffset(std::string_view name) {
        size_t at = 1 + 12 + 4 + 4;
        for (std::string_view cell : UnitStateCells()) {
            if (cell == name) return at;
            at += cell == "actionClock" ? 8 : 4;
        }
        ADD_FAILURE() << "no cell " << name;
        return 0;
    }
    // The file with the cell's value replaced, loaded; the error's message, empty when it loaded.
    std::string LoadWith(std::string_view cell, int32_t integer, double real) {
        std::vector<uint8_t> bytes = written;
        const size_t at = CellOffset(cell);
        if (cell == "actionClock") {
            uint64_t bits;
            std::memcpy(&bits, &real, 8);
            platform::StoreU32(bytes.data() + at, static_cast<uint32_t>(bits));
            platform::StoreU32(bytes.data() + at + 4, static_cast<uint32_t>(bits >> 32));
        } else {
            platform::StoreU32(bytes.data() + at, static_cast<uint32_t>(integer));
        }
        PutFile("units.bin", bytes);
        try {
            LoadUnitStateFile(tree.Folder() + "units.bin");
        } catch (const EGameStateError& e) {
            return e.what();
        }
        return "";
    }

    world::tclovek* unit = nullptr;
    std::vector<uint8_t> written;
};

TEST_F(UnitStateFileTest, AValueOutsideItsFieldsRangeIsABadNumber) {
    constexpr double Huge = 1e300, Infinite = std::numeric_limits<double>::infinity();
    struct Case {
        const char* cell;
        int32_t integer;
        double real;
        const char* shown;  // the number in the message; nullptr: the value loads
    };
    const std::vector<Case> cases = {
        // The byte fields take 0 to 255.
        {"seenBy[0]", -256, 0, "-256"},
        {"seenBy[8]", 256, 0, "256"},
        {"fireMode", -1, 0, "-1"},
        {"unitOptions[12]", 1000, 0, "1000"},
        {"useSideOptions", 255, 0, nullptr},
        // The 16-bit field.
        {"rememberIn", 32768, 0, "32768"},
        {"rememberIn", -32769, 0, "-32769"},
        {"rememberIn", -32768, 0, nullptr},
        // The integers take any integer of the file.
        {"sight", std::numeric_limits<int32_t>::min(), 0, nullptr},
        // The real is a 4-byte real.
        {"actionClock", 0, Huge, "1e+300"},
        {"actionClock", 0, -Infinite, "-inf"},
        {"actionClock", 0, std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"actionClock", 0, 2.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + std::to_string(c.integer) + " " + std::to_string(c.real));
        const std::string error = LoadWith(c.cell, c.integer, c.real);
        if (c.shown == nullptr) {
            // Loaded as it stands: written again, the file is the one read.
            EXPECT_EQ(error, "");
            const std::vector<uint8_t> read = FileBytes("units.bin");
            WriteUnitStateFile(tree.Folder() + "again.bin");
            EXPECT_EQ(FileBytes("again.bin"), read);
        } else {
            EXPECT_NE(error.find("Bad number " + std::string(c.shown) + " for " + c.cell + " of unit " +
                                 std::to_string(unit->id) + " in the unit state"),
                      std::string::npos)
                << error;
        }
    }
}

// The unit that tends an object is kept: a healer at work on a patient is its tender after a load as before, and a
// number that names no object is refused.
TEST_F(UnitStateFileTest, TheTenderOfAnObjectIsKeptAndABadOneRefused) {
    world::tclovek& healer = fixtures::MakeHuman({.side = 1, .nation = 1, .x = 3, .y = 2}, 4);
    unit->tendedBy = &healer;
    WriteUnitStateFile(tree.Folder() + "units.bin");
    std::vector<uint8_t> bytes = FileBytes("units.bin");
    unit->tendedBy = nullptr;
    LoadUnitStateFile(tree.Folder() + "units.bin");
    EXPECT_EQ(unit->tendedBy.get(), &healer);
    EXPECT_EQ(healer.tendedBy.get(), nullptr);

    // The tenders are the file's last numbers, one an object in table order: the unit's, then the healer's.
    ASSERT_GE(bytes.size(), 8U);
    platform::StoreU32(bytes.data() + bytes.size() - 8, 77);
    PutFile("units.bin", bytes);
    try {
        LoadUnitStateFile(tree.Folder() + "units.bin");
        ADD_FAILURE() << "loaded";
    } catch (const EGameStateError& e) {
        EXPECT_NE(std::string(e.what()).find("Bad tending unit 77 of object " + std::to_string(unit->id)),
                  std::string::npos)
            << e.what();
    }
}

// A crate made in play lives off the table under the one number all such crates share; its cells come back in the
// order of the list the map state makes again (the tens a vehicle dropped, that earn no experience when picked up,
// and the sides that see it), and a file with another count of them is refused.
TEST_F(UnitStateFileTest, TheCellsOfTheCratesOffTheTableComeBack) {
    const auto dropped = [](int32_t x, int32_t material) -> world::tcrate& {
        world::tcratecreate record;
        record.id = world::OffTableNumber;
        record.placed = true;
        record.x = x;
        record.y = 2;
        record.material = static_cast<uint8_t>(material);
        record.amount = 5;
        world::tcrate* crate = world::NewCrateObject(record);
        if (crate == nullptr) throw std::runtime_error("no crate at " + std::to_string(x));
        return *crate;
    };
    world::tcrate& first = dropped(4, 1);
    world::tcrate& second = dropped(5, 2);
    ASSERT_EQ(second.id, world::OffTableNumber);
    first.expShield = 3;
    first.seenBy[2] = 1;
    second.expShield = 7;
    second.seenBy[1] = 2;
    WriteUnitStateFile(tree.Folder() + "units.bin");
    for (world::tcrate* crate : {&first, &second}) {
        crate->expShield = 0;
        crate->seenBy.Fill(0);
    }
    LoadUnitStateFile(tree.Folder() + "units.bin");
    EXPECT_EQ(first.expShield, 3);
    EXPECT_EQ(first.seenBy[2], 1);
    EXPECT_EQ(second.expShield, 7);
    EXPECT_EQ(second.seenBy[1], 2);
    EXPECT_EQ(second.seenBy[2], 0);

    world::RemoveGameObject(second, false);
    try {
        LoadUnitStateFile(tree.Folder() + "units.bin");
        ADD_FAILURE() << "loaded";
    } catch (const EGameStateError& e) {
        EXPECT_NE(std::string(e.what()).find("Bad number 2 of objects off the table in the unit state, not 1"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace flow
