// The gallery cache and the portrait set-up steps, seen through the calls they make on the recording portraits.
#include "world/face_galleries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/log_channels.h"
#include "core/obj_log.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/world_state.h"
#include "world/object_predicates.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using fixtures::HookGroup;

// These tests look up galleries, build portraits and change faces and backgrounds, then compare
// the calls that reached the recording portraits, in order and with their arguments. RecordHooks()
// supplies the recorder. A test that never asks for it runs with no portraits at all, which is a
// case of its own. Handles show up in the expected calls as "g1", "g2" or "p1", numbered in the
// order the recorder gave them out. Log output goes through a writer that SetUp installs and is
// collected in this list.
std::vector<std::pair<int, std::string>> gGalleryLogLines;

// A test starts without portraits and gets them only by calling RecordHooks() itself, so the call
// decides which situation is tested.
class FaceGalleriesTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        gGalleryLogLines.clear();
        // The lambda captures nothing and reaches the list because the list stands at namespace
        // scope. The writer is global, so it stays in force until TearDown takes it out.
        core::SetDevLogWriter(
            [](int channel, const std::string& text) { gGalleryLogLines.emplace_back(channel, text); });
    }
    void TearDown() override {
        core::SetDevLogWriter(nullptr);
        PredicateTest::TearDown();
    }
    // Calling RecordHooks() again gives the recorder already in use with its calls kept, so this
    // sees what the test has done since the last ClearCalls().
    std::vector<std::string> PortraitCalls() { return RecordHooks().Calls(HookGroup::Portraits); }
};

TEST_F(FaceGalleriesTest, AGalleryIsReadOnce) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    const GalleryHandle* first = GetGallery("heroes");
    const GalleryHandle* second = GetGallery("heroes");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    GetGallery("Heroes");  // names are compared exactly
    // Three lookups leave two pairs of calls: the second "heroes" comes from the cache, while
    // "Heroes" is a different key and makes gallery "g2" from its own file name.
    EXPECT_EQ(hooks.Calls(HookGroup::Portraits),
              (std::vector<std::string>{"CreateGallery(\"Gallery\\heroes.xgl\", \"heroes\")", "LoadGallery(\"g1\")",
                                        "CreateGallery(\"Gallery\\Heroes.xgl\", \"Heroes\")", "LoadGallery(\"g2\")"}));
    EXPECT_EQ(GalleryCache.size(), 2u);
}

// Gallery names come from maps and saved games: one that leaves the gallery folder or names a drive is refused.
TEST_F(FaceGalleriesTest, UnsafeGalleryNamesAreRefused) {
    RecordHooks();
    // The names cover climbing out with backslashes, climbing out with slashes after a harmless
    // first folder, and a colon both with and without a backslash behind it.
    for (const char* name : {"..\\..\\secret", "a/../../x", "..\\x", "C:\\faces", "x:y"}) {
        SCOPED_TRACE(name);
        gGalleryLogLines.clear();
        EXPECT_EQ(GetGallery(name), nullptr);
        // The refusal comes before the portraits are asked for anything, so no gallery object is
        // created for a bad name.
        EXPECT_TRUE(PortraitCalls().empty());
        EXPECT_EQ(gGalleryLogLines, (std::vector<std::pair<int, std::string>>{
                                        {core::LogGrError, "Gallery name refused: " + std::string(name)}}));
    }
    // A refused name leaves no null entry behind in the cache.
    EXPECT_TRUE(GalleryCache.empty());
    // A folder below the galleries is theirs.
    EXPECT_NE(GetGallery("campaign\\heroes"), nullptr);
}

TEST_F(FaceGalleriesTest, WithoutPortraitsThereIsNoGallery) {
    EXPECT_EQ(GetGallery("heroes"), nullptr);
    // The failed lookup is not remembered either. An entry here would answer later lookups of the
    // same name.
    EXPECT_TRUE(GalleryCache.empty());
    // Both ways of making a portrait give an empty handle without portraits; they do not throw.
    EXPECT_FALSE(NewGalleryPortrait("heroes", 1, 1, 1, 0xFF, false, 1));
    EXPECT_FALSE(NewRandomPortrait(1, 1, 1, 0xFF, false, 1));
}

TEST_F(FaceGalleriesTest, GalleryPortraits) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    // Two faces make 1 and 2 the valid numbers, since portraits in a gallery are counted from 1.
    hooks.gallerySizes["heroes"] = 2;
    const PortraitHandle face = NewGalleryPortrait("heroes", 2, 3, HumanClass::Mechanic, 0x123456, true, 5);
    EXPECT_TRUE(face);
    // The colour is recorded in decimal: 0x123456 is 1193046. Background code 5 gives "pokus2-3",
    // and the true flag adds the ending "br".
    EXPECT_EQ(PortraitCalls(), (std::vector<std::string>{
                                   "CreateGallery(\"Gallery\\heroes.xgl\", \"heroes\")",
                                   "LoadGallery(\"g1\")",
                                   "CopyPortret(\"g1\", 2)",
                                   "SetTeamColor(\"p1\", 1193046)",
                                   "SetNation(\"p1\", 3)",
                                   "PickClothing(\"p1\", \"mec\")",
                                   "SetComponentByName(\"p1\", 1, \"pokus2-3br\")",
                               }));
    // A number outside the gallery gives no portrait, and nothing more is asked.
    hooks.ClearCalls();
    // 0 and 3 lie just outside the two faces. The gallery is cached by now, so only CopyPortret is
    // recorded, and its empty result stops the colour, nation and clothing steps.
    for (int32_t index : {0, 3}) EXPECT_FALSE(NewGalleryPortrait("heroes", index, 3, 1, 0, false, 5));
    EXPECT_EQ(PortraitCalls(), (std::vector<std::string>{"CopyPortret(\"g1\", 0)", "CopyPortret(\"g1\", 3)"}));
}

TEST_F(FaceGalleriesTest, RandomPortraits) {
    struct Case {
        const char* name;
        int32_t gender;
        int32_t humanClass;
        int32_t backgroundCode;
        bool special;
        std::vector<std::string> calls;
    };
    // The order of calls matters: the named background comes after PickRandomComponents, and the
    // named parts of the desert warrior and the tiger come after all the random picks. Code 0
    // makes no background call, and an apeman or a tiger uses the face type "ape" although the
    // gender is 1.
    const Case cases[] = {
        {"a soldier of the American look",
         2,
         HumanClass::Soldier,
         7,
         true,
         {"GetFaceType(\"female\")", "CreatePortret(2)", "SetNation(\"p1\", 2)", "PickRandomComponents(\"p1\")",
          "SetComponentByName(\"p1\", 1, \"us-pozadibr\")", "SetTeamColor(\"p1\", 255)",
          "PickClothing(\"p1\", \"sol\")", "PickRandomColors(\"p1\")"}},
        {"a desert warrior without a look",
         1,
         HumanClass::DesertWarrior,
         0,
         false,
         {"GetFaceType(\"male\")", "CreatePortret(1)", "SetNation(\"p1\", 2)", "PickRandomComponents(\"p1\")",
          "SetTeamColor(\"p1\", 255)", "PickClothing(\"p1\", \"nob\")", "PickRandomColors(\"p1\")",
          "SetComponentByName(\"p1\", 10, \"noble1\")", "SetParam(\"p1\", 0, 85, 1)", "SetParam(\"p1\", 255, 85, 4)"}},
        {"an apeman",
         1,
         HumanClass::Apeman,
         3,
         false,
         {"GetFaceType(\"ape\")", "CreatePortret(3)", "SetNation(\"p1\", 2)", "PickRandomComponents(\"p1\")",
          "SetComponentByName(\"p1\", 1, \"pokus2-3\")", "SetTeamColor(\"p1\", 255)", "PickClothing(\"p1\", \"zad\")",
          "PickRandomColors(\"p1\")"}},
        {"a tiger",
         1,
         HumanClass::Tiger,
         4,
         false,
         {"GetFaceType(\"ape\")", "CreatePortret(3)", "SetNation(\"p1\", 2)", "PickRandomComponents(\"p1\")",
          "SetComponentByName(\"p1\", 1, \"us-pozadi\")", "SetTeamColor(\"p1\", 255)", "PickClothing(\"p1\", \"\")",
          "PickRandomColors(\"p1\")", "SetComponentByName(\"p1\", 14, \"tygr-us\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::RecordingWorldHooks portraits;  // fresh, so that the face is "p1"
        // The guard is declared after the recorder and so is destroyed first, which puts the
        // previous portraits back while this recorder still exists.
        const platform::ScopedDevice<Portraits> guard(CurrentPortraits, SetPortraits, &portraits);
        const PortraitHandle face = NewRandomPortrait(c.gender, 2, c.humanClass, 0xFF, c.special, c.backgroundCode);
        EXPECT_TRUE(face);
        EXPECT_EQ(portraits.Calls(HookGroup::Portraits), c.calls);
    }
    // The guards have put back the state without portraits, where NewRandomPortrait would return
    // an empty handle. The recorder is needed for the error to arise.
    RecordHooks();
    // A gender that names no face type is the portraits' error.
    EXPECT_THROW(NewRandomPortrait(0, 1, HumanClass::Soldier, 0, false, 1), PortraitError);
}

TEST_F(FaceGalleriesTest, AnimalFacesAndBackgrounds) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    const PortraitHandle face = hooks.CreatePortret(3);
    // Each entry pairs a class and a look code with the component expected in slot 14. Codes 1 and
    // 4 end in "us", 2 and 8 in "ru", 3 and 9 in "ar", and 0 adds no ending. Classes without an
    // animal face still cause the call, with an empty component name.
    const std::pair<std::pair<int32_t, int32_t>, const char*> animals[] = {
        {{HumanClass::Tiger, 4}, "tygr-us"},
        {{HumanClass::Baggie, 2}, "vakm-ru"},
        {{19, 3}, "ryba-ar"},
        {{20, 0}, "ryba-"},
        {{21, 9}, "kun-ar"},
        {{18, 8}, "phor-ru"},
        {{HumanClass::Soldier, 1}, ""},
        {{HumanClass::Apeman, 1}, ""},
    };
    for (const auto& [what, component] : animals) {
        hooks.ClearCalls();
        SetAnimalFace(face, what.first, what.second, false);
        EXPECT_EQ(PortraitCalls(),
                  (std::vector<std::string>{"SetComponentByName(\"p1\", 14, \"" + std::string(component) + "\")"}))
            << what.first << " " << what.second;
    }
    // With refresh the slot's pictures are released before the change and acquired after it.
    hooks.ClearCalls();
    // Slot 14 holds the animal face and slot 1 the background, and each change refreshes its own
    // slot only.
    SetAnimalFace(face, HumanClass::Tiger, 1, true);
    SetPortraitBackground(face, false, 6, true);
    EXPECT_EQ(PortraitCalls(), (std::vector<std::string>{
                                   "ReleaseSlotPictures(\"p1\", 14)", "SetComponentByName(\"p1\", 14, \"tygr-us\")",
                                   "AcquireSlotPictures(\"p1\", 14)", "ReleaseSlotPictures(\"p1\", 1)",
                                   "SetComponentByName(\"p1\", 1, \"pokus2-3\")", "AcquireSlotPictures(\"p1\", 1)"}));
    // No look leaves the background as it is; a nil portrait is left alone.
    hooks.ClearCalls();
    // These codes name no look. Refresh is on, so the empty call list also shows that no pictures
    // are released or acquired for nothing.
    for (int32_t code : {0, 10, -1}) SetPortraitBackground(face, true, code, true);
    SetPortraitBackground(PortraitHandle(), true, 1, true);
    SetAnimalFace(PortraitHandle(), HumanClass::Tiger, 1, true);
    EXPECT_TRUE(PortraitCalls().empty());
}

}  // namespace
}  // namespace world
