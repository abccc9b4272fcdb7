// Element picture groups: the piece controls of a nine-slice composite at their places and sizes, the caption, the
// pictures shared through the surface cache, rebuilding, showing and moving a group, and groups whose parent is gone.
#include "shell/element_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/surf.h"
#include "engine/surf_cache.h"
#include "shell/dx_widgets.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/widget_look.h"

namespace shell {
namespace {

// Offsets from the origin: corners 4 and 3 wide, 5 and 2 high round middle pieces of 6 x 7.
std::string NineSlice() {
    // The two numbers after each name are the composite's origin, and pieces are given in the same
    // coordinates, so a piece's offset is the difference: "rb" at 110,212 less 100,200 is 10,12.
    // "single" has its origin at 0,0, which makes its one piece's 3,4 the offset itself.
    return fixtures::CompositeFileText({{"nine",
                                         100,
                                         200,
                                         {{"lt", 100, 200, "Left top"},
                                          {"mt", 104, 200, "Middle top"},
                                          {"rt", 110, 200, "Right top"},
                                          {"lm", 100, 205, "Left middle"},
                                          {"mm", 104, 205, "Middle middle"},
                                          {"rm", 110, 205, "Right middle"},
                                          {"lb", 100, 212, "Left bottom"},
                                          {"mb", 104, 212, "Middle bottom"},
                                          {"rb", 110, 212, "Right bottom"}}},
                                        {"single", 0, 0, {{"lt", 3, 4, ""}}}});
}

// Names here must match the piece names of the composite, since the composite text carries places
// but no sizes. The sizes fit the offsets without gaps: "lt" is 4 wide and "mt" starts at 4, "mt"
// is 6 wide and "rt" starts at 10.
std::string NineSliceSizes() {
    return fixtures::SizesFileText({{"lt", 4, 5},
                                    {"mt", 6, 5},
                                    {"rt", 3, 5},
                                    {"lm", 4, 7},
                                    {"mm", 6, 7},
                                    {"rm", 3, 7},
                                    {"lb", 4, 2},
                                    {"mb", 6, 2},
                                    {"rb", 3, 2}});
}

// Adds nothing to its base, so its children list holds just what BuildElementPictures put there
// and can be compared whole.
class PiecesParent : public TDXControl {};

// "Left top" and "Middle top" have pictures in the pack, the other pieces none.
class ElementPicturesTest : public ::testing::Test {
protected:
    // The pack has to hold both text files before LoadImageSizes and LoadUIComponents run, as
    // those turn them into the sizes and composites that BuildElementPictures uses. The interface
    // index is a global, so its value is kept first and put back by TearDown.
    void SetUp() override {
        savedIndex = engine::InterfaceIndex;
        WidgetState = {};
        engine::StartSurfaceUnit();
        pack.Put("Interface\\UICompAmer.txt", NineSlice());
        pack.Put("Interface\\Amer\\edit\\sizes.txt", NineSliceSizes());
        pack.Put("Interface\\Amer\\edit\\lt.tga", "picture");
        pack.Put("Interface\\Amer\\edit\\mt.tga", "picture");
        LoadImageSizes();
        LoadUIComponents();
        parent.reset(TDXControl::Create<PiecesParent>(nullptr, 0, 0, 300, 300, "Parent"));
        element.kind = "FrameFlow";
        element.pictureName = "nine";
        element.nx = 3;
        element.ny = 2;
        // A position away from 0,0 shows whether a build adds it: with the offset flag set "mt"
        // lies at 50 + 4 = 54, without it at 4.
        element.x = 50;
        element.y = 60;
    }
    // The parent goes first, because destroying it destroys the pieces, and these hand their
    // pictures back to the cache. The surfaces are freed only after that, when no piece holds one
    // any more. The registry outlives a single test, so groups left in it would be found by the
    // next one.
    void TearDown() override {
        parent.reset();
        ElementPictureRegistry.clear();
        ResetUITemplates();
        engine::FreeGlobalSurfaces();
        WidgetState = {};
        engine::InterfaceIndex = savedIndex;
    }

    // Each child of the parent: its name, place, size and whether it tiles.
    std::vector<std::string> Children() const {
        // One line per child in the order of the children list, so a comparison also checks the
        // order in which the pieces were made. The " tiled" suffix can only appear on a TDXImage2;
        // a caption fails the cast and is listed without it.
        std::vector<std::string> out;
        for (TDXControl* child : parent->children) {
            std::string line = child->name + " " + std::to_string(child->left) + "," + std::to_string(child->top) +
                               " " + std::to_string(child->width) + "x" + std::to_string(child->height);
            if (auto* piece = dynamic_cast<TDXImage2*>(child); piece && piece->tile) line += " tiled";
            out.push_back(line);
        }
        return out;
    }

    // Reads the group from the registry rather than from the parent, so that comparing the two
    // shows they agree. A key that isn't registered makes at() throw and the test fail. Controls
    // that are absent or already destroyed give null and are left out.
    std::vector<TDXControl*> GroupControls(const std::string& key) const {
        std::vector<TDXControl*> out;
        for (const TImg& img : ElementPictureRegistry.at(key)) {
            if (img.piece.Get()) out.push_back(img.piece.Get());
            if (img.caption.Get()) out.push_back(img.caption.Get());
        }
        return out;
    }

    fixtures::MemoryPack pack;
    ControlPtr<PiecesParent> parent;
    OElement element;
    int32_t savedIndex = 0;
};

TEST_F(ElementPicturesTest, PiecesLieAtTheirPlacesWithTheirSizes) {
    struct Case {
        const char* name;
        int32_t ny;
        bool piecePositions, offset;
        std::vector<std::string> children;
    };
    // With nx 3 the middle column is one control of 3 * 6 = 18, tiled, not three controls, and the
    // right column moves by the two extra steps: 10 + 2 * 6 = 22. With ny 2 the middle row is 2 *
    // 7 = 14 high and the bottom row starts at 12 + 7 = 19. Corners keep their own size and don't
    // tile.
    const Case cases[] = {
        {"nine-slice, nx 3, ny 2",
         2,
         true,
         false,
         {"Img(lt) 0,0 4x5", "Img(mt) 4,0 18x5 tiled", "Img(rt) 22,0 3x5", "Img(lm) 0,5 4x14 tiled",
          "Img(mm) 4,5 18x14 tiled", "Img(rm) 22,5 3x14 tiled", "Img(lb) 0,19 4x2", "Img(mb) 4,19 18x2 tiled",
          "Img(rb) 22,19 3x2"}},
        {"moved by the element's position",
         2,
         true,
         true,
         {"Img(lt) 50,60 4x5", "Img(mt) 54,60 18x5 tiled", "Img(rt) 72,60 3x5", "Img(lm) 50,65 4x14 tiled",
          "Img(mm) 54,65 18x14 tiled", "Img(rm) 72,65 3x14 tiled", "Img(lb) 50,79 4x2", "Img(mb) 54,79 18x2 tiled",
          "Img(rb) 72,79 3x2"}},
        // Right pieces two steps right, bottom pieces not moved down.
        {"ny 1",
         1,
         true,
         false,
         {"Img(lt) 0,0 4x5", "Img(mt) 4,0 18x5 tiled", "Img(rt) 22,0 3x5", "Img(lm) 0,5 4x7 tiled",
          "Img(mm) 4,5 18x7 tiled", "Img(rm) 22,5 3x7 tiled", "Img(lb) 0,12 4x2", "Img(mb) 4,12 18x2 tiled",
          "Img(rb) 22,12 3x2"}},
        // Every piece named after the kind: each tiles over its own size at its own offset.
        {"without piece names",
         2,
         false,
         false,
         {"Img(lt) 0,0 4x5 tiled", "Img(mt) 4,0 6x5 tiled", "Img(rt) 10,0 3x5 tiled", "Img(lm) 0,5 4x7 tiled",
          "Img(mm) 4,5 6x7 tiled", "Img(rm) 10,5 3x7 tiled", "Img(lb) 0,12 4x2 tiled", "Img(mb) 4,12 6x2 tiled",
          "Img(rb) 10,12 3x2 tiled"}},
    };
    for (const Case& c : cases) {
        element.ny = c.ny;
        // The same element and key serve every case, so each pass after the first replaces an
        // existing group. Build also writes the resulting size into the element, which is why
        // width and height are read from it afterwards.
        BuildElementPictures("Dlg", element, "k", c.piecePositions, parent.get(), c.offset, true);
        EXPECT_EQ(Children(), c.children) << c.name;
        // 4 + 3 * 6 + 3 = 25. The height is 5 + 2 * 7 + 2 = 21, or 5 + 7 + 2 = 14 for ny 1. The
        // case without piece names expects the full 25 x 21 too, although its pieces cover only 13
        // x 14.
        EXPECT_EQ(element.width, 25) << c.name;
        EXPECT_EQ(element.height, c.ny == 2 ? 21 : 14) << c.name;
        // Rebuilt under one key: nothing of the group before stays.
        EXPECT_EQ(parent->children, GroupControls("Dlg nine k")) << c.name;
    }
}

TEST_F(ElementPicturesTest, TheCaptionIsCentredOnTheElement) {
    element.colourName = "Button text";
    element.caption = "Hi";
    BuildElementPictures("Dlg", element, "", true, parent.get(), false, true);
    // Nine pieces and the caption, which is added last and so is found at the back of the list.
    ASSERT_EQ(parent->children.size(), 10u);
    auto* caption = dynamic_cast<TText*>(parent->children.back());
    ASSERT_NE(caption, nullptr);
    // Left and top hold the middle of the element, not its corner: 25 / 2 = 12 and 21 / 2 = 10,
    // rounded down. Width and height stay those of the whole element. The element's 50,60 plays no
    // part as the offset flag is false.
    EXPECT_EQ(caption->left, 12);
    EXPECT_EQ(caption->top, 10);
    EXPECT_EQ(caption->width, 25);
    EXPECT_EQ(caption->height, 21);
    EXPECT_TRUE(caption->centre);
    EXPECT_EQ(caption->text, u"Hi");
    EXPECT_EQ(caption->colorName, "Button text");
    // The key is dialog name, picture name and the caller's key joined by spaces, so an empty last
    // part still leaves the trailing space.
    EXPECT_EQ(GroupControls("Dlg nine "), parent->children);

    // No composite: the caption alone, with no text of its own.
    OElement bare;
    bare.pictureName = "missing";
    bare.colourName = "Button text";
    bare.width = 9;
    bare.height = 5;
    BuildElementPictures("Dlg", bare, "", true, parent.get(), false, true);
    // Looked up by key because the nine-slice group has another picture name, hence another key,
    // and still hangs on the same parent.
    const std::vector<TDXControl*> group = GroupControls("Dlg missing ");
    ASSERT_EQ(group.size(), 1u);
    auto* alone = dynamic_cast<TText*>(group[0]);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->text, u"");
    // With no composite to compute a size from, the element's own 9 x 5 is used: 9 / 2 = 4 and 5 /
    // 2 = 2.
    EXPECT_EQ(alone->left, 4);
    EXPECT_EQ(alone->top, 2);
}

TEST_F(ElementPicturesTest, PicturesComeFromThePackThroughTheSharedCache) {
    BuildElementPictures("Dlg", element, "a", true, parent.get(), false, true);
    BuildElementPictures("Dlg", element, "b", true, parent.get(), false, true);
    const TElementPictureGroup& a = ElementPictureRegistry.at("Dlg nine a");
    // Entries follow the order of the composite's pieces: 0 is "lt", which has a picture in the
    // pack, and 2 is "rt", which has none.
    TDXImage2* lt = a[0].piece.Get();
    TDXImage2* rt = a[2].piece.Get();
    ASSERT_TRUE(lt && rt);
    EXPECT_TRUE(lt->loaded);
    EXPECT_EQ(lt->picture->imageFileName, "|Interface\\Amer\\edit\\lt.tga");
    EXPECT_EQ(lt->picture->colorKey, ElementPieceColourKey);
    // Both groups hold the same surface object, not equal copies of it.
    EXPECT_EQ(lt->picture, ElementPictureRegistry.at("Dlg nine b")[0].piece.Get()->picture);
    // No picture in the pack: the blank surface, nothing loaded.
    EXPECT_FALSE(rt->loaded);
    EXPECT_EQ(rt->picture, engine::BlankSurf);
    EXPECT_TRUE(rt->clearBackground);

    engine::TSurfCache& cache = InterfaceSurfCache();
    ASSERT_NE(cache.Find("|Interface\\Amer\\edit\\lt.tga", ElementPieceColourKey), nullptr);
    // One user for each group's "lt" piece. The cache is searched by file name, leading bar
    // included, together with the colour key.
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\lt.tga", ElementPieceColourKey)->users, 2);
    // Another picture for a piece gives the first one back.
    lt->LoadImage("|Interface\\Amer\\edit\\mt.tga", ElementPieceColourKey);
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\lt.tga", ElementPieceColourKey)->users, 1);
    // The "mt" pieces of both groups plus the "lt" piece that has just switched to it; the old
    // picture keeps only group b's "lt".
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\mt.tga", ElementPieceColourKey)->users, 3);
    FreeElementPictures("Dlg nine a");
    // Group a held this picture twice, through its "mt" and its switched "lt", so freeing it takes
    // the count from 3 to 1.
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\mt.tga", ElementPieceColourKey)->users, 1);
    FreeElementPictures("Dlg nine b");
    // An entry leaves the cache when its last user does, so Find gives null instead of an entry
    // with 0 users.
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\lt.tga", ElementPieceColourKey), nullptr);
    EXPECT_EQ(cache.Find("|Interface\\Amer\\edit\\mt.tga", ElementPieceColourKey), nullptr);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(ElementPictureRegistry.count("Dlg nine a"), 0u);
}

TEST_F(ElementPicturesTest, ShowAndMoveActOnTheWholeGroup) {
    element.colourName = "Button text";
    BuildElementPictures("Dlg", element, "a", true, parent.get(), false, true);
    // Copied after the first build, so it shares the caption colour and the key "a"; only the
    // picture name keeps the two groups apart.
    OElement single = element;
    single.pictureName = "single";
    BuildElementPictures("Dlg", single, "a", true, parent.get(), false, true);
    const std::vector<TDXControl*> a = GroupControls("Dlg nine a");
    const std::vector<TDXControl*> other = GroupControls("Dlg single a");
    ASSERT_EQ(a.size(), 10u);
    ASSERT_EQ(other.size(), 2u);

    ShowElementPictures("Dlg nine a", false);
    // An unknown key must be a quiet no-op for both calls, and must not create or disturb a group.
    ShowElementPictures("unknown", false);
    MoveElementPictures("Dlg nine a", 7, 8);
    MoveElementPictures("unknown", 1, 1);
    for (TDXControl* control : a) {
        EXPECT_FALSE(control->visible) << control->name;
        // The move sets a position and isn't a shift: every piece and the caption end at 7,8
        // itself, with no piece offset added.
        EXPECT_EQ(control->left, 7) << control->name;
        EXPECT_EQ(control->top, 8) << control->name;
    }
    for (TDXControl* control : other) EXPECT_TRUE(control->visible) << control->name;
    EXPECT_EQ(other[0]->left, 3);
    EXPECT_EQ(other[0]->top, 4);
    ShowElementPictures("Dlg nine a", true);
    for (TDXControl* control : a) EXPECT_TRUE(control->visible) << control->name;
}

TEST_F(ElementPicturesTest, AGroupWhoseParentIsGoneTouchesNoFreedControl) {
    element.colourName = "Button text";
    BuildElementPictures("Dlg", element, "a", true, parent.get(), false, true);
    // Destroying the parent destroys its pieces and caption, but the registry entry stays. Its
    // references must turn null by themselves, since the show and move calls below still walk that
    // entry.
    parent.reset();
    for (const TImg& img : ElementPictureRegistry.at("Dlg nine a")) {
        EXPECT_EQ(img.piece.Get(), nullptr);
        EXPECT_EQ(img.caption.Get(), nullptr);
    }
    ShowElementPictures("Dlg nine a", true);
    MoveElementPictures("Dlg nine a", 1, 2);
    // The pictures went back to the cache with the pieces.
    EXPECT_EQ(InterfaceSurfCache().Find("|Interface\\Amer\\edit\\lt.tga", ElementPieceColourKey), nullptr);

    parent.reset(TDXControl::Create<PiecesParent>(nullptr, 0, 0, 300, 300, "Parent"));
    // Building under the same key first has to drop the stale entry with its null references. The
    // comparison below shows that the group then holds the ten new controls and nothing else.
    BuildElementPictures("Dlg", element, "a", true, parent.get(), false, true);
    EXPECT_EQ(parent->children.size(), 10u);
    EXPECT_EQ(GroupControls("Dlg nine a"), parent->children);
}

}  // namespace
}  // namespace shell
