// The overlay pass: the two hex walks, the fixed orders of the per-tick steps and of a frame's drawing, what the
// adders refuse, and the frame meters the pass makes.
#include "render/overlay_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "render/tests/overlay_fixture.h"

namespace render {
namespace {

using testing::OverlayScene;

// The windows of a 1024 x 768 view at (360, 240), worked out by hand: rows first..last, and in row r the columns
// (r + 1) div 2 + low .. (r + 1) div 2 + high.
struct HandWindow {
    int32_t firstRow, lastRow, low, high;
    bool Holds(int32_t x, int32_t y) const {
        // Each row starts half a hex further on, so the column limits move with it: in row 11 the
        // base is 12 div 2 = 6, and a low of 10 and a high of 81 hold columns 16 to 87. Both ends
        // belong to the window.
        const int32_t base = (y + 1) / 2;
        return y >= firstRow && y <= lastRow && x >= base + low && x <= base + high;
    }
};
struct WalkCase {
    core::EditionKind edition;
    // The walk that calls the detection logo. It begins 10 rows and 10 columns before the view and
    // ends 5 past it. Small: rows 20 - 10 = 10 to 20 + 64 + 5 = 89, columns 20 - 10 = 10 to 20 +
    // 56 + 5 = 81. Full: rows 13 - 10 = 3 to 13 + 42 + 5 = 60, columns 12 - 10 = 2 to 12 + 36 + 5
    // = 53.
    HandWindow first;
    // The walk that calls the marks. It begins 2 rows and 5 columns before the view and ends 11
    // rows and 4 columns past it. Small: rows 20 - 2 = 18 to 84 + 11 = 95, columns 20 - 5 = 15 to
    // 76 + 4 = 80. Full: rows 11 to 66, columns 7 to 52.
    HandWindow second;
};
// GoogleTest finds this by the namespace of WalkCase and uses it to print the parameter; without
// it a failing case would be shown as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << (c.edition == core::EditionKind::Small ? "small" : "full") << " edition";
}
// Small: 240 div 12 = 20, 768 div 12 = 64, 360 div 18 = 20, 1024 div 18 = 56.
// Full: 240 div 18 = 13, 768 div 18 = 42, 360 div 28 = 12, 1024 div 28 = 36.
const WalkCase WalkCases[] = {
    {core::EditionKind::Small, {10, 89, 10, 81}, {18, 95, 15, 80}},
    {core::EditionKind::Full, {3, 60, 2, 53}, {11, 66, 7, 52}},
};

class HexWalks : public OverlayScene, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(HexWalks, EveryObjectStandingInTheWindowIsVisitedOnceInRowThenColumnOrder) {
    const WalkCase& c = GetParam();
    // Set before MakeScene and held to the end of the body, so that the scene is made and drawn
    // under one edition.
    core::ScopedEdition edition(c.edition);
    MakeScene(100, 100, 360, 240, 1024, 768);

    // A three-hex building with a human inside (who has no hex of his own), and 40 humans on and around the edges
    // of both windows of both editions.
    auto* lab = world::NewNumberedRecord<world::tbuilding>(0);
    lab->kind = world::ObjectKind::Building;
    // The base column of row 50 is 25, so the building stands at offset 40, inside all four
    // windows. Its hexes (65, 50), (66, 50) and (66, 51) lie in two rows, so a walk that did not
    // check for repeats would report it more than once.
    lab->x = 40 + 25;
    lab->y = 50;
    lab->footprint.entries = {{0, 0}, {1, 0}, {1, 1}};
    lab->placed = true;
    world::PlaceObjectOnMap(*lab, false);
    // He gets a number and the building's coordinates but is not placed on the map, so a walk over
    // the object table instead of the hexes would wrongly report him. He is left out of the
    // expected objects too.
    auto* inside = world::NewNumberedRecord<world::tclovek>(0);
    inside->kind = world::ObjectKind::Human;
    inside->x = lab->x;
    inside->y = lab->y;
    std::vector<world::tmapobject*> objects{lab};
    // Rows and offsets lie on and beside the window limits: row 2 is just outside the full
    // edition's first window and row 3 just inside, and 89 and 90 do the same for the small one.
    // Eight rows of five humans and the building make 41.
    for (int32_t row : {2, 3, 10, 11, 60, 61, 89, 90})
        for (int32_t offset : {2, 10, 53, 80, 81}) objects.push_back(&Human((row + 1) / 2 + offset, row));
    ASSERT_EQ(objects.size(), 41u);

    std::vector<int32_t> firstSeen;
    std::vector<int32_t> secondSeen;
    OverlayStages& s = OverlayStageTable();
    // The first walk hands every object to one stage whatever its kind. The second calls a stage
    // for each kind, so the human and building stages write to the same list to keep the order
    // between them.
    s.detectionLogo = [&](world::tmapobject& o) { firstSeen.push_back(o.id); };
    s.humanMarks = [&](world::tclovek& o) { secondSeen.push_back(o.id); };
    s.buildingMarks = [&](world::tbuilding& o) { secondSeen.push_back(o.id); };
    DrawGameOverlays();

    auto expected = [&](const HandWindow& w) {
        std::vector<world::tmapobject*> in;
        for (world::tmapobject* o : objects)
            if (w.Holds(o->x, o->y)) in.push_back(o);
        // The walk goes along a row before the next one, so y is compared before x.
        std::sort(in.begin(), in.end(), [](auto* a, auto* b) { return std::tie(a->y, a->x) < std::tie(b->y, b->x); });
        std::vector<int32_t> ids;
        for (world::tmapobject* o : in) ids.push_back(o->id);
        return ids;
    };
    // The small edition's walks see 21 and 9 objects, the full edition's 13 and 4, the building
    // included each time.
    EXPECT_EQ(firstSeen, expected(c.first));
    EXPECT_EQ(secondSeen, expected(c.second));
    EXPECT_EQ(std::count(firstSeen.begin(), firstSeen.end(), lab->id), 1);
    EXPECT_EQ(std::count(firstSeen.begin(), firstSeen.end(), inside->id), 0);
    // Both windows cut the fixture: some objects are left out of each.
    EXPECT_LT(firstSeen.size(), objects.size());
    EXPECT_LT(secondSeen.size(), objects.size());
}

INSTANTIATE_TEST_SUITE_P(Editions, HexWalks, ::testing::ValuesIn(WalkCases), [](const auto& info) {
    return info.param.edition == core::EditionKind::Small ? "Small" : "Full";
});

class OverlayOrder : public OverlayScene {
protected:
    void SetUp() override { MakeScene(30, 30, 0, 0, 400, 300); }
    // Every step of the table records its name.
    void Record() {
        OverlayStages& s = OverlayStageTable();
        // The inner function takes the name by value, because it is called long after note has
        // returned. Call Record only after MakeScene, which resets the stage table.
        auto note = [this](const char* name) { return [this, name] { steps.push_back(name); }; };
        s.stepWaves = note("waves");
        s.stepExplosions = note("explosions");
        s.stepShots = note("shots");
        s.stepLasers = note("lasers");
        s.stepTimeLapseShimmers = note("time-lapse");
        s.stepContaminationShimmers = note("contamination");
        s.stepLinkLines = note("links");
        s.stepWarpEffects = note("warp");
        s.stepBirds = note("birds");
        s.drawWaves = note("draw waves");
        s.detectionLogo = [this](world::tmapobject&) { steps.push_back("detection"); };
        s.vehicleFire = [this](world::tvehicle&) { steps.push_back("fire"); };
        s.smokePuffs = [this](world::tvehicle&) { steps.push_back("smoke"); };
        s.buildingAnimParts = [this](world::tbuilding&) { steps.push_back("animated parts"); };
        s.drawLasers = note("draw lasers");
        s.drawLinkLines = note("draw links");
        s.drawShots = note("draw shots");
        s.drawExplosions = note("draw explosions");
        s.drawTimeLapseShimmers = note("draw time-lapse");
        s.drawContaminationShimmers = note("draw contamination");
        s.drawWarpEffects = note("draw warp");
        s.drawBirds = note("draw birds");
        s.drawClickMarkers = note("click markers");
        s.humanMarks = [this](world::tclovek&) { steps.push_back("human marks"); };
        s.vehicleMarks = [this](world::tvehicle&) { steps.push_back("vehicle marks"); };
        s.buildingMarks = [this](world::tbuilding&) { steps.push_back("building marks"); };
        s.drawSelectionBox = note("selection box");
    }
    std::vector<std::string> steps;
};

TEST_F(OverlayOrder, TheTickStepsKeepTheirOrderAndTheOptionsGateWavesAndBirds) {
    Record();
    struct Case {
        uint8_t water, birds;
        std::vector<std::string> steps;
    };
    // These steps run whatever the options say; waves may only come before them and birds only
    // after.
    const std::vector<std::string> middle{"explosions",    "shots", "lasers", "time-lapse",
                                          "contamination", "links", "warp"};
    auto with = [&](bool waves, bool birds) {
        std::vector<std::string> v;
        if (waves) v.push_back("waves");
        v.insert(v.end(), middle.begin(), middle.end());
        if (birds) v.push_back("birds");
        return v;
    };
    const Case cases[] = {
        {1, 1, with(true, true)}, {0, 1, with(false, true)}, {1, 0, with(true, false)}, {0, 0, with(false, false)}};
    for (const Case& c : cases) {
        engine::ExtraOptions[engine::EoWaterAnimations] = c.water;
        engine::ExtraOptions[engine::EoBirds] = c.birds;
        // The list grows with every call, so it is emptied before each case.
        steps.clear();
        UpdateGameOverlays();
        EXPECT_EQ(steps, c.steps) << "water " << int(c.water) << ", birds " << int(c.birds);
    }
}

TEST_F(OverlayOrder, AFrameDrawsInItsFixedOrder) {
    Record();
    // A vehicle and a building in view; with birds off the birds are not drawn.
    auto* car = world::NewNumberedRecord<world::tvehicle>(0);
    car->kind = world::ObjectKind::Vehicle;
    car->unitSize = 1;
    // The vehicle is in row 6 and the building in row 8, so the row order of the walk brings the
    // vehicle first. The expected list shows that all stages of one object run before the next
    // object begins.
    car->x = 8;
    car->y = 6;
    car->placed = true;
    world::PlaceObjectOnMap(*car, false);
    auto* depot = world::NewNumberedRecord<world::tbuilding>(0);
    depot->kind = world::ObjectKind::Building;
    depot->x = 10;
    depot->y = 8;
    depot->footprint.entries = {{0, 0}};
    depot->placed = true;
    world::PlaceObjectOnMap(*depot, false);
    // MakeScene sets every option to 1, so the waves are still drawn and only the birds drop out.
    engine::ExtraOptions[engine::EoBirds] = 0;
    DrawGameOverlays();
    const std::vector<std::string> order{
        "draw waves",  "detection",     "fire",          "smoke",           "detection",       "animated parts",
        "draw lasers", "draw links",    "draw shots",    "draw explosions", "draw time-lapse", "draw contamination",
        "draw warp",   "click markers", "vehicle marks", "building marks",  "selection box"};
    // The marks come from a second walk, after the effects and click markers, so they are
    // registered later than anything in the first walk. No human stands here, so "human marks" is
    // missing.
    EXPECT_EQ(steps, order);
}

TEST_F(OverlayOrder, SetUpStartAndResetCallTheEffectsTheyEmpty) {
    OverlayStages& s = OverlayStageTable();
    auto note = [this](const char* name) { return [this, name] { steps.push_back(name); }; };
    s.loadLaserPictures = note("laser pictures");
    s.clearTimeLapseShimmers = note("time-lapse");
    s.clearContaminationShimmers = note("contamination");
    s.clearLinkLines = note("links");
    s.clearWarpEffects = note("warp");
    s.setUpBirds = note("set up birds");
    s.clearWaves = note("waves");
    s.clearLasers = note("lasers");
    s.clearBirds = note("birds");
    s.clearShots = note("shots");
    core::Rectangle birdArea = core::NoneRect;
    // Start hands over an area, which is kept so that it can be compared with the map's pixel
    // bounds below.
    s.startBirds = [&](const core::Rectangle& r) {
        birdArea = r;
        steps.push_back("start birds");
    };
    // MakeScene has already run this once with an empty table; the second run is the one recorded.
    // Set-up empties four effects, start empties only the waves, and reset empties those four with
    // lasers, birds and shots, but not the waves.
    InitGameOverlays();
    EXPECT_EQ(steps, (std::vector<std::string>{"laser pictures", "time-lapse", "contamination", "links", "warp",
                                               "set up birds"}));
    steps.clear();
    StartGameOverlays();
    EXPECT_EQ(steps, (std::vector<std::string>{"waves", "start birds"}));
    EXPECT_EQ(birdArea, world::MapGrid->pixelBounds);
    steps.clear();
    ResetGameOverlays();
    EXPECT_EQ(steps,
              (std::vector<std::string>{"lasers", "time-lapse", "contamination", "links", "warp", "birds", "shots"}));
}

TEST_F(OverlayOrder, TheMetersHave150ColumnsAndTheGameTickMeterItsOwnColours) {
    for (engine::TMeter* m : {Meters().graphics.get(), Meters().gameTick.get(), Meters().display.get()}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Picture()->width, 150 + 3);
        EXPECT_EQ(m->Picture()->height, 50);
        EXPECT_NO_THROW(m->AddSample(1, 4));
    }
    const engine::TMeter& tick = *Meters().gameTick;
    EXPECT_EQ(tick.SeriesColour(0), engine::RGBToPixel(255, 255, 255));
    EXPECT_EQ(tick.SeriesColour(1), engine::RGBToPixel(0, 180, 20));
    EXPECT_EQ(tick.SeriesColour(2), engine::RGBToPixel(210, 20, 100));
    EXPECT_EQ(tick.SeriesColour(3), engine::RGBToPixel(0, 100, 250));
    // Only series 0 to 3 have colours of their own; series 4 has the same colour as in the
    // graphics meter.
    EXPECT_EQ(tick.SeriesColour(4), Meters().graphics->SeriesColour(4));
}

// Meter layers that hold what they are handed, as the game screen's do: the meters in place at each hand-over.
class HeldMeters final : public OverlayTextLayers {
public:
    void ShowMeterLayers(bool shown) override {
        // Reads the meters at the moment of the call, so held shows whether they were already
        // replaced or freed when the layers were told.
        held = {Meters().graphics.get(), Meters().gameTick.get(), Meters().display.get()};
        this->shown = shown;
    }
    std::array<engine::TMeter*, 3> held{};
    // Starts as true, so finding it false after the meters are freed proves that the layers were
    // called.
    bool shown = true;
};

TEST_F(OverlayOrder, TheMeterLayersHoldTheMetersOfTheLastSetUpAndNoneOnceTheyAreFreed) {
    HeldMeters layers;
    SetOverlayTextLayers(&layers);
    // A view set up again: the meters are new, and the layers let go of the ones that went.
    MetersHidden = false;
    InitGameOverlays();
    EXPECT_EQ(layers.held, (std::array<engine::TMeter*, 3>{Meters().graphics.get(), Meters().gameTick.get(),
                                                           Meters().display.get()}));
    EXPECT_TRUE(layers.shown);
    // A shift count of 0 shows that no samples have moved through these meters yet.
    for (engine::TMeter* m : layers.held) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ShiftCount(), 0);
    }
    FreeGameOverlays();
    EXPECT_EQ(Meters().graphics, nullptr);
    EXPECT_EQ(Meters().gameTick, nullptr);
    EXPECT_EQ(Meters().display, nullptr);
    // The layers must be told after the meters are gone; told earlier, they would still hold
    // pointers to freed meters.
    EXPECT_EQ(layers.held, (std::array<engine::TMeter*, 3>{}));
    EXPECT_FALSE(layers.shown);
    // Drawn without meters, the layers stay empty; freed twice, nothing fails.
    EXPECT_NO_THROW(DrawGameOverlays());
    EXPECT_EQ(layers.held, (std::array<engine::TMeter*, 3>{}));
    EXPECT_NO_THROW(FreeGameOverlays());
    // layers is a local object, and TearDown calls FreeGameOverlays before it unsets the text
    // layers itself, so the pointer has to be withdrawn before the body ends.
    SetOverlayTextLayers(nullptr);
}

TEST_F(OverlayOrder, TheAddersRegisterTheirKindAndNothingForWhatCannotBeDrawn) {
    const engine::TPicSet* logo = GeneralA("misc\\loga\\logo_ropa", 2);
    // This set is only constructed, with no file loaded for it, and stands for a set that exists
    // but has no frames to draw.
    const engine::TPicSet missing("misc_small\\nothing", true);
    // Only wave 3 has a rectangle. Wave 4 gets NoneRect, which the adder must take as nothing to
    // draw.
    OverlayStageTable().waveRect = [](int32_t wave) {
        return wave == 3 ? core::Rectangle{10, 10, 40, 30} : core::NoneRect;
    };
    struct Case {
        const char* what;
        std::function<void()> add;
        int32_t kind;  // -1: nothing registered
    };
    const Case cases[] = {
        {"picture", [&] { OverlayAddPic(50, 50, logo, 1, nullptr); }, BackPic},
        {"opaque picture", [&] { OverlayAddPicOpaque(50, 50, logo, 1); }, BackPicOpaque},
        {"X picture", [&] { OverlayAddPicX(50, 50, logo, 1, nullptr); }, BackPicX},
        {"depth picture", [&] { OverlayAddPicZ(50, 50, 30, logo, 1, nullptr); }, BackPicZ},
        {"line", [] { OverlayAddLine(10, 10, 60, 20, 0xFFFF); }, BackLine},
        {"wave", [] { OverlayAddPath(3); }, BackPath},
        {"text", [] { OverlayAddText(100, 100, 0xFFFF, u"hello"); }, BackText},
        {"set not loaded", [&] { OverlayAddPic(50, 50, &missing, 1, nullptr); }, -1},
        {"nil set", [] { OverlayAddPicZ(50, 50, 30, nullptr, 1, nullptr); }, -1},
        {"line of length 0", [] { OverlayAddLine(20, 20, 20, 20, 0xFFFF); }, -1},
        {"empty text", [] { OverlayAddText(100, 100, 0xFFFF, u""); }, -1},
        {"wave without a rectangle", [] { OverlayAddPath(4); }, -1},
    };
    for (const Case& c : cases) {
        // Each adder starts with an empty register, so the single item found must be its own.
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        c.add();
        const auto& items = OverlayRegister()->Items();
        if (c.kind < 0) {
            EXPECT_TRUE(items.empty()) << c.what;
        } else {
            ASSERT_EQ(items.size(), 1u) << c.what;
            EXPECT_EQ(items[0]->kind, c.kind) << c.what;
        }
    }
    // Before the register exists nothing is registered and nothing fails.
    FreeGameOverlays();
    // The adders and the frame's drawing have to cope with a null register, since they can be
    // called before set-up or after freeing.
    EXPECT_EQ(OverlayRegister(), nullptr);
    EXPECT_NO_THROW(OverlayAddPic(50, 50, logo, 1, nullptr));
    EXPECT_NO_THROW(DrawGameOverlays());
}

}  // namespace
}  // namespace render
