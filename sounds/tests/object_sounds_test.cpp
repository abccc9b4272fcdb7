// The sounds of the objects' four slots: which file each call plays, looping or once, into which slot, at the
// effects volume and the object's screen position divided by 10; and the stops of the slots.
#include "sounds/object_sounds.h"

#include <functional>
#include <string>
#include <vector>

#include "sounds/tests/sounds_fixture.h"
#include "world/activity_codes.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace engine {
namespace {

using world::SoundSlot;

// Runs the play and stop calls against a small set of rules and compares what the recording sound
// calls saw with the expected file, loop flag and slot. SetUp fills the vehicle, human, building
// and technology tables, and the makers build objects whose fields index those entries. A play
// call turns the fields into a file name and leaves the sound's id in one of the object's slots,
// where -1 means empty. Later calls depend on that id: it can block a new loop, be replaced by a
// single shot, or be stopped.
class ObjectSoundsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        world::tdefvehicles& v = world::DefVehicles;
        // An engine's file name joins the chassis name and the engine name, so chassis 1 with
        // engine 1 gives am_lw + _comb = am_lw_comb.wav, and with engine 2 am_lw_sol.wav.
        v.chassis[1].soundName = "am_lw";
        v.engine[1].soundName = "_comb";
        v.engine[1].soundType = 1;
        v.engine[2].soundName = "_sol";
        v.engine[2].soundType = 2;
        v.weapon[5].soundName = "mg_fire";
        // Type 3 makes the weapon a single shot, while type 1, on weapon 6 below, makes it loop.
        v.weapon[5].soundType = 3;
        v.weapon[6].soundName = "flamer";
        v.weapon[6].soundType = 1;
        // The name "none" is a marker for silence and not a file. Weapon 7 exists so that a weapon
        // with an entry but no sound is covered apart from weapon 0, no weapon.
        v.weapon[7].soundName = "none";
        v.weapon[7].soundType = 3;

        world::tdefhuman& h = world::DefHuman;
        h.humanClass[2].soundName = "tools";
        h.humanClass[3].soundName = "drill";
        // The human loop hangs on this flag alone. Class 2 leaves it unset, so its sound plays
        // once.
        h.humanClass[3].soundCycles = true;
        h.humanClass[4].classType = 4;  // a scientist staffs a laboratory
        h.humanClass[11].soundName = "sabre";
        h.humanClass[5].soundName = "none";

        // A laboratory of nation 1 that draws no power, its weapons part, and the fallback of the research loop.
        auto type = [](int32_t n, const char* ident, int32_t kind) {
            // Fills one building type. All three types get nation 1, also the one whose ident
            // begins with "ar", because the nation field and the ident prefix are separate.
            world::tdefbuilding& b = world::DefBuildings.building[static_cast<size_t>(n)];
            // The first two letters of the ident do not reach the sound file: "am_lab" becomes
            // _lab.wav and "ar_armoury" becomes _armoury.wav, under the work or select folder.
            b.ident = ident;
            b.kind = kind;
            b.nation = 1;
            b.power = 0;
            b.humans = 6;
        };
        type(3, "am_lab", world::BuildingKind::Lab);
        // Kind 10 is what ties this type to technology 10 below, whose laboratory is also 10.
        // Changing one without the other would send that research to the fallback sound.
        type(9, "am_lab_weap", 10);
        type(39, "ar_armoury", 4);
        world::DefTechnologies[10].laboratory = 10;  // researched in the weapons part
        world::DefTechnologies[19].laboratory = 11;  // in a part nation 1 has no type of
    }

public:
    // The makers the cases call: objects at the screen position (1234, 567).
    template <class T>
    T& Make(int32_t nation) {
        // The makers have to be public: the cases reach them through an ObjectSoundsTest reference
        // from the class TEST_F derives, and C++ refuses protected access through a base
        // reference.
        T* object = Put<T>(0, 1, 4, 4);
        object->nation = static_cast<uint8_t>(nation);
        // Neither coordinate is a multiple of 10, so the division by 10 has something to cut off
        // and a rounded result would show up in the position check.
        object->screenX = 1234;
        object->screenY = 567;
        return *object;
    }
    // Builds a nation 1 vehicle with chassis 1 and the looping engine 1. Weapon 0 means unarmed; a
    // case that needs another engine or nation overwrites the field before it plays.
    world::tvehicle& Vehicle(int32_t control, int32_t weapon) {
        world::tvehicle& v = Make<world::tvehicle>(1);
        v.chassis = 1;
        v.engine = 1;
        v.control = static_cast<uint8_t>(control);
        v.weapon = static_cast<uint8_t>(weapon);
        return v;
    }
    // Builds the type 3 laboratory with the given activity and number of scientists. One scientist
    // is enough to make it work, as the type draws no power; with none it counts as not working.
    world::tbuilding& Lab(world::ActivityCode activity, int32_t scientists) {
        world::tbuilding& b = Make<world::tbuilding>(1);
        b.buildingType = 3;
        b.activity = activity;
        // Occupants are numbered from 1, so the first one is occupants[1], the entry the selection
        // sound looks at.
        for (int32_t i = 1; i <= scientists; ++i) {
            world::tclovek& s = Make<world::tclovek>(1);
            s.humanClass = 4;
            b.occupants[i] = &s;
        }
        // The count is stored apart from the entries, which lets a case claim one occupant while
        // the first entry is empty.
        b.occupantCount = static_cast<uint8_t>(scientists);
        return b;
    }
};

// One row of the play table. Loop and slot are compared only when a file is expected, so the
// silent rows leave them at false and 0.
struct PlayCase {
    const char* name;
    // The object comes back by reference because its slots are checked after the call. The lambdas
    // therefore spell out their return type: a deduced one would be a value, which cannot bind to
    // this reference.
    std::function<world::tmapobject&(ObjectSoundsTest&)> call;  // makes the object, plays, returns it
    std::string file;                                           // empty: nothing plays
    bool loop = false;
    uint8_t slot = 0;
};

// Runs each row on the one fixture: the row makes its object and plays, then the recorded call and
// all the object's slots are compared with the row. A new row needs no other code unless it plays
// into a slot that already holds a sound.
TEST_F(ObjectSoundsTest, EachCallPlaysItsFileIntoItsSlotAtTheObject) {
    using T = ObjectSoundsTest;
    const std::vector<PlayCase> cases = {
        // Vehicle selection by control kind; a manual vehicle without a special weapon plays nothing.
        {"remote",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(2, 0);
             PlayVehicleSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\RemoteControl.wav", false, SoundSlot::Special},
        {"computer",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(3, 0);
             PlayVehicleSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\ComputerControl.wav", false, SoundSlot::Special},
        {"apeman",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(5, 0);
             PlayVehicleSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\Ape.wav", false, SoundSlot::Special},
        {"manual",
         [](T& t) -> world::tmapobject& {
             // Weapon 5 has a firing sound but no selection sound, so a manual vehicle carrying it
             // stays silent when selected.
             auto& v = t.Vehicle(1, 5);
             PlayVehicleSelectSound(v);
             return v;
         },
         "", false, 0},
        // Weapon selection loops: the aldurium rocket has a sound of its own on a building.
        {"rocket 48 on a vehicle",
         [](T& t) -> world::tmapobject& {
             // With manual control the vehicle selection goes on to the weapon's selection sound,
             // which is why this row gets the looping file in the extra slot and not a control
             // sound in the special one.
             auto& v = t.Vehicle(1, 48);
             PlayVehicleSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\AlduriumRocket.wav", true, SoundSlot::Extra},
        {"rocket 8 on a vehicle",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 8);
             PlayWeaponSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\AlduriumRocket.wav", true, SoundSlot::Extra},
        {"rocket 48 on a building",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Make<world::tbuilding>(1);
             b.turretWeapon = 48;
             PlayWeaponSelectSound(b);
             return b;
         },
         "Effects\\Vehicles\\Select\\AlduriumRocket1.wav", true, SoundSlot::Extra},
        {"time lapser 49",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 49);
             PlayWeaponSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\TimeLapser.wav", true, SoundSlot::Extra},
        {"double laser 10",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 10);
             PlayWeaponSelectSound(v);
             return v;
         },
         "Effects\\Vehicles\\Select\\DoubleLaser.wav", true, SoundSlot::Extra},
        {"another weapon",
         [](T& t) -> world::tmapobject& {
             // Weapon 9 lies between 8 and 10, which both have a selection sound, so a range test
             // in place of single codes would fail here.
             auto& v = t.Vehicle(1, 9);
             PlayWeaponSelectSound(v);
             return v;
         },
         "", false, 0},
        // A building's state sound by its activity.
        {"under construction",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actUnderConstruction, 0);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\build.wav", false, SoundSlot::Engine},
        {"burning",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actBroken, 1);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\fire.wav", true, SoundSlot::Engine},
        {"mining",
         [](T& t) -> world::tmapobject& {
             // No scientist is inside, yet the work sound plays: mining and generating do not ask
             // whether the building is staffed, unlike producing and researching.
             auto& b = t.Lab(world::actMine, 0);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\work\\_lab.wav", false, SoundSlot::Engine},
        {"generating",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actGenerate, 0);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\work\\_lab.wav", false, SoundSlot::Engine},
        {"producing, working",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actProduce, 1);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\work\\_lab.wav", false, SoundSlot::Engine},
        // Without a scientist the laboratory does not work: the selection sound of an empty building.
        {"producing, not working",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actProduce, 0);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\select\\_lab.wav", false, SoundSlot::Engine},
        {"researching in the weapons part",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actResearch, 1);
             // Technology 10 names laboratory 10, the kind of type 9, so the loop takes its name
             // from "am_lab_weap" although the building itself is of type 3.
             b.researchTech = 10;
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\work\\_lab_weap.wav", true, SoundSlot::Engine},
        {"researching without a part of the nation",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actResearch, 1);
             // Technology 19 asks for kind 11, which no type here has, so the name comes from type
             // 39, "ar_armoury".
             b.researchTech = 19;
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\work\\_armoury.wav", true, SoundSlot::Engine},
        // Not working and held by a human: no sound.
        {"researching, not working",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actResearch, 1);
             // The only occupant stops being a scientist, so the research does not run, but he is
             // still a human inside. That rules out the selection sound too and leaves silence.
             b.occupants[1]->humanClass = 2;
             b.researchTech = 10;
             PlayBuildingSound(b);
             return b;
         },
         "", false, 0},
        {"idle with a human inside",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actIdle, 1);
             PlayBuildingSound(b);
             return b;
         },
         "", false, 0},
        {"idle, its first occupant gone",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actIdle, 0);
             // The count says one while nothing was put in occupants[1]. The building is then
             // neither empty, which would give _lab.wav, nor held by a human, which would give
             // silence, so the common sound plays.
             b.occupantCount = 1;
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\select\\select12.wav", false, SoundSlot::Engine},
        {"idle and empty",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Lab(world::actIdle, 0);
             PlayBuildingSound(b);
             return b;
         },
         "Effects\\Buildings\\select\\_lab.wav", false, SoundSlot::Engine},
        // Engines: looping for SOUND_TYPE 1 only; nothing out of fuel or into a busy slot.
        {"engine type 1",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 0);
             PlayVehicleEngineSound(v);
             return v;
         },
         "Effects\\Vehicles\\am\\am_lw_comb.wav", true, SoundSlot::Engine},
        {"engine type 2",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 0);
             v.engine = 2;
             PlayVehicleEngineSound(v);
             return v;
         },
         "Effects\\Vehicles\\am\\am_lw_sol.wav", false, SoundSlot::Engine},
        {"engine out of fuel",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 0);
             // The vehicle is otherwise the one that plays am_lw_comb.wav above, so the silence
             // can only come from this flag.
             v.outOfFuel = true;
             PlayVehicleEngineSound(v);
             return v;
         },
         "", false, 0},
        {"engine into a busy slot",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 0);
             // 77 stands for a sound that is already playing. The check after the call accepts it
             // as a kept value.
             v.sounds[SoundSlot::Engine] = 77;
             PlayVehicleEngineSound(v);
             return v;
         },
         "", false, 0},
        // Weapons: a loop only into an empty slot, a single shot always.
        {"vehicle weapon once",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 5);
             // The slot is busy on purpose: a single shot replaces the held sound, so 77 must turn
             // up among the soft stops.
             v.sounds[SoundSlot::Weapon] = 77;
             PlayVehicleWeaponSound(v);
             return v;
         },
         "Effects\\Vehicles\\am\\mg_fire.wav", false, SoundSlot::Weapon},
        {"vehicle weapon loop",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 6);
             PlayVehicleWeaponSound(v);
             return v;
         },
         "Effects\\Vehicles\\am\\flamer.wav", true, SoundSlot::Weapon},
        {"vehicle weapon loop into a busy slot",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 6);
             v.sounds[SoundSlot::Weapon] = 77;
             PlayVehicleWeaponSound(v);
             return v;
         },
         "", false, 0},
        {"no vehicle weapon",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 0);
             PlayVehicleWeaponSound(v);
             return v;
         },
         "", false, 0},
        {"vehicle weapon none",
         [](T& t) -> world::tmapobject& {
             auto& v = t.Vehicle(1, 7);
             PlayVehicleWeaponSound(v);
             return v;
         },
         "", false, 0},
        {"building weapon",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Make<world::tbuilding>(2);
             // A turret reads the same weapon table as a vehicle and uses the Vehicles folder too;
             // only the nation, 2 here, changes the path to ar.
             b.turretWeapon = 5;
             PlayBuildingWeaponSound(b);
             return b;
         },
         "Effects\\Vehicles\\ar\\mg_fire.wav", false, SoundSlot::Weapon},
        {"building weapon none",
         [](T& t) -> world::tmapobject& {
             auto& b = t.Make<world::tbuilding>(2);
             b.turretWeapon = 7;
             PlayBuildingWeaponSound(b);
             return b;
         },
         "", false, 0},
        // Humans: the class's sound; class 11 firing its second attack a carbine; loops only into an empty slot.
        {"human once",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(3);
             h.humanClass = 2;
             PlayHumanWeaponSound(h);
             return h;
         },
         "Effects\\People\\Weapons\\ru\\tools.wav", false, SoundSlot::Weapon},
        {"human loop",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(1);
             h.humanClass = 3;
             PlayHumanWeaponSound(h);
             return h;
         },
         "Effects\\People\\Weapons\\am\\drill.wav", true, SoundSlot::Weapon},
        {"human loop into a busy slot",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(1);
             h.humanClass = 3;
             h.sounds[SoundSlot::Weapon] = 77;
             PlayHumanWeaponSound(h);
             return h;
         },
         "", false, 0},
        {"class 11, second attack",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(2);
             h.humanClass = 11;
             // The second attack overrides the class's own name, "sabre", with carabine.wav. The
             // next row, with attack 1, shows that the class name still holds otherwise.
             h.selectedAttack = 2;
             PlayHumanWeaponSound(h);
             return h;
         },
         "Effects\\People\\Weapons\\ar\\carabine.wav", false, SoundSlot::Weapon},
        {"class 11, first attack",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(2);
             h.humanClass = 11;
             h.selectedAttack = 1;
             PlayHumanWeaponSound(h);
             return h;
         },
         "Effects\\People\\Weapons\\ar\\sabre.wav", false, SoundSlot::Weapon},
        {"a class without a sound",
         [](T& t) -> world::tmapobject& {
             auto& h = t.Make<world::tclovek>(1);
             h.humanClass = 5;
             PlayHumanWeaponSound(h);
             return h;
         },
         "", false, 0},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one recorder, so both lists are emptied before each call; otherwise
        // plays[0] and the count of one would belong to earlier rows.
        sounds.plays.clear();
        sounds.stoppedSoftly.clear();
        world::tmapobject& object = c.call(*this);
        if (c.file.empty()) {
            EXPECT_TRUE(sounds.plays.empty());
            // A silent call must also leave the slots alone: each is either empty at -1 or still
            // holds the 77 the row put there.
            for (uint8_t slot = 0; slot < world::SoundSlotCount; ++slot)
                EXPECT_TRUE(object.sounds[slot] == -1 || object.sounds[slot] == 77) << "slot " << int(slot);
            continue;
        }
        // An assertion and not an expectation, since plays[0] is read next. A failure here ends
        // the whole test, so the remaining rows do not run.
        ASSERT_EQ(sounds.plays.size(), 1u);
        // The last check below knows the row with a held sound by its file name, am\mg_fire.wav.
        // Another row with that file and an empty slot, or another file over a held sound, would
        // need that condition changed.
        const fixtures::RecordingSoundCalls::Played& p = sounds.plays[0];
        EXPECT_EQ(p.name, c.file);
        EXPECT_EQ(p.loop, c.loop);
        EXPECT_EQ(p.volume, EffectsVolume);
        EXPECT_FALSE(p.fadeIn);
        // Whole-number division drops the remainder: 1234 / 10 = 123 and 567 / 10 = 56.
        EXPECT_EQ(p.position, std::make_pair(123, 56));
        // Compares both ways: the expected slot must hold the new id, and the other slots must
        // not.
        for (uint8_t slot = 0; slot < world::SoundSlotCount; ++slot)
            EXPECT_EQ(object.sounds[slot] == p.id, slot == c.slot) << "slot " << int(slot);
        // A sound the slot held stops softly first.
        EXPECT_EQ(sounds.stoppedSoftly,
                  (c.file == "Effects\\Vehicles\\am\\mg_fire.wav" ? std::vector<int32_t>{77} : std::vector<int32_t>{}));
    }
}

// The same idle laboratory with a human as first occupant is silent. Here only the occupant's kind
// differs, and the building falls back to select12.wav.
TEST_F(ObjectSoundsTest, AFirstOccupantThatIsNoHumanGivesTheCommonSelectionSound) {
    world::tbuilding& b = Lab(world::actIdle, 1);
    world::tclovek& occupant = *b.occupants[1];
    // Only the kind field is changed; the object stays a tclovek in memory, so the kind is put
    // back right after the call.
    occupant.kind = world::ObjectKind::Vehicle;
    PlayBuildingSound(b);
    occupant.kind = world::ObjectKind::Human;
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Effects\\Buildings\\select\\select12.wav"});
}

// Nations 1 to 3 each have a folder. Any other number tried here, 0 and 4, adds none, so the file
// is looked for directly under Effects\Vehicles.
TEST_F(ObjectSoundsTest, TheNationFolders) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {1, "am\\"}, {2, "ar\\"}, {3, "ru\\"}, {4, ""}, {0, ""}};
    for (const auto& [nation, folder] : cases) {
        // Each nation needs a fresh vehicle: an engine slot that is still busy would block the
        // play, and back() would then show the previous nation's file.
        world::tvehicle& v = Vehicle(1, 0);
        v.nation = static_cast<uint8_t>(nation);
        PlayVehicleEngineSound(v);
        EXPECT_EQ(sounds.plays.back().name, "Effects\\Vehicles\\" + folder + "am_lw_comb.wav") << nation;
    }
}

// Codes 0 to 10 play once into the special slot, each stopping the one before softly; codes around them nothing.
TEST_F(ObjectSoundsTest, TheSpecialSoundsByCode) {
    world::tclovek& h = Make<world::tclovek>(1);
    // Thirteen calls with codes -1 to 11 give eleven plays. As -1 adds nothing, the index in plays
    // equals the code in the checks below.
    for (int32_t code = -1; code <= 11; ++code) PlaySpecialSound(h, code);
    ASSERT_EQ(sounds.plays.size(), 11u);
    EXPECT_EQ(sounds.plays[0].name, "Effects\\People\\Weapons\\MakeInvisible.wav");
    EXPECT_EQ(sounds.plays[5].name, "Effects\\Nature\\TigerAttack.wav");
    EXPECT_EQ(sounds.plays[10].name, "Effects\\Buildings\\work\\EON.wav");
    for (const fixtures::RecordingSoundCalls::Played& p : sounds.plays) EXPECT_FALSE(p.loop) << p.name;
    // Ten stops for eleven plays, because the first finds the slot empty. Code 11 comes last and
    // must not stop anything either, or there would be eleven.
    EXPECT_EQ(sounds.stoppedSoftly.size(), 10u);
    EXPECT_EQ(h.sounds[SoundSlot::Special], sounds.plays.back().id);
}

// The building remembers the activity its sound was chosen for, also when its engine slot is busy; a restart stops
// what the slot holds (with the special and extra slots) and chooses again.
TEST_F(ObjectSoundsTest, ARestartStopsTheStateSoundAndChoosesAgain) {
    world::tbuilding& b = Lab(world::actUnderConstruction, 0);
    // With weapon 10 in the turret, each PlayBuildingSound first starts the DoubleLaser loop in
    // the extra slot and then deals with the engine slot.
    b.turretWeapon = 10;
    PlayBuildingSound(b);
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"Effects\\Vehicles\\Select\\DoubleLaser.wav",
                                                        "Effects\\Buildings\\build.wav"}));
    // Both ids are kept now because the later calls overwrite the slots.
    const int32_t loop = b.sounds[SoundSlot::Extra];
    const int32_t build = b.sounds[SoundSlot::Engine];
    b.activity = world::actBroken;
    // The engine slot still holds build.wav, so no fire sound starts, but the weapon loop is
    // started again: it becomes plays[2] and the first loop is stopped softly.
    PlayBuildingSound(b);
    EXPECT_EQ(b.lastSoundActivity, world::actBroken);
    EXPECT_EQ(b.sounds[SoundSlot::Engine], build);
    RestartBuildingSound(b);
    // The restart cuts off build.wav and the second weapon loop, in slot order. The plays are then
    // laser, build, laser, laser, fire.
    EXPECT_EQ(sounds.stoppedAtOnce, (std::vector<int32_t>{build, sounds.plays[2].id}));
    // This soft stop comes from the second PlayBuildingSound and not from the restart, whose
    // special slot was empty.
    EXPECT_EQ(sounds.stoppedSoftly, (std::vector<int32_t>{loop}));
    EXPECT_EQ(sounds.plays.back().name, "Effects\\Buildings\\fire.wav");
    EXPECT_EQ(b.sounds[SoundSlot::Engine], sounds.plays.back().id);
}

// One row per stop function. The four letters follow the slot numbers, beginning with engine and
// weapon, so "-s--" touches the weapon slot alone.
struct StopCase {
    const char* name;
    void (*stop)(world::tmapobject&);
    // Per slot: 'n' now, 's' softly, '-' kept.
    const char* slots;
};

TEST_F(ObjectSoundsTest, TheStopsTakeTheirSlotsNowOrSoftlyAndLeaveTheOthers) {
    const StopCase cases[] = {
        {"StopObjectSounds", StopObjectSounds, "nnnn"},
        {"StopObjectSoundsKeepWeapon", StopObjectSoundsKeepWeapon, "n-sn"},
        {"StopObjectSelectSounds", StopObjectSelectSounds, "--sn"},
        {"StopVehicleEngineSound", StopVehicleEngineSound, "s---"},
        {"StopWeaponSound", StopWeaponSound, "-s--"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.stoppedAtOnce.clear();
        sounds.stoppedSoftly.clear();
        world::tvehicle& v = Vehicle(1, 0);
        // Four different ids, 11 plus the slot number, let the recorded stops be traced back to
        // their slots.
        v.sounds = {11, 12, 13, 14};
        c.stop(v);
        std::vector<int32_t> now, soft;
        // Builds the expected lists in rising slot order, so the stop functions must also work in
        // that order. For "n-sn" that gives 11 and 14 at once, 13 softly, and 12 kept in its slot.
        for (uint8_t slot = 0; slot < world::SoundSlotCount; ++slot) {
            const int32_t id = 11 + slot;
            if (c.slots[slot] == 'n') now.push_back(id);
            if (c.slots[slot] == 's') soft.push_back(id);
            // A stopped slot must go back to -1; this is what makes the second call below find
            // nothing to do.
            EXPECT_EQ(v.sounds[slot], c.slots[slot] == '-' ? id : -1) << "slot " << int(slot);
        }
        EXPECT_EQ(sounds.stoppedAtOnce, now);
        EXPECT_EQ(sounds.stoppedSoftly, soft);
        // Empty slots are not stopped again.
        c.stop(v);
        // The records are not cleared between the two calls, so an unchanged total proves that the
        // second one stopped nothing. For "n-sn" it stays at 3.
        EXPECT_EQ(sounds.stoppedAtOnce.size() + sounds.stoppedSoftly.size(), now.size() + soft.size());
    }
}

}  // namespace
}  // namespace engine
