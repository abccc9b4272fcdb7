// The objects remembered under the fog in a game-state file: a remembered building and crate handed to the drawing
// and written back from it, and what a load does with them when no drawing keeps them.
#include "gameflow/fog_object_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/game_state_files.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;

// Keeps what a load hands over and gives it back to the writer.
class KeptFogMemory : public FogMemoryHooks {
public:
    // Clearing here frees buildings still kept when a test ends or fails half way.
    ~KeptFogMemory() override { Clear(); }
    // The copies point to the same buildings as kept, which stays their owner; the writer must not
    // release them.
    std::vector<FogObjectRecord> RememberedObjects() override { return kept; }
    // Takes over the record's building: the copy in kept holds the pointer, and the caller's
    // record is set to null so that the building has a single owner. Without that the loader,
    // which frees a building nobody took, and Clear would both release it.
    void LoadFogObject(FogObjectRecord& record) override {
        kept.push_back(record);
        record.building = nullptr;
    }
    // Call this before a load, so that whatever kept holds afterwards came from the file. A
    // crate's record has no building, so the release is handed null for it.
    void Clear() {
        for (FogObjectRecord& record : kept) world::ReleaseObjectRecord(record.building);
        kept.clear();
    }
    std::vector<FogObjectRecord> kept;
};

class FogObjectTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        Scenery();
        Sectors();
        SetRules();
        MakeFlatMap(6, 5);
    }
    // Types count from 1. The tower uses type 2 and the hand-built file type 1, both with nation
    // 1.
    static void SetRules() {
        world::BuildingCount = 3;
        for (int32_t type = 1; type <= 3; ++type) world::DefBuildings.building[type].nation = 1;
    }
    // The rules are set after the reset, so that a load finds the building types whatever the
    // reset cleared.
    void Forget() {
        world::ResetWorldState();
        SetRules();
    }

    // A tower of type 2 seen at (4, 2) with a turret weapon, a drawing offset and a three-hex shape.
    static FogObjectRecord RememberedTower() {
        world::tbuildingcreate r;
        r.buildingType = 2, r.x = 4, r.y = 2, r.dir = 3, r.side = 2, r.nation = 1, r.lives = 700;
        FogObjectRecord record;
        record.building = world::NewDetachedBuilding(r);
        record.building->turretWeapon = 5;
        // As the image of a building of base 2 that its builder raised at level 4.
        record.building->level = 4;
        record.building->baseNumber = 2;
        record.building->drawX = 28, record.building->drawY = 24;
        record.building->activity = 7;
        // Only entries 1 and 2 are written below; entry 0 stays as NewShape left it.
        record.shape = world::NewShape(3);
        record.shape[1] = {1, 0};
        record.shape[2] = {-1, 1};
        return record;
    }
    static FogObjectRecord RememberedCrate() {
        FogObjectRecord record;
        record.x = 2, record.y = 3, record.dir = 1, record.amount = 4, record.material = 2;
        return record;
    }
};

// Writes the remembered objects, forgets everything, loads the file and writes it again. Equal
// bytes show that nothing is lost between load and save; the field checks are still needed,
// because a value dropped by both writes would leave the files equal.
TEST_F(FogObjectTest, RememberedObjectsGoThroughAFileAndBackUnchanged) {
    core::ScopedEdition full(core::EditionKind::Full);
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(form == GsMode::Text ? "text" : "binary");
        const std::string name = form == GsMode::Text ? "map.txt" : "map.bin";
        KeptFogMemory memory;
        // Declared after memory, so the hooks are put back before memory is destroyed.
        platform::ScopedDevice<FogMemoryHooks> guard(CurrentFogMemoryHooks, SetFogMemoryHooks, &memory);
        // The second round starts with the world that the first one loaded, so the world and the
        // map are made anew.
        Forget();
        MakeFlatMap(6, 5);
        memory.kept = {RememberedTower(), RememberedCrate()};
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", name, form);
        memory.Clear();
        Forget();
        Load("first/" + name, form);
        WriteGameState("second/", name, form);
        EXPECT_EQ(FileBytes("second/" + name), FileBytes("first/" + name));
        ASSERT_EQ(memory.kept.size(), 2u);
        ASSERT_NE(memory.kept[0].building, nullptr);
        const world::tbuilding& tower = *memory.kept[0].building;
        EXPECT_EQ(tower.buildingType, 2);
        EXPECT_EQ(tower.turretWeapon, 5);
        EXPECT_EQ(tower.activity, 7u);
        EXPECT_EQ(tower.level, 4);
        EXPECT_EQ(tower.baseNumber, 2);
        // The building comes back detached: it is not placed on the map and has no object number.
        EXPECT_FALSE(tower.placed);
        EXPECT_EQ(tower.id, 0);
        EXPECT_EQ(memory.kept[0].shape, RememberedTower().shape);
        // A null building is what tells a crate's record from a building's.
        EXPECT_EQ(memory.kept[1].building, nullptr);
        EXPECT_EQ(memory.kept[1].amount, 4);
        EXPECT_EQ(memory.kept[1].material, 2);

        // The small edition reads the full edition's drawing offset at its own hex size.
        memory.Clear();
        Forget();
        // Nested in the full edition's scope until the round ends. The file was written with an
        // offset of (28, 24), which must come back as (18, 16).
        core::ScopedEdition small(core::EditionKind::Small);
        Load("first/" + name, form);
        ASSERT_FALSE(memory.kept.empty());
        EXPECT_EQ(memory.kept[0].building->drawX, 18);
        EXPECT_EQ(memory.kept[0].building->drawY, 16);
    }
}

// The hooks are installed only for the inner block that writes the file, so the load after it
// finds no keeper.
TEST_F(FogObjectTest, WithNoDrawingToKeepThemRememberedObjectsLoadAndAreFreed) {
    KeptFogMemory memory;
    {
        platform::ScopedDevice<FogMemoryHooks> guard(CurrentFogMemoryHooks, SetFogMemoryHooks, &memory);
        memory.kept = {RememberedTower(), RememberedCrate()};
        WriteGameState("", "map.txt", GsMode::Text);
        memory.Clear();
    }
    // Without a building in the file the count below would match even if the load never freed
    // anything.
    ASSERT_NE(fixtures::Text(FileBytes("map.txt")).find("FOG_BUILDING"), std::string::npos);
    Forget();
    const int32_t before = world::RecordAllocator::LiveCount();
    Load("map.txt", GsMode::Text);
    EXPECT_EQ(world::RecordAllocator::LiveCount(), before);  // the remembered building was freed
    EXPECT_EQ(world::ObjectAt(1), nullptr);
}

// Leaves out one closing keyword: after END_OF_GAME_STATE comes END_OF_FOGOBJ, where the
// building's own end must stand. Both forms must give the same message.
TEST_F(FogObjectTest, ARememberedBuildingWithoutItsEndIsRefused) {
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({6, 5}).Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        b.Key(kw::FOGOBJ).Line().Key(kw::FOG_BUILDING).Line();
        b.Key(kw::DEFINITION).Key(kw::POS).Ints({3, 2, 0}).Key(kw::BUILDING).Key(kw::TYPE).Int(1);
        b.Key(kw::END_OF_DEFINITION).Line();
        b.Key(kw::GAME_STATE).Key(kw::FOG_SHAPE).Ints({1, 0, 0}).Key(kw::END_OF_GAME_STATE).Line();
        b.Key(kw::END_OF_FOGOBJ).Line();
        try {
            LoadBuilt(b, form);
            ADD_FAILURE() << "no error";
        } catch (const EGameStateError& e) {
            EXPECT_EQ(e.Text(), "Keyword 'END_OF_FOG_BUILDING' expected");
        }
    }
}

}  // namespace
}  // namespace flow
