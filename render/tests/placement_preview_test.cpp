// The building placement preview: the picture's colour, the dummy for a type without a picture, the laboratory's
// three buildings, the footprint and workshop marks, and the background the pass leaves behind.
#include "render/placement_preview.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "engine/color_profile.h"
#include "render/tests/overlay_fixture.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"

namespace render {
namespace {

using testing::OverlayScene;

// These numbers index DefBuildings.building. SetUp registers a picture file for the first four and
// leaves NoPicture without one.
constexpr int32_t Depot = 1, Workshop = 2, Lab = 3, LabBasic = 4, NoPicture = 5;

class PlacementPreviewTest : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(30, 30, 0, 0, 640, 400);
        // A full copy of the global rules, since SetUp overwrites the symbol and five building
        // types; TearDown puts it back.
        saved = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        // The symbol becomes part of the picture names, which is why the depot's is expected as
        // "BLD-depot".
        world::DefBuildings.symbol = "BLD";
        auto type = [](int32_t n, const char* ident, int32_t kind, std::vector<world::ShapeEntry> shape) {
            world::tdefbuilding& b = world::DefBuildings.building[size_t(n)];
            b.ident = ident;
            b.kind = kind;
            b.shape.entries = std::move(shape);
        };
        type(Depot, "depot", world::BuildingKind::Depot, {{0, 0}, {1, 0}, {0, 1}});
        type(Workshop, "workshop", world::BuildingKind::Workshop, {{0, 0}, {1, 0}, {0, 1}});
        type(Lab, "lab", world::BuildingKind::Lab, {{0, 0}, {1, 0}});
        type(LabBasic, "labbasic", world::BuildingKind::Lab, {{0, 0}});
        type(NoPicture, "nopicture", world::BuildingKind::Depot, {{0, 0}});
        for (int32_t n : {Depot, Workshop, Lab, LabBasic}) XSetFile(PlacementPictureName(n), 6);
        mark = &GeneralX("misc\\b-enter", 1);
        // Afterwards the palette holds two halves of 256 entries, red first and green from entry
        // 256. The helpers below read an item's colour from which half its palette pointer names.
        engine::MakeRedGreenPalettes(mark->palette.get());
        dummy = &GeneralX("misc\\b-dummy", 6);
    }
    void TearDown() override {
        world::DefBuildings = *saved;
        OverlayScene::TearDown();
    }
    // Clearing the register first leaves just the items of this one preview, which the tests then
    // read in place of pixels.
    static void Pass() {
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        DrawPlacementPreview();
    }
    // The global is set back to its defaults before the fields are filled, so laboratory parts,
    // extensions and flags of an earlier case do not leak into the next. The reference returned
    // lets a test add its own on top.
    static engine::TPlacementPreview& State(int32_t state, int32_t type, int32_t x, int32_t y, int32_t dir) {
        engine::TPlacementPreview& s = engine::PlacementPreview;
        s = engine::TPlacementPreview();
        s.state = state;
        s.type = type;
        s.x = x;
        s.y = y;
        s.direction = dir;
        return s;
    }
    // The hexes of the marks drawn, green or red.
    std::map<std::pair<int32_t, int32_t>, bool> Marks() const {
        std::map<std::pair<int32_t, int32_t>, bool> marks;
        for (const TRegBackItem* item : ItemsOf(mark->set.get())) {
            EXPECT_EQ(item->kind, BackPicX);
            const bool green = item->palette == mark->palette.get() + 256;
            EXPECT_TRUE(green || item->palette == mark->palette.get());
            // The map is keyed by hex, so a hex marked twice counts once with the later colour. A
            // mark that sits on no hex gets the key (-1, -1) and makes the comparison fail.
            marks[HexAt(item->x, item->y)] = green;
        }
        return marks;
    }
    static std::pair<int32_t, int32_t> HexAt(int32_t x, int32_t y) {
        // The inverse of HexInView is found by trying the scene's hexes. The first column moves
        // right by one every two rows: row 12 runs over columns 6 to 35, row 13 over 7 to 36.
        for (int32_t row = 0; row < 30; ++row)
            for (int32_t col = (row + 1) / 2; col < (row + 1) / 2 + 30; ++col)
                if (HexInView(col, row) == world::ScreenPos{x, y}) return {col, row};
        return {-1, -1};
    }
    // The building pictures drawn, in order: the set's name and whether green.
    std::vector<std::pair<std::string, bool>> Pictures() const {
        std::vector<std::pair<std::string, bool>> pictures;
        for (const TRegBackItem* item : OverlayRegister()->Items()) {
            if (item->set == mark->set.get()) continue;
            EXPECT_EQ(item->kind, BackPicX);
            // Stays null for a picture that belongs to none of the five types; the check below
            // reports that, and the continue keeps the null from being dereferenced.
            const PlacementPicture* owner = nullptr;
            for (int32_t n : {Depot, Workshop, Lab, LabBasic, NoPicture})
                if (PlacementPictureOf(n).set == item->set) owner = &PlacementPictureOf(n);
            EXPECT_NE(owner, nullptr);
            if (owner == nullptr) continue;
            const bool green = item->palette == owner->palette + 256;
            EXPECT_TRUE(green || item->palette == owner->palette);
            pictures.emplace_back(item->set->Name(), green);
        }
        return pictures;
    }
    std::unique_ptr<world::tdefbuildings> saved;
    const engine::AssetSlot* mark = nullptr;
    const engine::AssetSlot* dummy = nullptr;
};

TEST_F(PlacementPreviewTest, APictureFollowsTheStateAndAMissingOneIsTheDummyInRedAndGreen) {
    const std::string depot = PlacementPictureName(Depot);
    EXPECT_EQ(depot, "buildings_small\\place\\BLD-depot");
    for (int32_t state : {1, 2}) {
        State(state, Depot, 10, 10, 4);
        Pass();
        ASSERT_EQ(Pictures().size(), 1u);
        // State 1 is the green preview and state 2 the red one; the picture itself is the same in
        // both.
        EXPECT_EQ(Pictures()[0], std::make_pair(depot + ".gmx", state == 1));
        // Frame (direction mod 6) + 1.
        EXPECT_EQ(ItemsOf(PlacementPictureOf(Depot).set)[0]->frame, 5);
    }
    // The picture's palette was made red and green right after loading: entry 9 is grey 9 in the file.
    const uint16_t* p = PlacementPictureOf(Depot).palette;
    uint8_t r, g, b;
    // The expected level takes the same path through the screen's pixel format: packing to 16 bits
    // can drop low bits, so the average is taken from the unpacked channels and not from the 9
    // that went in.
    engine::PixelToRGB(engine::RGBToPixel(9, 9, 0), r, g, b);
    const auto a = uint8_t((r + g + b) / 3);
    EXPECT_EQ(p[9], engine::RGBToPixel(a, 0, 0));
    EXPECT_EQ(p[256 + 9], engine::RGBToPixel(0, a, 0));

    // A type without a picture draws the dummy, in the same colours, and keeps it when a picture turns up later.
    const PlacementPicture& none = PlacementPictureOf(NoPicture);
    EXPECT_TRUE(none.dummy);
    EXPECT_EQ(none.set, dummy->set.get());
    ASSERT_NE(none.palette, nullptr);
    EXPECT_EQ(none.palette[9], engine::RGBToPixel(a, 0, 0));
    EXPECT_EQ(none.palette[256 + 9], engine::RGBToPixel(0, a, 0));
    // The type's record was already filled by the lookup above, so this file comes too late to
    // change it.
    XSetFile(PlacementPictureName(NoPicture), 6);
    for (int32_t state : {1, 2}) {
        State(state, NoPicture, 10, 10, 0);
        Pass();
        ASSERT_EQ(ItemsOf(dummy->set.get()).size(), 1u);
        EXPECT_EQ(ItemsOf(dummy->set.get())[0]->palette, none.palette + (state == 1 ? 256 : 0));
    }
    // No placement: nothing.
    State(0, Depot, 10, 10, 0);
    // The type and the position are still set here, so the empty register shows that state 0 alone
    // stops the drawing.
    Pass();
    EXPECT_TRUE(OverlayRegister()->Items().empty());
}

TEST_F(PlacementPreviewTest, ALaboratoryDrawsItsThreeBuildingsInTheOrderOfItsDirectionOrNothingAtTheEdge) {
    const std::string lab = PlacementPictureName(Lab) + ".gmx", basic = PlacementPictureName(LabBasic) + ".gmx";
    struct Case {
        int32_t direction;
        int32_t firstX, secondX;  // columns of the two further buildings in row 10
        size_t pictures;
    };
    // Row 10 of the scene has columns 5 to 34, so 44 and -3 lie outside. One further building
    // outside is enough to drop all three pictures, the laboratory's own included, whichever of
    // the two it is.
    for (const Case& c : {Case{1, 8, 14, 3}, Case{3, 8, 14, 3}, Case{0, 8, 14 + 30, 0}, Case{5, -3, 14, 0}}) {
        engine::TPlacementPreview& s = State(1, Lab, 11, 10, c.direction);
        s.kindFlag = true;
        // The last number of each part, 0 or 1, comes back as frame 1 or 2. Both parts use the
        // same picture, so the frame is what tells them apart in the order check.
        s.labParts[0] = {c.firstX, 10, LabBasic, 0};
        s.labParts[1] = {c.secondX, 10, LabBasic, 1};
        Pass();
        const auto items = OverlayRegister()->Items();
        if (c.pictures == 0) {
            EXPECT_TRUE(items.empty()) << "direction " << c.direction;
            continue;
        }
        const auto pictures = Pictures();
        ASSERT_EQ(pictures.size(), 3u);
        // The laboratory itself is drawn between its two further buildings in either order.
        EXPECT_EQ(pictures[1].first, lab);
        // Below 3 the second further building comes first, else the first.
        const std::vector<int32_t> frames{items[0]->frame, items[2]->frame};
        EXPECT_EQ(frames, c.direction < 3 ? (std::vector<int32_t>{2, 1}) : (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(pictures[0].first, basic);
        EXPECT_EQ(pictures[2].first, basic);
    }
}

TEST_F(PlacementPreviewTest, OnlyAWorkshopShowsItsExitAndExtensionsAndTheMarksFollowTheFlags) {
    // A tree on one footprint hex and a building on another: red whatever the picture's colour.
    auto* tree = new world::tenvelement();
    world::MapCell(16, 12).element = tree;
    auto* other = world::NewNumberedRecord<world::tbuilding>(0);
    other->kind = world::ObjectKind::Building;
    world::MapCell(15, 13).occupant = other;
    using Hex = std::pair<int32_t, int32_t>;
    struct Case {
        const char* what;
        int32_t type, direction;
        uint8_t frontFree;
        std::map<Hex, bool> marks;
    };
    // Footprint (0, 0), (1, 0), (0, 1) at (15, 12); the exit centre (0, -5); the two offsets (1, -3), (-1, -4);
    // turned to direction 3 each offset is negated.
    std::map<Hex, bool> footprint{{{15, 12}, true}, {{16, 12}, false}, {{15, 13}, false}};
    // Builds the expected marks for a workshop at (15, 12). A sign of 1 stands for direction 0 and
    // -1 for direction 3, where offsets are subtracted instead of added; `free` colours the marks
    // of the exit.
    auto workshop = [&](int32_t sign, bool free) {
        std::map<Hex, bool> m = footprint;
        // Turned round, (1, 0) lands on (14, 12) and (0, 1) on (15, 11). Neither the tree nor the
        // other building stands there, so the whole footprint is green.
        if (sign < 0) m = {{{15, 12}, true}, {{14, 12}, true}, {{15, 11}, true}};
        // The centre is (15, 7) in direction 0 and (15, 17) in direction 3.
        const Hex c{15, 12 - 5 * sign};
        for (size_t i = 0; i < 7; ++i) m[{c.first + world::HexDx[i], c.second + world::HexDy[i]}] = free;
        // In direction 0 the two single offsets give (16, 9) and (14, 8). They share the flag of
        // the seven hexes, so one frontFree value colours nine marks.
        m[{15 + sign, 12 - 3 * sign}] = free;
        m[{15 - sign, 12 - 4 * sign}] = free;
        // Extension places are given as map hexes, so they ignore the direction. Place 2 keeps its
        // default and gets no mark.
        m[{12, 20}] = true;   // extension place 1, placeable
        m[{16, 20}] = false;  // extension place 3, not
        return m;
    };
    const Case cases[] = {
        {"a depot: its footprint only", Depot, 0, 1, footprint},
        {"a workshop with its front free", Workshop, 0, 1, workshop(1, true)},
        {"a workshop with its front taken", Workshop, 0, 0, workshop(1, false)},
        {"a workshop turned to direction 3", Workshop, 3, 1, workshop(-1, true)},
    };
    for (const Case& c : cases) {
        engine::TPlacementPreview& s = State(1, c.type, 15, 12, c.direction);
        s.frontFree = c.frontFree;
        // The extensions are set for the depot as well, so its case also proves that a type other
        // than a workshop does not show them.
        s.extensions[0] = {12, 20, true};
        s.extensions[2] = {16, 20, false};
        Pass();
        EXPECT_EQ(Marks(), c.marks) << c.what;
        ASSERT_EQ(Pictures().size(), 1u) << c.what;
        // The picture's colour follows the state alone: it stays green even where marks are red.
        EXPECT_TRUE(Pictures()[0].second) << c.what;
    }
    // The map cells let go of both objects before the tree is deleted, so no cell is left pointing
    // at freed memory.
    world::MapCell(16, 12).element = nullptr;
    world::MapCell(15, 13).occupant = nullptr;
    delete tree;
}

TEST_F(PlacementPreviewTest, TheNextRestoreLeavesTheObjectLayerAsItWasBeforeThePass) {
    engine::TLayer* layer = ObjectLayer();
    const int32_t stride = layer->pitch / 2;
    for (int32_t y = 0; y < layer->height; ++y)
        for (int32_t x = 0; x < layer->width; ++x) layer->pixels[y * stride + x] = uint16_t(x * 31 + y * 7);
    // Whole strides are copied, so a change in the padding after a row would show too.
    const std::vector<uint16_t> before(layer->pixels, layer->pixels + size_t(stride) * layer->height);
    engine::TPlacementPreview& s = State(2, Workshop, 15, 12, 0);
    s.extensions[1] = {20, 14, true};
    DrawGameOverlays();
    const std::vector<uint16_t> drawn(layer->pixels, layer->pixels + size_t(stride) * layer->height);
    // Without this the test could pass on a pass that drew nothing, as the layer would match with
    // no restore at all.
    EXPECT_NE(drawn, before);
    RestoreGameOverlays();
    const std::vector<uint16_t> after(layer->pixels, layer->pixels + size_t(stride) * layer->height);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace render
