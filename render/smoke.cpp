/*
 * Runs a vehicle's smoke as a ring in its record, with the oldest puff at the head and a waiting
 * one at the far end. On each fourth tick the puffs age, and may die or be born; on the others
 * they just drift. A birth queues the next waiting puff, so the first puff from the init or level
 * call keeps the chain going. The record holds a pointer to its emitter, while the emitter itself
 * is owned here until its release.
 */
#include "render/smoke.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "render/overlay_pass.h"
#include "render/wind.h"
#include "world/game_state.h"

namespace render {

namespace {

using Puff = world::tvehicle::SmokeElement;
constexpr int32_t SmokeSlots = world::tvehicle::SmokeRingSize;
// One slot stays free between tail and head.
constexpr int32_t MostPuffs = SmokeSlots - 1;

int32_t Draw17(int32_t n) {
    return core::RandomStream17(n);
}

// r(n) - r(n), the first draw first.
int32_t Spread17(int32_t n) {
    const int32_t a = Draw17(n);
    return a - Draw17(n);
}

// Sums as the 32-bit values wrap.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The double modulo also takes indexes below 0 and past the end: with 15 slots, -1 gives 14 and 17
// gives 2.
Puff& RingSlot(world::tvehicle& v, int32_t i) {
    return v.smokeRing[static_cast<size_t>(((i % SmokeSlots) + SmokeSlots) % SmokeSlots)];
}

// The tail slot joins the ring as a puff that waits with the age.
void QueuePuff(world::tvehicle& v, int32_t age) {
    Puff& p = RingSlot(v, SmokeTail(v));
    p = Puff();
    p.kind = 2;
    p.values[PuffAge] = age;
    ++v.smokeCount;
}

void DropOldest(world::tvehicle& v) {
    if (v.smokeCount == 0) return;
    RingSlot(v, SmokeHead(v)) = Puff();
    v.smokeStart = static_cast<uint8_t>((SmokeHead(v) + 1) % SmokeSlots);
    --v.smokeCount;
}

void MovePuff(Puff& p) {
    // The wind counts twice, and the 70 hundredths below lift the puff by 0.7 pixel a tick on top
    // of its own speed.
    p.values[PuffX] = WrapAdd(p.values[PuffX], WrapAdd(p.values[PuffVx], 2 * WindValue()));
    p.values[PuffY] = WrapAdd(p.values[PuffY], WrapAdd(p.values[PuffVy], -70));
}

// Every emitter handed out and not yet released. A record freed without the release hook (a test's world reset)
// leaves its emitter here rather than nowhere.
std::vector<std::unique_ptr<SmokeEmitter>>& LiveEmitters() {
    static std::vector<std::unique_ptr<SmokeEmitter>> live;
    return live;
}

const engine::TPicSet* PuffSet(int32_t size) {
    const engine::AssetSlot* slot = engine::GeneralAsset("efects\\ohen\\obl" + std::to_string(size - 1));
    return slot != nullptr ? slot->set.get() : nullptr;
}

}  // namespace

world::SmokeHandle NewSmokeEmitter(int32_t level, int32_t maxAge) {
    auto e = std::make_unique<SmokeEmitter>(SmokeEmitter{3 * level, 6 * level, maxAge});
    // The handle is a bare pointer, taken before the owner moves into the list. The list may grow
    // without moving the emitter itself.
    world::SmokeHandle handle(e.get());
    LiveEmitters().push_back(std::move(e));
    return handle;
}

void InitSmokeEmitter(world::tvehicle& vehicle, int32_t level, int32_t maxAge) {
    vehicle.smoke = NewSmokeEmitter(level, maxAge);
    vehicle.smokeRing = {};
    vehicle.smokeStart = 0;
    vehicle.smokeCount = 0;
    // Age -1 takes one ageing step to reach 0, and the puff is born on the next; one queued with
    // age 0 is born on the first.
    if (level > 0) QueuePuff(vehicle, -1);
}

SmokeEmitter* EmitterOf(world::tvehicle& vehicle) {
    return static_cast<SmokeEmitter*>(vehicle.smoke.get());
}

void ReleaseSmokeEmitter(void* emitter) {
    std::vector<std::unique_ptr<SmokeEmitter>>& live = LiveEmitters();
    const auto it = std::find_if(live.begin(), live.end(), [emitter](const auto& e) { return e.get() == emitter; });
    if (it == live.end()) return;
    std::swap(*it, live.back());
    live.pop_back();
}

void SetSmokeLevel(world::tmapobject& object, int32_t level) {
    auto* v = world::As<world::tvehicle>(&object);
    SmokeEmitter* e = v != nullptr ? EmitterOf(*v) : nullptr;
    if (e == nullptr) return;
    if (level > 0 && v->smokeCount == 0) QueuePuff(*v, 0);
    // Level 3 gives delays from 6 to 9 and level 1 exactly 3. Level 0 sets both to 0, which stops
    // further births.
    e->minDelay = 3 * ((level + 1) / 2);
    e->maxDelay = 3 * level;
}

void SmokeTick(world::tmapobject& object) {
    auto* v = world::As<world::tvehicle>(&object);
    SmokeEmitter* e = v != nullptr ? EmitterOf(*v) : nullptr;
    if (e == nullptr) return;
    const bool ageing = world::CurrentTick % 4 == 0;
    // The puffs as the step finds them: one queued during the step waits from the next one on.
    const int32_t first = SmokeHead(*v);
    const int32_t count = v->smokeCount;
    for (int32_t i = 0; i < count; ++i) {
        Puff& p = RingSlot(*v, first + i);
        if (!ageing) {
            MovePuff(p);
            continue;
        }
        const int32_t oldAge = p.values[PuffAge];
        p.values[PuffAge] = WrapAdd(oldAge, 1);
        if (p.values[PuffAge] > e->maxAge) {
            // Ages fall from the head towards the tail, since a puff is queued at its
            // predecessor's birth, so the puff past the limit is the head. The loop's start and
            // count were taken beforehand, so its slots do not shift.
            DropOldest(*v);
        } else if (oldAge != 0) {
            MovePuff(p);
        } else if (v->smokeCount < MostPuffs && e->maxDelay != 0) {
            const int32_t sx = v->screenX;
            const int32_t sy = v->screenY;
            // One draw after the other, in this order: the operands of a subtraction have none.
            p.values[PuffX] = 100 * sx + Spread17(120);
            p.values[PuffY] = 100 * sy + Spread17(25) - 400;
            p.values[PuffVx] = Spread17(30);
            p.values[PuffVy] = Spread17(30);
            p.kind = Draw17(2) + 2;
            const int32_t wait = e->minDelay + Draw17(e->maxDelay - e->minDelay + 1);
            // The successor reaches 0 after that many ageing steps and is born one later: a wait
            // of 3 means 4 steps, or 16 ticks.
            QueuePuff(*v, -wait);
        } else {
            // With a full ring or no delay the puff stays due at age 0, so the smoke resumes by
            // itself once there is room and a level again.
            p.values[PuffAge] = 0;
        }
    }
}

void DrawSmokePuffs(world::tvehicle& vehicle) {
    const world::ViewState& view = world::ViewOrigin;
    for (int32_t i = vehicle.smokeCount - 1; i >= 0; --i) {
        const Puff& p = RingSlot(vehicle, vehicle.smokeStart + i);
        const int32_t age = p.values[PuffAge];
        // At age 0 or below a puff is still waiting and has no birth position yet.
        if (age <= 0 || (p.kind != 2 && p.kind != 3)) continue;
        OverlayAddPic(p.values[PuffX] / 100 - view.x, p.values[PuffY] / 100 - view.y - 23, PuffSet(p.kind), age,
                      nullptr);
    }
}

}  // namespace render
