// The world hooks and the portraits: the recording fake gives back every group's calls in order with their
// arguments, the guard and the world reset put the neutral defaults back, and the defaults answer as documented.
#include "world/world_hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/portraits.h"

namespace world {
namespace {

using fixtures::HookGroup;
using fixtures::RecordingWorldHooks;

// Each record gets a number or position of its own, and the fake writes exactly these into its
// call strings: the human shows as #12, the vehicle as #20, the building as #31, the corpse as
// corpse(9, 10), the element as element(4) and the flag as flag(6). Changing a value here means
// changing the expected strings below.
class WorldHooksTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        human = Put<tclovek>(12, 2, 3, 4);
        vehicle = Put<tvehicle>(20, 2, 5, 6);
        building = Put<tbuilding>(31, 3, 7, 8);
        corpse.x = 9;
        corpse.y = 10;
        element.listIndex = 4;
        flag.flagId = 6;
    }

    // These three point at records that live in the world, not in the fixture. A world reset ends
    // those records, so a test that resets has to put the human again before using the pointer.
    tclovek* human = nullptr;
    tvehicle* vehicle = nullptr;
    tbuilding* building = nullptr;
    tcorpse corpse;
    tenvelement element;
    tbattleflag flag;
};

// Each table entry pairs a lambda of calls with the strings the fake must have recorded for that
// hook group. All the lambdas run first and the groups are compared afterwards, so a call filed
// under the wrong group fails both on its own group's list and on the other's.
TEST_F(WorldHooksTest, TheFakeGivesBackEachGroupsCallsInOrder) {
    RecordingWorldHooks& fake = RecordHooks();
    // Two entries carry effect number 21 and one carries 3. The visitor in the Simulation group
    // asks for 21 only and must see the countdowns 30 and 8, the third value of each matching
    // entry, in this order.
    fake.delayedEffects = {{21, {4, 5, 30, 2}}, {3, {1, 1, 1, 1}}, {21, {6, 7, 8, 3}}};
    fake.queryAnswer = 2;
    fake.pathDebugValue = 77;
    // Taken after RecordHooks, so both references lead to the recording fake. Taken earlier they
    // would still name whatever was installed before, and the calls would go unrecorded.
    WorldHooks& h = CurrentWorldHooks();
    Portraits& p = CurrentPortraits();
    // The fake joins the button texts with a bar, so this list appears as "Yes|No" in the recorded
    // ShowQuery.
    const std::vector<std::u16string> buttons{u"Yes", u"No"};

    struct Group {
        HookGroup group;
        std::function<void()> calls;
        std::vector<std::string> expected;
    };
    const Group groups[] = {
        {HookGroup::Scripts,
         [&] {
             // Raised through the free function rather than through h, which shows that it reaches
             // the installed hooks. The integers of the list follow the event number in the
             // record, as many as were given.
             RaiseScriptEvent(13, {21, 12, 4, 7});
             RaiseScriptEvent(30, {1});
         },
         {"RaiseScriptEvent(13, 21, 12, 4, 7)", "RaiseScriptEvent(30, 1)"}},
        {HookGroup::Sound,
         [&] {
             h.SayExclamation(6, human, 27, 0, 0);
             // A missing speaker is written as nil, and the character 'M' is recorded as its
             // number, 77.
             h.SayExclamation(1, nullptr, 2, 0, 'M');
             h.StopObjectSounds(*building);
             h.LoadHumanSprites(*human);
             h.LoadVehicleSprites(*vehicle);
             h.LoadBuildingSpriteSets(*building);
             h.LoadWeaponSprites(48);
             h.LoadCorpseSprites(corpse);
             h.LoadEnvironmentSprites(element);
         },
         {"SayExclamation(6, #12, 27, 0, 0)", "SayExclamation(1, nil, 2, 0, 77)", "StopObjectSounds(#31)",
          "LoadHumanSprites(#12)", "LoadVehicleSprites(#20)", "LoadBuildingSpriteSets(#31)", "LoadWeaponSprites(48)",
          "LoadCorpseSprites(corpse(9, 10))", "LoadEnvironmentSprites(element(4))"}},
        {HookGroup::Shell,
         [&] {
             h.AddHint(u"Deposit found", 30000, 0, -1, -1);
             h.MoveObjectFace(20, 41);
             h.FreeFaceImage(12);
         },
         {"AddHint(\"Deposit found\", 30000, 0, -1, -1)", "MoveObjectFace(20, 41)", "FreeFaceImage(12)"}},
        {HookGroup::Drawing,
         [&] {
             h.priprav_paletu_pro_cloveka(*human);
             h.priprav_paletu_pro_vozidlo(*vehicle);
             h.priprav_paletu_pro_budovu(*building);
             h.priprav_paletu_pro_zbran_auta(*vehicle);
             h.priprav_paletu_pro_zbran_budovy(*building);
             h.priprav_paletu_pro_mrtvolu(corpse);
             h.prepare_battle_flag_palette(flag);
             h.free_human_palettes(*human);
             h.free_vehicle_palettes(*vehicle);
             h.free_building_palettes(*building);
             h.free_building_weapon_palette(*building);
             h.free_corpse_palette(corpse);
             h.free_battle_flag_palette(3);
             // A null object is allowed here and must be recorded as nil rather than followed.
             h.recolor_object(nullptr);
             h.recolor_vehicle_palettes(*vehicle);
             h.recolor_building_palettes(*building);
             h.recolor_class_type6(*human);
             h.recolor_by_master_side(*human);
             // The fake hands out a filled handle, where the neutral default gives an empty one.
             // The leading space is part of the name and has to survive into the record.
             const RegisteredPic pic = h.CreateRegPic(" mrtvola");
             EXPECT_TRUE(pic);
             h.ReleaseObjectPics(*human);
             h.ReleaseFlagPics(flag);
             h.ReleaseCorpsePics(corpse);
             h.ReleaseEnvironmentPics(element);
             h.RemoveAllSpots();
             const SmokeHandle smoke = h.InitSmokeEmitter(0, 12);
             EXPECT_TRUE(smoke);
             h.AddLinkLine(*vehicle, *building);
             h.RemoveLinkLine(*vehicle, *building);
             h.MarkHexGroundDirty(11, 13);
             h.MarkHexFogDirty(2, 3);
             h.RememberFogBuilding(*building);
             h.RememberFogBuildingAt(*building);
             h.RememberFogCrate(*human);
             h.RememberFogCrateAt(*human);
             h.ForgetFogObjectsAt(4, 4);
             h.ForgetFogObjectsUnder(nullptr);
             h.RefreshSpotsAt(5, 5);
             h.ClearFogObjects();
             // No fog objects were set on the fake in this test, so there is no crate to find, yet
             // the question itself is still recorded.
             EXPECT_EQ(h.FogCrateAt(1, 1), std::nullopt);
         },
         {"priprav_paletu_pro_cloveka(#12)",
          "priprav_paletu_pro_vozidlo(#20)",
          "priprav_paletu_pro_budovu(#31)",
          "priprav_paletu_pro_zbran_auta(#20)",
          "priprav_paletu_pro_zbran_budovy(#31)",
          "priprav_paletu_pro_mrtvolu(corpse(9, 10))",
          "prepare_battle_flag_palette(flag(6))",
          "free_human_palettes(#12)",
          "free_vehicle_palettes(#20)",
          "free_building_palettes(#31)",
          "free_building_weapon_palette(#31)",
          "free_corpse_palette(corpse(9, 10))",
          "free_battle_flag_palette(3)",
          "recolor_object(nil)",
          "recolor_vehicle_palettes(#20)",
          "recolor_building_palettes(#31)",
          "recolor_class_type6(#12)",
          "recolor_by_master_side(#12)",
          "CreateRegPic(\" mrtvola\")",
          "ReleaseObjectPics(#12)",
          "ReleaseFlagPics(flag(6))",
          "ReleaseCorpsePics(corpse(9, 10))",
          "ReleaseEnvironmentPics(element(4))",
          "RemoveAllSpots()",
          "InitSmokeEmitter(0, 12)",
          "AddLinkLine(#20, #31)",
          "RemoveLinkLine(#20, #31)",
          "MarkHexGroundDirty(11, 13)",
          "MarkHexFogDirty(2, 3)",
          "RememberFogBuilding(#31)",
          "RememberFogBuildingAt(#31)",
          "RememberFogCrate(#12)",
          "RememberFogCrateAt(#12)",
          "ForgetFogObjectsAt(4, 4)",
          "ForgetFogObjectsUnder(nil)",
          "RefreshSpotsAt(5, 5)",
          "ClearFogObjects()",
          "FogCrateAt(1, 1)"}},
        {HookGroup::Interface,
         [&] {
             h.SetObjectSelected(human, true);
             h.SetContainerSelected(vehicle, true);
             h.SetOccupantSelected(human, false);
             h.ClearSelection();
             h.PropagateSelection(building, true, false);
             h.PickLeaderOfSelection();
             h.RemovalHook(*vehicle);
             h.ClearMarkedObjectList();
             h.InfoPanelLeaveMode();
             // The answer is the queryAnswer set at the top of the test, not something worked out
             // from the buttons.
             EXPECT_EQ(h.ShowQuery(u"Surrender?", buttons, true), 2);
         },
         {"SetObjectSelected(#12, true)", "SetContainerSelected(#20, true)", "SetOccupantSelected(#12, false)",
          "ClearSelection()", "PropagateSelection(#31, true, false)", "PickLeaderOfSelection()", "RemovalHook(#20)",
          "ClearMarkedObjectList()", "InfoPanelLeaveMode()", "ShowQuery(\"Surrender?\", \"Yes|No\", true)"}},
        {HookGroup::Tasks, [&] { h.McOnVehicleCaptured(*human, *vehicle); }, {"McOnVehicleCaptured(#12, #20)"}},
        {HookGroup::Simulation,
         [&] {
             h.BeginStepActivity(*human);
             h.PostCommand("000042>+0002 0005 0001 ");
             EXPECT_EQ(h.PathSearchDebugValue(5, 3, 4), 77);
             std::vector<int32_t> countdowns;
             // The view is read inside the visitor and only its countdown is kept, so nothing
             // refers to the view after the call.
             h.ForEachDelayedEffect(21, [&](const DelayedEffectView& e) { countdowns.push_back(e.countdown); });
             EXPECT_EQ(countdowns, (std::vector<int32_t>{30, 8}));
         },
         {"BeginStepActivity(#12)", "PostCommand(\"000042>+0002 0005 0001 \")", "PathSearchDebugValue(5, 3, 4)",
          "ForEachDelayedEffect(21)"}},
        {HookGroup::Portraits,
         [&] {
             // The inner call has to finish before its result can be passed on, so GetFaceType
             // stands before CreatePortret in the record. The female face type is recorded as 2,
             // and the new portrait is named "p1" in the later strings.
             const PortraitHandle face = p.CreatePortret(p.GetFaceType("female"));
             p.SetNation(face, 2);
             p.PickRandomComponents(face);
             p.SetComponentByName(face, 10, "noble1");
             p.SetParam(face, 0, 85, 1);
             p.PickClothing(face, "sol");
             // The colour is recorded in decimal: 0xFF0000 is 255 * 65536 = 16711680.
             p.SetTeamColor(face, 0xFF0000);
             p.PickRandomColors(face);
             p.AcquirePictures(face);
             p.SetShaded(face, true);
             p.GenerujPortret(face);
             p.AcquireAnimPictures(face);
             p.GenerateVariants(face);
             p.ReleaseSlotPictures(face, 1);
             p.AcquireSlotPictures(face, 1);
             p.ReleaseSlotAnimPictures(face, 14);
             p.AcquireSlotAnimPictures(face, 14);
             // The test sets none of the next four answers, so they are the ones the fake starts
             // with.
             EXPECT_EQ(p.SkinColor(face, 50), 0x112233);
             EXPECT_EQ(p.HairColor(face, 35), 0x445566);
             EXPECT_EQ(p.MakeHeadCode(face), "312345678");
             EXPECT_EQ(p.Voice(face), 0);
             // The clone is recorded under the portrait it was made from, "p1", while the copy
             // gets the next name. The call after it therefore shows "p2", which proves that the
             // two handles are told apart.
             const PortraitHandle copy = p.ClonePortret(face);
             p.SetShaded(copy, false);
         },
         {"GetFaceType(\"female\")",
          "CreatePortret(2)",
          "SetNation(\"p1\", 2)",
          "PickRandomComponents(\"p1\")",
          "SetComponentByName(\"p1\", 10, \"noble1\")",
          "SetParam(\"p1\", 0, 85, 1)",
          "PickClothing(\"p1\", \"sol\")",
          "SetTeamColor(\"p1\", 16711680)",
          "PickRandomColors(\"p1\")",
          "AcquirePictures(\"p1\")",
          "SetShaded(\"p1\", true)",
          "GenerujPortret(\"p1\")",
          "AcquireAnimPictures(\"p1\")",
          "GenerateVariants(\"p1\")",
          "ReleaseSlotPictures(\"p1\", 1)",
          "AcquireSlotPictures(\"p1\", 1)",
          "ReleaseSlotAnimPictures(\"p1\", 14)",
          "AcquireSlotAnimPictures(\"p1\", 14)",
          "SkinColor(\"p1\", 50)",
          "HairColor(\"p1\", 35)",
          "MakeHeadCode(\"p1\")",
          "Voice(\"p1\")",
          "ClonePortret(\"p1\")",
          "SetShaded(\"p2\", false)"}},
    };
    // The lambdas capture the test's locals by reference, so they have to run while h, p and the
    // button list are still alive. The expectations inside them are checked during this loop.
    for (const Group& g : groups) g.calls();
    size_t total = 0;
    for (const Group& g : groups) {
        // The first expected string names the group in a failure message. It needs a list that
        // isn't empty, so a new group must expect at least one call.
        SCOPED_TRACE(g.expected.front());
        EXPECT_EQ(fake.Calls(g.group), g.expected);
        total += g.expected.size();
    }
    // Calls without a group gives back the whole record. The eight lists hold 2 + 9 + 3 + 38 + 10
    // + 1 + 4 + 24 = 91 strings, so one more call anywhere, even in a group the table lacks,
    // breaks the equality.
    EXPECT_EQ(fake.Calls().size(), total) << "a call recorded in no group";
}

// The fake's selection does what the default does, and its marked list empties; its galleries hand out copies of
// the portraits they hold only.
TEST_F(WorldHooksTest, TheFakeAnswersFromWhatTheTestSets) {
    RecordingWorldHooks& fake = RecordHooks();
    CurrentWorldHooks().SetObjectSelected(human, true);
    CurrentWorldHooks().SetContainerSelected(vehicle, true);
    // The fake doesn't merely record selection calls: the flags on the records really change, so
    // code under test that reads them back behaves as it would with the defaults.
    EXPECT_TRUE(human->selected && vehicle->selected);
    CurrentWorldHooks().ClearSelection();
    EXPECT_FALSE(human->selected || vehicle->selected);

    // The flag stands in for a list with something in it; clearing through the hook must turn the
    // answer round again.
    fake.markedObjects = true;
    EXPECT_FALSE(CurrentWorldHooks().MarkedObjectListEmpty());
    CurrentWorldHooks().ClearMarkedObjectList();
    EXPECT_TRUE(CurrentWorldHooks().MarkedObjectListEmpty());

    // The building covers (2, 2) and (3, 2), and the crate lies at (5, 6). The crate lookup must
    // go by kind as well as by place: it answers 1 for (5, 6), the crate's position in this list
    // counted from zero, and nothing for the building's own hex.
    fake.fogObjects = {{FogObjectKind::Building, 2, 2, {{2, 2}, {3, 2}}, 4, 9}, {FogObjectKind::Crate, 5, 6, {}, 0, 0}};
    EXPECT_EQ(CurrentWorldHooks().FogObjectList().size(), 2u);
    EXPECT_EQ(CurrentWorldHooks().FogCrateAt(5, 6), 1);
    EXPECT_EQ(CurrentWorldHooks().FogCrateAt(2, 2), std::nullopt) << "a building is no crate";

    // The size is keyed by the gallery's name, the second argument of CreateGallery, not by its
    // path. The gallery "none" has no entry and so holds no portraits.
    fake.gallerySizes["heroes"] = 2;
    Portraits& p = CurrentPortraits();
    const GalleryHandle heroes = p.CreateGallery("Gallery\\heroes.xgl", "heroes");
    const GalleryHandle empty = p.CreateGallery("Gallery\\none.xgl", "none");
    p.LoadGallery(heroes);
    // Portraits in a gallery are counted from 1: with a size of 2, numbers 1 and 2 give a copy,
    // while 0 and 3 give an empty handle.
    EXPECT_FALSE(p.CopyPortret(heroes, 0));
    EXPECT_TRUE(p.CopyPortret(heroes, 1));
    EXPECT_TRUE(p.CopyPortret(heroes, 2));
    EXPECT_FALSE(p.CopyPortret(heroes, 3));
    EXPECT_FALSE(p.CopyPortret(empty, 1));
    // Refused copies are recorded like granted ones, and the second gallery appears as "g2"
    // although it is empty.
    EXPECT_EQ(fake.Calls(HookGroup::Portraits),
              (std::vector<std::string>{"CreateGallery(\"Gallery\\heroes.xgl\", \"heroes\")",
                                        "CreateGallery(\"Gallery\\none.xgl\", \"none\")", "LoadGallery(\"g1\")",
                                        "CopyPortret(\"g1\", 0)", "CopyPortret(\"g1\", 1)", "CopyPortret(\"g1\", 2)",
                                        "CopyPortret(\"g1\", 3)", "CopyPortret(\"g2\", 1)"}));
}

// What the neutral defaults answer; checked after the guard and after the world reset took a fake out.
void ExpectDefaults(tclovek* human) {
    // Asks for the current hooks afresh on each run, so the checks apply to whatever is installed
    // at that moment and would fail if a fake were still in place.
    WorldHooks& h = CurrentWorldHooks();
    EXPECT_FALSE(h.CreateRegPic("x"));
    EXPECT_FALSE(h.InitSmokeEmitter(1, 12));
    EXPECT_TRUE(h.FogObjectList().empty());
    EXPECT_EQ(h.FogCrateAt(1, 1), std::nullopt);
    EXPECT_TRUE(h.MarkedObjectListEmpty());
    const std::vector<std::u16string> buttons{u"A", u"B"};
    EXPECT_EQ(h.ShowQuery(u"?", buttons, false), 0);
    EXPECT_EQ(h.PathSearchDebugValue(5, 1, 1), 0);
    // Counts the visits, because the call returns nothing: the visitor must not run even once.
    int visits = 0;
    h.ForEachDelayedEffect(21, [&](const DelayedEffectView&) { ++visits; });
    EXPECT_EQ(visits, 0);
    // Selection is the one thing here the defaults really carry out. Each step undoes the one
    // before, so the human ends unselected and the helper can run on it again.
    h.SetObjectSelected(human, true);
    EXPECT_TRUE(human->selected);
    h.SetOccupantSelected(human, false);
    EXPECT_FALSE(human->selected);
    h.SetContainerSelected(human, true);
    h.ClearSelection();
    EXPECT_FALSE(human->selected);
    h.SetObjectSelected(nullptr, true);  // nothing for nil

    Portraits& p = CurrentPortraits();
    // The default makes no portrait, so face is an empty handle, and each call below that takes it
    // must still give its fixed answer.
    const PortraitHandle face = p.CreatePortret(FaceType::Male);
    EXPECT_FALSE(face);
    EXPECT_FALSE(p.ClonePortret(face));
    EXPECT_EQ(p.SkinColor(face, 50), DefaultSkinColor);
    EXPECT_EQ(p.HairColor(face, 35), DefaultHairColor);
    EXPECT_EQ(p.MakeHeadCode(face), DefaultHeadCode);
    EXPECT_EQ(p.Voice(face), 0);
    const GalleryHandle gallery = p.CreateGallery("Gallery\\a.xgl", "a");
    EXPECT_FALSE(gallery);
    EXPECT_FALSE(p.CopyPortret(gallery, 1));
    // Drawing leaves the target as it was; a face type loads nothing and is plain.
    uint32_t target[4] = {1, 2, 3, 4};
    p.DrawTo(face, target, 2, 2, 8);
    EXPECT_EQ(std::vector<uint32_t>(target, target + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_NE(p.LoadFaceType("female"), nullptr);
}

// The defaults are checked three times: before a fake is installed, after the guards have gone and
// after a world reset. Comparing addresses as well shows that the very same default objects come
// back, not merely ones that answer alike.
TEST_F(WorldHooksTest, TheGuardAndTheWorldResetRestoreEveryDefault) {
    WorldHooks& defaultHooks = CurrentWorldHooks();
    Portraits& defaultPortraits = CurrentPortraits();
    ExpectDefaults(human);
    {
        // Declared before the guards, so it is destroyed after them. The defaults are back in
        // place before the fake goes, and the hooks never point at a dead object.
        RecordingWorldHooks fake;
        fake.queryAnswer = 1;
        fake.markedObjects = true;
        fake.voice = 3;
        // The fake is both a WorldHooks and a Portraits. The cast picks the base that this setter
        // takes, and the two base pointers need not be equal.
        const platform::ScopedDevice hooks(CurrentWorldHooks, SetWorldHooks, static_cast<WorldHooks*>(&fake));
        const platform::ScopedDevice portraits(CurrentPortraits, SetPortraits, static_cast<Portraits*>(&fake));
        EXPECT_EQ(&CurrentWorldHooks(), static_cast<WorldHooks*>(&fake));
        EXPECT_EQ(&CurrentPortraits(), static_cast<Portraits*>(&fake));
        // Answers no default would give, 1 here and 3 for the voice, show that the calls really
        // reach the fake.
        EXPECT_EQ(CurrentWorldHooks().ShowQuery(u"?", {}, false), 1);
        EXPECT_EQ(CurrentPortraits().Voice({}), 3);
    }
    EXPECT_EQ(&CurrentWorldHooks(), &defaultHooks);
    EXPECT_EQ(&CurrentPortraits(), &defaultPortraits);
    ExpectDefaults(human);

    RecordingWorldHooks fake;
    // Installed with the plain setters, so no guard will undo it; the world reset alone has to
    // take it out before the local fake ends.
    SetWorldHooks(&fake);
    SetPortraits(&fake);
    ResetWorldState();
    EXPECT_EQ(&CurrentWorldHooks(), &defaultHooks);
    EXPECT_EQ(&CurrentPortraits(), &defaultPortraits);
    // The reset emptied the object table and the old pointer with it, so the human is put into
    // slot 12 again.
    human = Put<tclovek>(12, 2, 3, 4);
    ExpectDefaults(human);
    // Neither the reset nor the default checks after it may have reached the fake.
    EXPECT_TRUE(fake.Calls().empty());
}

// Only the three exact names are known. The match minds upper and lower case, so "Male" is refused
// just like "robot".
TEST_F(WorldHooksTest, FaceTypesByNameAndTheErrorForAnyOther) {
    Portraits& p = CurrentPortraits();
    EXPECT_EQ(p.GetFaceType("male"), FaceType::Male);
    EXPECT_EQ(p.GetFaceType("female"), FaceType::Female);
    EXPECT_EQ(p.GetFaceType("ape"), FaceType::Ape);
    for (const char* name : {"Male", "robot", ""}) {
        try {
            p.GetFaceType(name);
            // Reached only when nothing was thrown. An error of another type isn't caught below
            // and fails the test by itself.
            ADD_FAILURE() << "no error for \"" << name << "\"";
        } catch (const PortraitError& e) {
            // The name is appended unchanged, so for the empty name the message ends with the
            // space after "facetype".
            EXPECT_EQ(std::string(e.what()), std::string("XichtPortret: Unavailable facetype ") + name);
        }
    }
}

// Tests both sides of the limits: five integers pass, none and six raise the assertion. The record
// must hold the first call alone, so a refused event never gets as far as the hooks.
TEST_F(WorldHooksTest, AScriptEventTakesOneToFiveIntegers) {
    RecordingWorldHooks& fake = RecordHooks();
    RaiseScriptEvent(61, {1, 2, 3, 4, 5});
    EXPECT_THROW(RaiseScriptEvent(61, {}), platform::AssertionError);
    EXPECT_THROW(RaiseScriptEvent(61, {1, 2, 3, 4, 5, 6}), platform::AssertionError);
    EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"RaiseScriptEvent(61, 1, 2, 3, 4, 5)"}));
}

}  // namespace
}  // namespace world
