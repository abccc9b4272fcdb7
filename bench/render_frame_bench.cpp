// Frames of the game view: a 1024 x 768 view of a 128 x 128-hex map with 550 things (250 humans, 150 vehicles,
// 50 buildings, 50 trees, 50 crates) on real ground: terrain tiles of every drawn kind under the whole map and grass
// at every node (one grass type, 15 frames per variant, every cover level, seed and trample state), in five cases:
// the whole view redrawn each frame, an 8-pixel scroll each frame, nothing moving, the 250 humans' pictures changed
// every frame, and the whole view redrawn with a fog border across it (the left half seen, a quarter explored, a
// quarter never seen, the things in the seen half seen by the player's team), where each repainted rectangle asks
// its fog of the screen sectors and copies the ground through the fog mask of its hexes when the fog is mixed. The
// terrain is set as a map sets it, so the view's start keeps it and the ground is drawn from the tiles.
//
// Each case runs with the composed ground kept in blocks ("cache" 1) and with the ground drawn from the tiles and
// pictures every time (0), in the small edition ("full" 0) and in the full one (1), whose hexes, tiles and folders
// the scene follows. It reports frames per second ("fps"), the time of one memcpy of the 1024 x 768 16-bit
// frame ("memcpy_us") and the ratio of a frame's time to it ("frame/memcpy"); the time a frame spends in the ground
// ("ground_us"), in the overlay pass ("overlay_us") and in the rest, mostly the object layer ("objects_us"); the
// blocks of composed ground held and their memory ("ground_blocks", "ground_cache_MB"), what blocks over the whole
// of the largest map would hold in each edition ("ground_map_MB_small", "ground_map_MB_full") and the most the cache
// holds ("ground_cache_max_MB").
//
// The trees and crates are drawn by their sprite makers from depth-tested palette sets ('Z') in the asset tables.
// The humans are soldiers standing at their positions, each a body with its head, drawn by the human sprite maker
// through AddHumanFrames; the vehicles are two-wheeled chassis with a turret in the six hex directions, drawn by the
// vehicle sprite maker through AddVehicleChassis; the buildings are depots standing on hexes, drawn by the building
// sprite maker through AddBuildingFrames from their body and shadow sets. The counters "made_trees_crates",
// "made_heads", "made_vehicles" and "made_buildings" tell how many of each the makers composed in the last frame.
//
// Every case runs the overlay pass: each frame it restores the background under the last frame's items, walks the
// visible hexes once and draws 60 map markers (oil sources and mines in view) over the object layer, and the status
// marks of the selected units: every tenth human, vehicle and building, with its life bar and selection frame.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/birds.h"
#include "render/building_sprites.h"
#include "render/ground_cache.h"
#include "render/ground_layer.h"
#include "render/hex_shapes.h"
#include "render/human_sprites.h"
#include "render/object_layer.h"
#include "render/overlay_pass.h"
#include "render/reg_pic.h"
#include "render/screen_sectors.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/status_marks.h"
#include "render/terrain_tiles.h"
#include "render/vehicle_sprites.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "render/waves.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/world_reset.h"

namespace {

constexpr int32_t Width = 1024;
constexpr int32_t Height = 768;

double MemcpyMicroseconds() {
    std::vector<uint16_t> from(size_t(Width) * Height, 1), to(size_t(Width) * Height);
    const int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

struct Scene {
    fixtures::MemoryPack pack;
    std::vector<std::unique_ptr<engine::TPicSet>> sets;
    bool humansChanged = false;
    std::array<uint16_t, 512> palette{};

    engine::TPicSet* Set(uint16_t w, uint16_t h, uint16_t colour) {
        engine::FramePicture pic(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                engine::FramePixel& p = pic.At(x, y);
                // A rounded outline, as sprites have.
                const int32_t dx = 2 * x - w;
                const int32_t dy = 2 * y - h;
                p.opaque = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
                p.index = uint8_t(1 + (colour / 64 + x + y) % 250);
            }
        const std::string name = "bench" + std::to_string(sets.size()) + ".gma";
        pack.files[name] =
            fixtures::SetFile('A', {{w, h, int16_t(-w / 2), int16_t(-h), {}, engine::EncodeFrame('A', pic)}});
        return sets.emplace_back(std::make_unique<engine::TPicSet>(name)).get();
    }

    // A 'Z' set of `frames` rounded shapes (with a shadow set of the same shapes when asked), loaded into the slot
    // from the pack as the asset tables load theirs.
    void ZSet(const std::string& name, uint16_t w, uint16_t h, int32_t frames, bool shadow, engine::AssetSlot& slot,
              const std::vector<int16_t>& hotSpots = {}) {
        engine::FramePicture pic(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                engine::FramePixel& p = pic.At(x, y);
                const int32_t dx = 2 * x - w;
                const int32_t dy = 2 * y - h;
                p.opaque = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
                p.index = uint8_t(1 + (x + y) % 160);
            }
        std::vector<fixtures::SetFrame> list;
        for (int32_t i = 0; i < frames; ++i)
            list.push_back({w, h, int16_t(-w / 2), int16_t(-h), hotSpots, engine::EncodeFrame('Z', pic)});
        pack.files[name + ".gmz"] = fixtures::SetFile('Z', list);
        std::vector<uint8_t> colours(512);
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 13);
        pack.files[name + ".p16"] = colours;
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        if (shadow) {
            engine::FramePicture dark(w, h / 2);
            for (engine::FramePixel& p : dark.pixels) p.opaque = true;
            std::vector<fixtures::SetFrame> shadows;
            for (int32_t i = 0; i < frames; ++i)
                shadows.push_back({w, uint16_t(h / 2), int16_t(-w / 2), 0, {}, engine::EncodeFrame('S', dark)});
            pack.files[name + ".gms"] = fixtures::SetFile('S', shadows);
            engine::LoadPicSetS(name, slot.shadow, false);
        }
    }

    Scene() {
        engine::ScreenIs565 = true;
        const core::EditionConstants& e = core::CurrentEdition();
        world::ResetWorldState();
        world::SetRenderReleaseHook(render::ReleaseRenderResource);
        engine::ResetRedrawRects();
        render::ResetViewStages();
        render::ResetViewFrame();
        fixtures::MakeFlatMapOf(128, 128);
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
        const core::Rectangle b = world::MapGrid->scrollBounds;
        world::ViewOrigin = {b.left + 400, b.top + 300, Width, Height, Width, Height};
        world::RevealAll = 1;

        for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint16_t(i * 0x0841);
        engine::TPicSet* tree = Set(40, 60, 0x0400);
        std::mt19937 rng(11);
        // Half of the things inside the view, the rest around it on the map.
        auto place = [&](int32_t i) {
            const bool inView = i % 2 == 0;
            const world::ViewState& v = world::ViewOrigin;
            auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
            if (inView) return std::pair{v.x + in(0, Width), v.y + in(0, Height)};
            return std::pair{in(b.left, b.right), in(b.top, b.bottom)};
        };
        auto make = [&](uint8_t kind, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                world::tmapobject* o = nullptr;
                if (kind == world::ObjectKind::Human) o = world::NewNumberedRecord<world::tclovek>(0);
                if (kind == world::ObjectKind::Vehicle) o = world::NewNumberedRecord<world::tvehicle>(0);
                if (kind == world::ObjectKind::Building) o = world::NewNumberedRecord<world::tbuilding>(0);
                o->kind = kind;
                o->placed = true;
                auto [x, y] = place(i);
                if (kind == world::ObjectKind::Human) {
                    auto* h = static_cast<world::tclovek*>(o);
                    h->humanClass = 1;
                    h->nation = 1;
                    h->gender = 1;
                    h->dir = uint8_t(i % 6);
                    h->fromToXY[1] = h->fromToXY[3] = x;
                    h->fromToXY[2] = h->fromToXY[4] = y;
                }
                if (kind == world::ObjectKind::Building) {
                    auto* b = static_cast<world::tbuilding*>(o);
                    b->buildingType = 1;
                    b->nation = 1;
                    b->side = uint8_t(1 + i % 8);
                    b->lives = b->maxLives = b->initialLives = 1000;
                    // The hex under the position.
                    b->y = y / e.rowStep;
                    b->x = (x + e.halfWidth * b->y) / e.columnStep;
                }
                if (kind == world::ObjectKind::Vehicle) {
                    auto* v = static_cast<world::tvehicle*>(o);
                    v->chassis = 1;
                    v->engine = 1;
                    v->control = 3;
                    v->weapon = 2;
                    v->vehicleType = 1;
                    v->movementType = 2;
                    v->unitSize = 3;
                    v->dir = uint8_t(i % 6);
                    v->turretAngle = int8_t(6 * (i % 6));
                    // The hex under the position, for the maker's view test.
                    v->y = y / e.rowStep;
                    v->x = (x + e.halfWidth * v->y) / e.columnStep;
                    v->fromToPos[3] = v->fromToPos[6] = int16_t(i % 6);
                    v->fromToXY[1] = v->fromToXY[3] = x;
                    v->fromToXY[2] = v->fromToXY[4] = y;
                }
            }
        };
        make(world::ObjectKind::Human, 250);
        make(world::ObjectKind::Vehicle, 150);
        make(world::ObjectKind::Building, 50);
        // The trees and crates stand on hexes, half of them inside the view.
        (void)tree;
        engine::StartAssetTables();
        world::DefEnvironments.symbol = "bench";
        world::tdefenviroment& pine = world::DefEnvironments.element[1];
        pine.name = "pine";
        pine.type = 2;
        pine.count = 4;
        pine.animCount = 1;
        world::tdefclass& soldier = world::DefHuman.humanClass[1];
        soldier.animCount = 90;
        soldier.symbols[1][0] = "bench-soldier";
        const std::string soldierSet = engine::GraphicsFolder("people") + "bench-soldier";
        // The soldiers' frames hold the head's, the aim's and the foot's points, and the head set their head
        // variant names, so that the maker puts a head on every body as the game's sets have it.
        ZSet(soldierSet, 20, 30, 6 * soldier.animCount, true, engine::ObjectSpriteTable()[soldierSet],
             {0, 0, -28, 6, 0, -16, 0, 0, -2});
        const std::string headSet = engine::GraphicsFolder("people") + "m-0head";
        ZSet(headSet, 8, 8, 72, false, engine::ObjectSpriteTable()[headSet]);
        // The vehicles: a chassis of 72 frames with its marker points (head, weapon, six wheels, control), two
        // wheels of 108 frames with their anchors, a turret of 288 frames with its muzzle points.
        world::tdefvehicles& vehicles = world::DefVehicles;
        vehicles.wheel[1] = {"bench-wheel", 1, 0};
        vehicles.chassis[1].symbol = "bench";
        vehicles.chassis[1].wheelCount = 2;
        vehicles.chassis[1].wheels = {1, 1};
        vehicles.chassis[1].vehicleType = 1;
        vehicles.weapon[2].symbol = "bench-gun";
        vehicles.weapon[2].rotateType = 3;
        const std::string folder = engine::GraphicsFolder("vehicles");
        ZSet(folder + "p-bench", 48, 40, 72, true, engine::ObjectSpriteTable()[folder + "p-bench"],
             {0, 14, -12, 0, 12, -8, -16, 1, 6, 16, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, -2});
        ZSet(folder + "bench-wheel", 12, 12, 108, false, engine::ObjectSpriteTable()[folder + "bench-wheel"],
             {1, 0, 1});
        ZSet(folder + "bench-gun", 24, 12, 288, false, engine::ObjectSpriteTable()[folder + "bench-gun"],
             {10, 2, -2, 10, 2, 2});
        // The depots: one body frame with its shadow, no animations.
        world::BuildingCount = std::max(world::BuildingCount, 1);
        world::tdefbuilding& depot = world::DefBuildings.building[1];
        depot.nation = 1;
        depot.kind = 0;
        depot.ident = "bench";
        const std::string depotSet = engine::BuildingBodySetName(1, 0);
        ZSet(depotSet, 96, 80, 1, true, engine::ObjectSpriteTable()[depotSet]);
        for (world::tmapobject& o : world::TableObjects()) {
            if (o.kind == world::ObjectKind::Building)
                render::priprav_paletu_pro_budovu(static_cast<world::tbuilding&>(o));
            if (o.kind == world::ObjectKind::Human) render::priprav_paletu_pro_cloveka(static_cast<world::tclovek&>(o));
            if (o.kind == world::ObjectKind::Vehicle)
                render::priprav_paletu_pro_vozidlo(static_cast<world::tvehicle&>(o));
        }
        engine::AssetSlot& pines = engine::ObjectSpriteTable()[engine::GraphicsFolder("enviroment") + "bench-pine"];
        ZSet(engine::GraphicsFolder("enviroment") + "bench-pine", 40, 60, 4, true, pines);
        for (int32_t n = 1; n <= 3; ++n) {
            const std::string name = engine::GraphicsFolder("misc") + "box" + std::to_string(n);
            ZSet(name, 24, 20, 20, false, engine::GeneralAssetTables().byName[name]);
        }
        auto hexAt = [&](int32_t i) {
            const world::ViewState& v = world::ViewOrigin;
            for (;;) {
                const int32_t hx = std::uniform_int_distribution<int32_t>(1, 126)(rng);
                const int32_t hy = std::uniform_int_distribution<int32_t>(1, 126)(rng);
                if (!world::IsHexOnMap(hx, hy)) continue;
                const world::ScreenPos at = world::HexToScreen(hx, hy);
                const bool inView = at.x >= v.x && at.x < v.x + Width && at.y >= v.y && at.y < v.y + Height;
                if (inView == (i % 2 == 0)) return std::pair{hx, hy};
            }
        };
        for (int32_t i = 0; i < 50; ++i) {
            auto element = std::make_unique<world::tenvelement>();
            auto [hx, hy] = hexAt(i);
            element->x = hx;
            element->y = hy;
            element->set = 1;
            element->variant = uint8_t(1 + i % 4);
            element->elementType = 2;
            element->pic1 = render::CreateRegPic("env");
            element->pic2 = render::CreateRegPic("env");
            world::AppendEnvElement(element);
        }
        for (int32_t i = 0; i < 50; ++i) {
            auto* crate = world::NewNumberedRecord<world::tcrate>(-1);
            auto [hx, hy] = hexAt(i);
            crate->kind = world::ObjectKind::Crate;
            crate->placed = true;
            crate->x = hx;
            crate->y = hy;
            crate->material = uint8_t(1 + i % 3);
            crate->dir = uint8_t(i % 4);
            crate->amount() = 1 + i % 5;
        }

        Ground(rng);
        render::ViewStageHooks& s = render::ViewStages();
        s.setTextOutColour = [] {};
        render::FrameAdders().addHumanFrames = [](render::TRegPic& pic, world::tclovek& h, uint8_t) {
            render::AddHumanFrames(pic, h);
        };
        s.makeHumanSprite = [this](world::tclovek& h, uint8_t mode) {
            h.changed = humansChanged;
            render::MakeHumanSprite(h, mode);
        };
        render::FrameAdders().addVehicleFrames = [](render::TRegPic& pic, world::tvehicle& v, uint8_t) {
            render::AddVehicleChassis(pic, v);
        };
        s.makeVehicleSprite = render::MakeVehicleSprite;
        render::InstallBuildingSprites();
        s.makeBuildingSprite = render::MakeBuildingSprite;
        s.makeEnvironmentSprite = render::MakeEnvironmentSprite;
        s.makeCrateSprite = render::MakeCrateSprite;
        Markers(rng);
        SelectionMarks();
        render::InstallOverlayStage();
        render::InstallStatusMarks();
        Scenery();
        render::InitGameView();
        render::StartGameView();
        // Twenty shore paths of 120 steps through the view, in full-size map pixels, each a loop of the eight
        // directions at a speed class of 0 to 3.
        std::vector<uint8_t> paths;
        auto u32 = [&paths](uint32_t v) {
            for (int32_t i = 0; i < 4; ++i) paths.push_back(uint8_t(v >> (8 * i)));
        };
        u32(20);
        for (uint32_t p = 0; p < 20; ++p) {
            const world::ViewState& v = world::ViewOrigin;
            u32(uint32_t((v.x + 40 + int32_t(p % 5) * 150) * 28 / e.columnStep));
            u32(uint32_t((v.y + 40 + int32_t(p / 5) * 130) * 18 / e.rowStep));
            u32(120);
            u32(0);
            for (int32_t k = 0; k < 120; ++k) paths.push_back(uint8_t((k / 15 % 8) | (p % 4) << 4));
        }
        // The terrain file holds no shore paths: they are handed over as its reader hands them.
        render::LoadShorePaths(paths);
        // Ten birds and the waves of every shore path, under way before the frames are timed.
        render::SetWantedWaves(render::WaveSlots);
        render::SetBirdsState(10, 50);
        render::StartGameOverlays();
        for (int32_t tick = 0; tick < 60; ++tick) render::UpdateGameOverlays();
        render::ViewFrame();
    }
    // The wave masks and both bird kinds with their shadows, with the water animations and the birds switched on.
    void Scenery() {
        engine::ExtraOptions[engine::EoWaterAnimations] = 1;
        engine::ExtraOptions[engine::EoBirds] = 1;
        auto round = [](uint16_t w, uint16_t h, auto index) {
            engine::FramePicture pic(w, h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    engine::FramePixel& p = pic.At(x, y);
                    const int32_t dx = 2 * x - w;
                    const int32_t dy = 2 * y - h;
                    p.opaque = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
                    p.index = index(dx * dx + dy * dy);
                }
            return pic;
        };
        std::vector<fixtures::SetFrame> masks;
        for (int32_t f = 0; f < 6; ++f)
            masks.push_back({32, 20, 0, 0, {}, engine::EncodeFrame('Q', round(32, 20, [f](int32_t d) {
                                                                       return uint8_t(std::min(255, 1 + d / 4 + f * 9));
                                                                   }))});
        const std::string wave = engine::GraphicsFolder("misc") + "vlnky\\vlnka_2.gmq";
        pack.files[wave] = fixtures::SetFile('Q', masks);
        engine::LoadPicSetFile(wave, engine::GeneralAssetTables().byName[wave].set);
        for (int32_t kind = 1; kind <= 2; ++kind) {
            const std::string stem = engine::GraphicsFolder("enviroment") + "ptak" + std::to_string(kind);
            std::vector<fixtures::SetFrame> body, shadow;
            for (int32_t f = 0; f < (kind == 1 ? 180 : 72); ++f) {
                body.push_back({16, 12, -8, -6, {}, engine::EncodeFrame('X', round(16, 12, [f](int32_t d) {
                                                                            return uint8_t(1 + (d + f) % 200);
                                                                        }))});
                engine::FramePicture dark(16, 8);
                for (engine::FramePixel& p : dark.pixels) p.opaque = true;
                shadow.push_back({16, 8, -8, -4, {}, engine::EncodeFrame('S', dark)});
            }
            pack.files[stem + ".gmx"] = fixtures::SetFile('X', body);
            pack.files[stem + ".gms"] = fixtures::SetFile('S', shadow);
            std::vector<uint8_t> colours(1024);
            for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 7);
            pack.files[stem + ".p16"] = colours;
        }
        render::InstallWaveStages();
        render::InstallBirdStages();
    }
    // The terrain under the whole map, tiles of kinds 1, 2, 3, 4 and 129 in turn, and the grass of every node.
    void Ground(std::mt19937& rng) {
        engine::SetAnimatedGroundReleaseHook(render::ReleaseAnimGround);
        render::InstallGroundStage();
        const core::Rectangle& b = world::MapGrid->pixelBounds;
        fixtures::TerrainFileSpec spec;
        spec.columns = uint32_t((b.right + render::TerrainMarginX()) / render::TerrainTileWidth() + 1);
        spec.rows = uint32_t((b.bottom + render::TerrainMarginY()) / render::TerrainTileHeight() + 1);
        for (int32_t i = 0; i < 256; ++i) spec.palette[size_t(i)] = uint16_t(0x0841 * (i % 31) + i);
        auto block = [](size_t n, uint32_t seed) {
            std::vector<uint8_t> v(n);
            for (size_t k = 0; k < n; ++k) v[k] = uint8_t(k * 5 + seed * 17 + k / 56);
            return v;
        };
        for (uint32_t i = 0; i < spec.columns * spec.rows; ++i) {
            switch (i % 5) {
                case 0: spec.tiles.push_back({1, block(2688, i)}); break;
                case 1: spec.tiles.push_back({2, block(1344, i)}); break;
                case 2: spec.tiles.push_back({3, block(672, i)}); break;
                case 3: spec.tiles.push_back({4, fixtures::TerrainReference(int16_t(i - 3))}); break;
                default: {
                    std::vector<uint8_t> both = block(2688, i);
                    const std::vector<uint8_t> depth(2688, uint8_t(i & 63));
                    both.insert(both.end(), depth.begin(), depth.end());
                    spec.tiles.push_back({129, both});
                }
            }
        }
        // Set as a map's "MAP_GBI" sets it, so that the start of the view keeps it.
        pack.files["groundbi\\bench.gbi"] = fixtures::TerrainFile(spec);
        render::SetTerrain("groundbi\\bench.gbi");
        world::GrassCount = 1;
        world::tdefgrasstype& t = world::DefGrass.type[1];
        t.name = "Meadow";
        t.untrampledCount = 4;
        t.trampledCount = 2;
        for (int32_t state = 1; state <= 2; ++state)
            for (int32_t v = 0; v < (state == 1 ? 4 : 2); ++v) {
                const std::string name = engine::GraphicsFolder("grass") + "bench" + std::to_string(state * 10 + v);
                (state == 1 ? t.untrampled : t.trampled)[size_t(v)] = name;
                // Blades: every other column, taller with the frame.
                std::vector<fixtures::SetFrame> frames;
                for (int32_t f = 1; f <= 15; ++f) {
                    engine::FramePicture pic(18, 24);
                    for (int32_t y = 0; y < 24; ++y)
                        for (int32_t x = 0; x < 18; ++x) {
                            engine::FramePixel& p = pic.At(x, y);
                            p.opaque = (x + v) % 2 == 0 && y >= 24 - f - (x * 7 + v) % 9;
                            p.index = uint8_t(1 + (x * 5 + y * 3 + v) % 200);
                        }
                    frames.push_back({18, 24, -9, -20, {}, engine::EncodeFrame('Z', pic)});
                }
                pack.files[name + ".gmz"] = fixtures::SetFile('Z', frames);
                std::vector<uint8_t> colours(1024);
                for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 7 + v);
                pack.files[name + ".p16"] = colours;
                engine::AssetSlot& slot = engine::GeneralAssetTables().grass[1][size_t(state - 1)].emplace_back();
                engine::LoadPicSetZ(name, slot.set, slot.palette, false);
            }
        render::prepare_grass_palettes();
        world::ForEachNode(*world::MapGrid, [&rng](int32_t nx, int32_t ny) {
            world::tmapnode& n = world::MapNode(nx, ny);
            n.rememberedCover = uint8_t(1 + rng() % 255);
            n.rememberedGrowth = uint8_t(rng() & 0xC0);
            n.rememberedFlags = 2;
        });
    }
    // Oil sources and mines on hexes inside the view, with their logos.
    void Markers(std::mt19937& rng) {
        for (const char* logo : {"ropa", "mina"}) {
            const std::string name = engine::GraphicsFolder("misc") + "loga\\logo_" + logo;
            std::vector<fixtures::SetFrame> frames;
            for (int32_t f = 0; f < 16; ++f) {
                engine::FramePicture pic(16, 12);
                for (engine::FramePixel& p : pic.pixels) {
                    p.opaque = true;
                    p.level = 8;
                    p.word = uint16_t(0x8000 + f * 0x0841);
                }
                frames.push_back({16, 12, -8, -6, {}, engine::EncodeFrame('A', pic)});
            }
            pack.files[name + ".gma"] = fixtures::SetFile('A', frames);
            engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
            engine::LoadPicSetA(name, slot.set, false);
        }
        const world::ViewState& v = world::ViewOrigin;
        const core::EditionConstants& e = core::CurrentEdition();
        const int32_t firstRow = v.y / e.rowStep + 2;
        for (int32_t i = 0; i < 60; ++i) {
            const int32_t row = firstRow + int32_t(rng() % 55);
            const int32_t column = (row + 1) / 2 + v.x / e.columnStep + 2 + int32_t(rng() % 50);
            world::MapMarker& m = world::MapMarkerList.entries[++world::MapMarkerList.count];
            m.x = column;
            m.y = row;
            m.kind = uint8_t(i % 2 == 0 ? 1 : 156 + i % 100);
            m.visible.Fill(1);
        }
    }
    // The selection frames and bars ('X' sets with their palettes), every tenth unit selected.
    void SelectionMarks() {
        for (const char* mark : {"ramecky", "hp_lidi", "hp_auta", "hp_budovy"}) {
            const std::string name = engine::GraphicsFolder("misc") + "selekce\\" + mark;
            std::vector<fixtures::SetFrame> frames;
            for (int32_t f = 0; f < 162; ++f) {
                engine::FramePicture pic(24, 4);
                for (engine::FramePixel& p : pic.pixels) {
                    p.opaque = true;
                    p.level = 8;
                    p.index = uint8_t(1 + f % 200);
                }
                frames.push_back({24, 4, -12, -2, {}, engine::EncodeFrame('X', pic)});
            }
            pack.files[name + ".gmx"] = fixtures::SetFile('X', frames);
            std::vector<uint8_t> colours(512);
            for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 3);
            pack.files[name + ".p16"] = colours;
            engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
            engine::LoadPicSetX(name, slot.set, slot.palette);
        }
        // The overlay pass finds a unit on its hex: each selected one stands on a hex of its own in the view, every
        // third hex of every fourth row.
        const world::ViewState& v = world::ViewOrigin;
        const core::EditionConstants& e = core::CurrentEdition();
        int32_t row = v.y / e.rowStep + 4;
        int32_t column = (row + 1) / 2 + v.x / e.columnStep + 2;
        int32_t n = 0;
        for (world::tmapobject& o : world::TableObjects()) {
            if (o.kind != world::ObjectKind::Human && o.kind != world::ObjectKind::Vehicle &&
                o.kind != world::ObjectKind::Building)
                continue;
            o.selected = n++ % 10 == 0;
            if (!o.selected) continue;
            world::tmapcell& cell = world::MapCell(column, row);
            cell.occupant = &o;
            cell.drawBits |= 2;
            column += 3;
            if (column > (row + 1) / 2 + (v.x + Width) / e.columnStep - 2) {
                row += 4;
                column = (row + 1) / 2 + v.x / e.columnStep + 2;
            }
        }
    }
    // The fog border, the sectors and the outline shapes, the fog no longer revealed.
    void AddFogBorder() {
        const world::ViewState& v = world::ViewOrigin;
        world::ForEachHex(*world::MapGrid, [&v](int32_t x, int32_t y) {
            const int32_t sx = world::HexToScreen(x, y).x - v.x;
            world::MapCell(x, y).fog = sx < Width / 2 ? 1 : sx < 3 * Width / 4 ? 2 : 4;
        });
        render::BuildSectorGrid();
        render::BuildHexShapes();
        render::InstallSectorStage();
        world::RevealAll = 0;
        // The units and buildings in the seen half are seen by the player's team, so their makers compose them.
        const int32_t team = world::SideTeam[world::PlayerSide];
        for (world::tmapobject& o : world::TableObjects()) {
            int32_t sx = 0;
            if (o.kind == world::ObjectKind::Human) sx = static_cast<world::tclovek&>(o).fromToXY[1];
            if (o.kind == world::ObjectKind::Vehicle) sx = static_cast<world::tvehicle&>(o).fromToXY[1];
            if (o.kind == world::ObjectKind::Building) sx = world::HexToScreen(o.x, o.y).x;
            if (sx - v.x < Width / 2 && team >= 0 && team <= 8) o.seenBy[team] = 1;
        }
    }
    ~Scene() {
        render::RemoveWaveStages();
        render::RemoveBirdStages();
        render::UninstallStatusMarks();
        render::UninstallOverlayStage();
        render::FreeGameOverlays();
        render::FreeGround();
        render::FreeTerrain();
        render::UninstallGroundStage();
        render::FreeHexShapes();
        render::FreeSectorGrid();
        world::ClearObjectTable();
        render::FreeSpritePalettes();
        for (auto& type : engine::GeneralAssetTables().grass)
            for (auto& state : type) state.clear();
        world::DefGrass = {};
        world::DefVehicles = {};
        world::DefBuildings.building[1] = {};
        render::ResetFrameAdders();
        world::GrassCount = 0;
        engine::FreeAssetTables();
        engine::SetAnimatedGroundReleaseHook(nullptr);
        render::ResetViewFrame();
        render::ResetViewStages();
        world::ResetWorldState();
        engine::SetViewGeometryHook(nullptr);
        sets.clear();
        engine::ResetRedrawRects();
    }
};

enum Case { RedrawAll, Scroll8, Still, HumansChanged, FogBorder };

void Frames(benchmark::State& state) {
    const double memcpyUs = MemcpyMicroseconds();
    // The edition first: the scene's hexes, folders and tiles follow it.
    const core::ScopedEdition edition(state.range(2) != 0 ? core::EditionKind::Full : core::EditionKind::Small);
    Scene scene;
    if (!render::TerrainLoaded()) {
        state.SkipWithError("the terrain tiles were not loaded");
        return;
    }
    const auto which = static_cast<Case>(state.range(0));
    render::SetGroundCacheEnabled(state.range(1) != 0);
    // The stages timed: the ground, the overlay pass (its restore and its drawing); the objects are the rest.
    using Clock = std::chrono::steady_clock;
    Clock::duration groundTime{}, overlayTime{};
    render::ViewStageHooks& stages = render::ViewStages();
    auto timed = [](std::function<void()> stage, Clock::duration& spent) {
        return [stage, &spent] {
            const auto from = Clock::now();
            stage();
            spent += Clock::now() - from;
        };
    };
    stages.redrawGround = timed(stages.redrawGround, groundTime);
    stages.restoreGameOverlays = timed(stages.restoreGameOverlays, overlayTime);
    stages.drawGameOverlays = timed(stages.drawGameOverlays, overlayTime);
    scene.humansChanged = which == HumansChanged;
    if (which == FogBorder) scene.AddFogBorder();
    int32_t step = 8;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (which == RedrawAll || which == FogBorder) render::RequestViewRedraw();
        if (which == Scroll8) {
            world::ViewOrigin.x += step;
            step = -step;
        }
        render::ViewFrame();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    const double frameUs = spent.count() / double(state.iterations());
    auto perFrame = [&state](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / double(state.iterations());
    };
    state.counters["ground_us"] = perFrame(groundTime);
    state.counters["overlay_us"] = perFrame(overlayTime);
    state.counters["objects_us"] = frameUs - perFrame(groundTime) - perFrame(overlayTime);
    state.counters["fps"] = 1e6 / frameUs;
    state.counters["memcpy_us"] = memcpyUs;
    state.counters["frame/memcpy"] = frameUs / memcpyUs;
    // The trees and crates whose makers composed a picture in the last frame (those inside the view).
    int32_t composed = 0;
    for (int32_t i = 1; i <= world::EnvElementCount(); ++i)
        composed += !static_cast<render::TRegPic*>(world::EnvElementAt(i)->pic1.get())->Items().empty();
    for (world::tmapobject* crate : world::OffTableObjects())
        composed += crate->pic1 && !static_cast<render::TRegPic*>(crate->pic1.get())->Items().empty();
    state.counters["made_trees_crates"] = composed;
    // The humans whose head the human maker composed in the last frame.
    const engine::AssetSlot* head = engine::ObjectSprite(engine::GraphicsFolder("people") + "m-0head");
    int32_t heads = 0;
    for (world::tmapobject& o : world::TableObjects())
        if (o.kind == world::ObjectKind::Human && o.pic1 && head != nullptr)
            for (const auto* item : static_cast<render::TRegPic*>(o.pic1.get())->Items())
                heads += item->set == head->set.get();
    state.counters["made_heads"] = heads;
    // The vehicles whose chassis, wheels and turret the vehicle maker composed in the last frame.
    int32_t vehicles = 0;
    for (world::tmapobject& o : world::TableObjects())
        if (o.kind == world::ObjectKind::Vehicle && o.pic1)
            vehicles += static_cast<render::TRegPic*>(o.pic1.get())->Items().size() == 5;
    state.counters["made_vehicles"] = vehicles;
    // The selection frames the last frame's overlay pass drew: one per selected unit in view.
    const engine::AssetSlot* frames = engine::GeneralAsset("misc\\selekce\\ramecky");
    int32_t marks = 0;
    for (const render::TRegBackItem* item : render::OverlayRegister()->Items())
        marks += frames != nullptr && item->set == frames->set.get();
    state.counters["selection_frames"] = marks;
    // The buildings whose shadow and body the building maker composed in the last frame.
    int32_t buildings = 0;
    for (world::tmapobject& o : world::TableObjects())
        if (o.kind == world::ObjectKind::Building && o.pic1)
            buildings += static_cast<render::TRegPic*>(o.pic1.get())->Items().size() == 2;
    state.counters["made_buildings"] = buildings;
    // The waves and birds of the last frame: wave items, and a bird's shadow and body.
    int32_t waves = 0;
    for (const render::TRegBackItem* item : render::OverlayRegister()->Items()) waves += item->kind == render::BackPath;
    state.counters["waves_drawn"] = waves;
    state.counters["birds"] = render::BirdCount();
    state.counters["waves"] = double(render::WaveList().size());
    state.counters["ground_blocks"] = render::GroundCacheBlocks();
    state.counters["ground_cache_MB"] = double(render::GroundCacheBytes()) / (1 << 20);
    // The largest map (200 rows of up to 161 hexes) in whole blocks, in each edition, and the most the cache holds.
    for (const core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        const core::EditionConstants& e = core::EditionConstantsOf(kind);
        const int64_t across = (161 * e.columnStep + 2 * e.columnStep) / render::GroundBlockSize + 2;
        const int64_t down = (200 * e.rowStep + 4 * e.cellHeight) / render::GroundBlockSize + 2;
        state.counters[std::string("ground_map_MB_") + std::string(e.name)] =
            double(across * down * render::GroundBlockBytes()) / (1 << 20);
    }
    state.counters["ground_cache_max_MB"] = double(render::MaxGroundBlocks * render::GroundBlockBytes()) / (1 << 20);
}
// Each case with the composed ground (cache 1) and with the ground drawn from the tiles and pictures (cache 0), in
// the small edition (full 0) and the full one (full 1).
BENCHMARK(Frames)
    ->ArgNames({"case", "cache", "full"})
    ->ArgsProduct({{RedrawAll, Scroll8, Still, HumansChanged, FogBorder}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
