/*
 * Flies birds over a rectangular area and queues each as a shadow on the ground and a body raised
 * by its height. The overlay stage table drives it: pictures are loaded, an area is set, then each
 * step tops up the pool and moves the birds, and drawing shows the state that step left. A bird
 * strings glides, flaps and turns together until it passes the area's margin, when its slot is
 * refilled or given up. Positions, heights and speeds are kept in thousandths.
 */
#include "render/birds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "core/edition.h"
#include "core/random_streams.h"
#include "engine/assets/asset_loaders.h"
#include "engine/color_profile.h"
#include "engine/pic_set.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/screen_sectors.h"
#include "world/game_state.h"

namespace render {

namespace {

// Birds are numbered from 1 and bird n sits at index n, so slot 0 stays unused.
std::array<Bird, BirdSlots + 1> gPool;
int32_t gCount = 0;
// The target for gCount. Lowering it removes no bird in flight: the count shrinks as birds leave
// the area.
int32_t gWanted = 0;
int32_t gKind2Percent = 50;
// Right below left means no area is set, and then nothing spawns or steps.
core::Rectangle gArea{0, 0, -1, -1};

struct BirdKindPictures {
    std::unique_ptr<engine::TPicSet> body;
    std::unique_ptr<engine::TPicSet> shadow;
    uint16_t* palette = nullptr;
};
std::array<BirdKindPictures, 3> gKinds;

int32_t R(int32_t n) {
    return core::RandomStream9(n);
}

bool AreaSet() {
    return gArea.right >= gArea.left && gArea.bottom >= gArea.top;
}

const engine::TPicSet* Loaded(const std::unique_ptr<engine::TPicSet>& set) {
    return set != nullptr && set->Loaded() ? set.get() : nullptr;
}

void FreePictures() {
    for (BirdKindPictures& k : gKinds) {
        k.body.reset();
        k.shadow.reset();
        if (k.palette != nullptr) engine::UnregisterPalette(k.palette);
    }
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

std::array<Bird, BirdSlots + 1>& BirdPool() {
    return gPool;
}

int32_t& BirdCount() {
    return gCount;
}

// Thousandths of a step to the right. Any angle is wrapped first: -60 becomes 300, and with the 30
// added sin 330 gives -500.
int32_t BirdDirX(int32_t d) {
    const double a = double(((d % 360 + 360) % 360) + 30) * std::numbers::pi / 180.0;
    return static_cast<int32_t>(std::lround(std::sin(a) * 1000.0));
}

// Positive is up the screen, so BirdTick subtracts it. The vertical part is flattened for the
// slanted view: direction 0 gives 1000 x 0.866 x 0.749 = 649.
int32_t BirdDirY(int32_t d) {
    const double a = double(((d % 360 + 360) % 360) + 30) * std::numbers::pi / 180.0;
    const double flatten = std::sin(48.5 * std::numbers::pi / 180.0);
    return static_cast<int32_t>(std::lround(std::cos(a) * 1000.0 * flatten));
}

void InitBirds() {
    gCount = 0;
    gArea = {0, 0, -1, -1};
    FreePictures();
    const std::string folder = engine::GraphicsFolder("enviroment");
    for (int32_t k = 1; k <= 2; ++k) {
        const std::string stem = folder + "ptak" + std::to_string(k);
        BirdKindPictures& p = gKinds[size_t(k)];
        p.body = std::make_unique<engine::TPicSet>(stem + ".gmx");
        p.shadow = std::make_unique<engine::TPicSet>(stem + ".gms");
        p.palette = engine::LoadP16Palette(stem + ".p16");
        if (p.palette != nullptr) engine::RegisterPalette(p.palette, 0, 0, "eagle", k);
    }
}

void SetBirdArea(const core::Rectangle& area) {
    gArea = area;
}

const core::Rectangle& BirdArea() {
    return gArea;
}

// Leaves the area and the pictures in place, unlike InitBirds, which leaves the wanted number and
// the percentage.
void ResetBirds() {
    gCount = 0;
    gWanted = 0;
    gKind2Percent = 50;
}

void GetBirdsState(int32_t& wanted, int32_t& percent) {
    wanted = gWanted;
    percent = gKind2Percent;
}

void SetBirdsState(int32_t wanted, int32_t percent) {
    // The pool holds 50: a saved or scripted number above it would overrun it.
    gWanted = Clamp(wanted, 0, BirdSlots);
    gKind2Percent = percent;
}

void SpawnBird(int32_t n) {
    if (n < 1 || n > BirdSlots || !AreaSet()) return;
    Bird& b = gPool[size_t(n)];
    b = Bird{};
    const int32_t L = gArea.left, T = gArea.top, Rt = gArea.right, B = gArea.bottom;
    const int32_t W = Rt - L, H = B - T;
    // A bird starts on one edge, heading inward. With left 0 and width 800, a draw of 100 on the
    // bottom edge gives x = 200, left of the middle, so direction 0 takes it up and to the right.
    switch (R(4)) {
        case 0:
            b.x = L + R(3 * W / 4) + W / 8;
            b.y = B;
            b.direction = W / 2 > b.x ? 0 : 300;
            break;
        case 1:
            b.x = L + R(3 * W / 4) + W / 8;
            b.y = T;
            b.direction = W / 2 > b.x ? 120 : 180;
            break;
        case 2:
            b.y = T + R(3 * H / 4) + H / 8;
            b.x = L;
            b.direction = 60;
            break;
        default:
            b.y = T + R(3 * H / 4) + H / 8;
            b.x = Rt;
            b.direction = 240;
            break;
    }
    b.height = R(101) + 100;
    b.speed = R(1500) + 2000;
    b.state = 0;
    // A new bird counts as just seen, so it is drawn for the grace time even over fog.
    b.lastSeenTick = world::CurrentTick;
    b.x *= 1000;
    b.y *= 1000;
    b.height *= 1000;
    b.kind = R(100) < gKind2Percent ? 2 : 1;
    const engine::TPicSet* body = Loaded(gKinds[size_t(b.kind)].body);
    // Chosen at spawn from the loaded body, so the pictures must be set up before; without them
    // the class is 2.
    b.frameClass = body != nullptr && body->MaxFrame() > 77 ? 1 : 2;
}

namespace {

// Picks a manoeuvre allowed at the bird's height and sets it up.
void PickManoeuvre(Bird& b) {
    const bool aloft = b.height > BirdMinHeight;
    // At the minimum height a glide or a turn is drawn again until a flap comes up, the one
    // manoeuvre that climbs.
    for (;;) {
        const int32_t d = R(150);
        const int32_t glideEnd = b.frameClass == 1 ? 50 : 10;
        const int32_t flapEnd = b.frameClass == 1 ? 100 : 120;
        if (d < glideEnd) {
            if (!aloft) continue;
            b.state = 1;
            b.ticksLeft = R(30) + 30;
            b.heightChange = -R(50) - 50;
            b.speedChange = -20;
        } else if (d < flapEnd) {
            b.state = 2;
            // Whole wing cycles of 24 ticks, so a flap ends on the phase it began with.
            b.ticksLeft = (R(3) + 1) * 24;
            b.flapPhase = 0;
            b.heightChange = R(400) + 100;
            b.speedChange = 30;
        } else {
            if (!aloft) continue;
            b.state = 3;
            const int32_t a = R(6) + 1;
            const int32_t c = R(6) + 1;
            // The smaller of two draws makes short turns likelier. With k = 6 the target equals
            // the present direction, a full circle.
            const int32_t k = std::min(a, c);
            if (R(2) == 0) {
                b.turnRate = -2 - R(3);
                b.targetDirection = (b.direction + 360 - 60 * k) % 360;
            } else {
                b.targetDirection = (b.direction + 60 * k) % 360;
                b.turnRate = R(3) + 2;
            }
            b.heightChange = -R(200) - 200;
            b.speedChange = -10;
        }
        return;
    }
}

}  // namespace

void BirdTick(int32_t n) {
    if (n < 1 || n > BirdSlots) return;
    Bird& b = gPool[size_t(n)];
    if (b.state == BirdOutOfArea) {
        // The last wanted bird is not refilled here: its slot is given up, and BirdsTick spawns it
        // anew on the next step.
        if (n < gWanted) {
            SpawnBird(n);
        } else {
            // The count shrinks from the end alone, so a surplus bird in a lower slot waits until
            // those above it have gone.
            if (n == gCount) --gCount;
            return;
        }
    }
    while (b.state < 1) PickManoeuvre(b);
    switch (b.state) {
        case 1:
            if (--b.ticksLeft <= 0) b.state = -1;
            break;
        case 2:
            b.flapPhase = uint8_t((b.flapPhase + 1) % 24);
            if (--b.ticksLeft <= 0) b.state = -2;
            break;
        case 3:
            b.direction = (b.direction + 360 + b.turnRate) % 360;
            // The test is for equality, so the turn rate must divide the 60-degree steps: from 300
            // to 60 at 4 a tick takes 30 ticks, while a rate of 7 could step over the target.
            if (b.direction == b.targetDirection) b.state = -3;
            break;
        default: break;
    }
    b.height = Clamp(b.height + b.heightChange, BirdMinHeight, BirdMaxHeight);
    b.speed = Clamp(b.speed + b.speedChange, 2000, 3500);
    b.x += BirdDirX(b.direction) * b.speed / 1000;
    b.y -= BirdDirY(b.direction) * b.speed / 1000;
    const bool small = core::CurrentEdition().small;
    const int32_t side = small ? 36 : 56, top = small ? 64 : 96, bottom = small ? 256 : 384;
    if (b.x < (gArea.left - side) * 1000 || b.x > (gArea.right + side) * 1000 || b.y < (gArea.top - top) * 1000 ||
        b.y > (gArea.bottom + bottom) * 1000)
        b.state = BirdOutOfArea;
}

void BirdsTick() {
    if (!AreaSet()) return;
    while (gCount < gWanted) {
        ++gCount;
        SpawnBird(gCount);
    }
    // Taken before the loop because BirdTick may lower gCount.
    const int32_t count = gCount;
    for (int32_t n = 1; n <= count; ++n) BirdTick(n);
}

int32_t BirdFrame(int32_t n) {
    if (n < 1 || n > BirdSlots) return 0;
    const Bird& b = gPool[size_t(n)];
    // Frames 1 to 36 are the turn, one per 10 degrees; the six headings' groups follow from 37.
    // Direction 120 at phase 13 gives 48 + 37 + 13 = 98 in class 1 and 12 + 37 + 3 = 52 in class
    // 2.
    const int32_t group = (b.direction / 60) * (b.frameClass == 1 ? 24 : 6) + 37;
    // A finished manoeuvre has its state negated, and its picture stays up until the next tick
    // picks another.
    switch (std::abs(b.state)) {
        case 1: return group;
        case 2: return group + (b.frameClass == 1 ? b.flapPhase : b.flapPhase / 4);
        case 3: return b.direction / 10 + 1;
        default: return 0;
    }
}

bool DrawBird(int32_t n) {
    const int32_t frame = BirdFrame(n);
    if (frame == 0) return false;
    Bird& b = gPool[size_t(n)];
    const int32_t gx = b.x / 1000, gy = b.y / 1000, by = (b.y - b.height) / 1000;
    // The ground point decides, not the raised body, so a bird in the margin flies on undrawn.
    if (!core::PointInRect(gx, gy, gArea)) return false;
    if (world::RevealAll != 0 || (GetSectorFog(gx, gy) & 1) != 0)
        b.lastSeenTick = world::CurrentTick;
    else if (world::CurrentTick - b.lastSeenTick > BirdSeenGrace)
        return false;
    const BirdKindPictures& p = gKinds[size_t(std::clamp(b.kind, 1, 2))];
    const int32_t vx = world::ViewOrigin.x, vy = world::ViewOrigin.y;
    OverlayAddPic(gx - vx, gy - vy, Loaded(p.shadow), frame, nullptr);
    OverlayAddPic(gx - vx, by - vy, Loaded(p.body), frame, p.palette);
    return true;
}

void DrawBirds() {
    for (int32_t n = 1; n <= gCount; ++n) DrawBird(n);
}

void InstallBirdStages() {
    OverlayStages& s = OverlayStageTable();
    s.setUpBirds = InitBirds;
    s.startBirds = SetBirdArea;
    s.clearBirds = ResetBirds;
    s.stepBirds = BirdsTick;
    s.drawBirds = DrawBirds;
}

// Empty functions take the stages' places before the pictures are freed, so the table never calls
// into the birds without them.
void RemoveBirdStages() {
    OverlayStages& s = OverlayStageTable();
    s.setUpBirds = [] {};
    s.startBirds = [](const core::Rectangle&) {};
    s.clearBirds = [] {};
    s.stepBirds = [] {};
    s.drawBirds = [] {};
    FreePictures();
}

}  // namespace render
