#include "render/human_sprites.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/sprite_parts.h"
#include "render/terrain_tiles.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/rules_people.h"

namespace render {

namespace {

using sprite_parts::ActivityIn;
using sprite_parts::Add;
using sprite_parts::Duration;
using sprite_parts::FramesOf;
using sprite_parts::Mod;
using sprite_parts::ShadowOf;
using sprite_parts::SlotLoaded;

#include "render/human_tables.inc"

constexpr int32_t BaseDepth = 32;
constexpr int32_t BreastworkDepth = 22;
constexpr int32_t BreastworkDrop = 10;

// ---- Picture sets

// Found slots, forgotten when the asset tables are loaded anew.
template <class Find>
const engine::AssetSlot* Cached(std::tuple<int32_t, int32_t, int32_t, int32_t> key, Find find) {
    static sprite_parts::SlotCache<std::tuple<int32_t, int32_t, int32_t, int32_t>> slots;
    return slots.Get(key, find);
}

enum SetKind { BodySet, FallenSet, HeadSet, CarrySet, FlashSet, RippleSet, PlaceholderSet, DigitSet };

std::string BodyName(const world::tclovek& h) {
    const std::string picture = engine::HumanPictureName(h.humanClass, h.nation, h.gender);
    return picture.empty() ? std::string() : engine::GraphicsFolder("people") + picture;
}
std::string HeadName(const world::tclovek& h) {
    return engine::GraphicsFolder("people") + (h.gender == 1 ? "m-" : "w-") + std::to_string(h.headVariant) + "head";
}

const engine::AssetSlot* BodySlot(const world::tclovek& h) {
    return Cached({BodySet, h.humanClass, h.nation, h.gender}, [&]() -> const engine::AssetSlot* {
        const std::string name = BodyName(h);
        return name.empty() ? nullptr : engine::ObjectSprite(name);
    });
}
const engine::AssetSlot* FallenSlot(const world::tclovek& h) {
    return Cached({FallenSet, h.humanClass, h.nation, h.gender}, [&]() -> const engine::AssetSlot* {
        const std::string name = BodyName(h);
        return name.empty() ? nullptr : engine::ObjectSprite(name + "-fal");
    });
}
const engine::AssetSlot* HeadSlot(const world::tclovek& h) {
    return Cached({HeadSet, h.gender, h.headVariant, 0}, [&] { return engine::ObjectSprite(HeadName(h)); });
}
const engine::AssetSlot* CarrySlot(const world::tclovek& h) {
    return Cached({CarrySet, h.nation, h.gender, h.cargoMaterial}, [&]() -> const engine::AssetSlot* {
        static constexpr const char* Nations[4] = {"u", "u", "a", "r"};
        if (h.nation > 3 || h.cargoMaterial < 1 || h.cargoMaterial > 4) return nullptr;
        const std::string number = std::to_string(h.cargoMaterial);
        if (world::HumanClassType(&h) == 6) return engine::GeneralAsset("people\\opicak-box" + number);
        return engine::GeneralAsset(std::string("people\\") + Nations[h.nation] + (h.gender == 2 ? "-f" : "-m") +
                                    "-eng-box" + number);
    });
}
const engine::AssetSlot* GeneralSet(SetKind kind, int32_t n, const char* name) {
    return Cached({kind, n, 0, 0}, [&] { return engine::GeneralAsset(name); });
}
const engine::AssetSlot* FlashSlot(int32_t n) {
    return Cached({FlashSet, n, 0, 0},
                  [n] { return engine::GeneralAsset("efects\\flash\\flash_" + std::to_string(n)); });
}

const world::tdefclass* ClassOf(const world::tclovek& h) {
    if (h.humanClass < 1 || h.humanClass > world::MaxClass) return nullptr;
    return &world::DefHuman.humanClass[size_t(h.humanClass)];
}
int32_t FramesPerDirection(const world::tclovek& h) {
    const world::tdefclass* c = ClassOf(h);
    return c != nullptr ? c->animCount : 0;
}
const world::AttackBlock* SelectedAttack(const world::tclovek& h) {
    const world::tdefclass* c = ClassOf(h);
    if (c == nullptr || h.selectedAttack < 1 || h.selectedAttack > world::MaxClassAttacks) return nullptr;
    return &c->attacks[size_t(h.selectedAttack - 1)];
}

const uint16_t* BodyPalette(const world::tclovek& h) {
    const ObjectPalettes* p = PalettesOf(h);
    return p != nullptr ? p->body : nullptr;
}

// ---- Shared steps

world::HexPos StepBack(const world::tclovek& h) {
    return world::StepHex({h.x, h.y}, Mod(h.moveDir + 3, 6));
}

void Interpolate(const world::tclovek& h, int32_t elapsed, int32_t& x, int32_t& y) {
    const int32_t d = Duration(h);
    const auto& p = h.fromToXY;
    x = p[1] + (p[3] - p[1]) * elapsed / d;
    y = p[2] + (p[4] - p[2]) * elapsed / d;
}

// The dying animation; true when the human is dying (drawn or not).
bool AddDyingFrames(TRegPic& pic, world::tclovek& h) {
    if (h.dying == 0) return false;
    const world::HexPos from = StepBack(h);
    const world::ScreenPos at = world::HexToScreen(from.x, from.y);
    const world::ScreenPos own = world::HexToScreen(h.x, h.y);
    h.screenX = own.x;
    h.screenY = own.y;
    if (h.dying < 1) return true;
    const int32_t frame = 12 * h.dir + std::min((h.dying - 1) / 3 + 1, 12);
    const engine::AssetSlot* fallen = FallenSlot(h);
    if (SlotLoaded(fallen)) {
        const ObjectPalettes* p = PalettesOf(h);
        Add(pic, at.x, at.y, nullptr, frame, ShadowOf(fallen), BaseDepth);
        Add(pic, at.x, at.y, p != nullptr ? p->fallen : nullptr, frame, FramesOf(fallen), BaseDepth);
    }
    return true;
}

int32_t StrideFrame(const RangePair& r, const world::tclovek& h, int32_t elapsed) {
    const int32_t half = r.count / 2;
    int32_t f = half * (elapsed - 1) / Duration(h) + r.first + 1;
    if (h.animLegs) f += half;
    return std::min(f, r.first + r.count);
}

bool Aims(const world::tclovek& h) {
    return h.aiming || h.aimHold > 0;
}

std::string Digits(int32_t n) {
    return std::to_string(n);
}

}  // namespace

// ---- Tables

std::span<const AnimSequence> AnimSequenceTable() {
    return AnimSequenceRows;
}
std::span<const ClassRangeRow> ClassRangeTable() {
    return ClassRangeRows;
}
std::span<const ClassRangeRow> FixedRangeTable() {
    return FixedRangeRows;
}

int32_t AnimSequenceFrame(int32_t s, int32_t e, int32_t d, int32_t& direction) {
    if (s < 0 || s >= 81) return 0;
    const AnimSequence& q = AnimSequenceRows[s];
    if (d < 1) d = 1;
    const int32_t k = std::clamp((e - 1) * q.count / d, 0, q.count - 1);
    direction = Mod(direction + q.steps[size_t(k)].turn, 6);
    return q.steps[size_t(k)].frame;
}

int32_t AnimSequenceTime(int32_t s, int32_t e, int32_t d) {
    if (s < 0 || s >= 81) return e;
    const int32_t n = AnimSequenceRows[s].count;
    if (d < 1) d = 1;
    return d * ((e - 1) * n / d) / n;
}

RangeRecord HumanRangeRecord(int32_t humanClass, int32_t classType, int32_t nation, int32_t gender,
                             int32_t selectedAttack) {
    if (classType == 6)
        for (const ClassRangeRow& row : FixedRangeRows)
            if (row.humanClass == humanClass) return row.pairs;
    if (nation == 0) nation = 1;
    int32_t slot = gender;
    if (classType == 5 && (selectedAttack == 1 || selectedAttack == 2)) slot = selectedAttack;
    for (const ClassRangeRow& row : ClassRangeRows) {
        if (row.humanClass != humanClass) continue;
        if (row.nation != 0 && row.nation != nation) continue;
        if (row.slot != 0 && row.slot != slot) continue;
        return row.pairs;
    }
    return RangeRecord{};
}

AimSnap SnapAim(int32_t aim, int32_t facing, int32_t b) {
    const int32_t c = Mod(aim - 6 * facing + 39, 36);
    const int32_t o = (c < 1 || c > 30) ? 1 : std::min(c, b);
    return {o, Mod(6 * facing + o + 33, 36)};
}

// ---- The step

// The variant of a gesture (activity 11) is the phase the simulation started it with (a shot's stroke, a scripted
// animation); the other activities show the variant the animation tick drew for their step.
namespace {
int32_t AnimationVariant(const world::tclovek& h) {
    return h.activity == world::actAnimate ? static_cast<int32_t>(h.phase) : h.activityParam3;
}
}  // namespace

void AnimateHuman(world::tclovek& h) {
    if (h.activityParam3 < 0) throw EAnimationException("obj_typanim<0!");
    int32_t hx = h.x, hy = h.y;
    if (const world::tmapobject* home = h.container.get()) {
        hx = home->x;
        hy = home->y;
    }
    if (!h.activityFlag) {
        const world::ScreenPos c = world::HexToScreen(hx, hy);
        h.screenX = c.x;
        h.screenY = c.y;
        return;
    }
    const int32_t f = h.dir;
    world::HexPos start{hx, hy}, end{hx, hy};
    int32_t endDir = f;
    bool filled = true, flip = false;
    const uint32_t a = h.activity;
    if (ActivityIn(a, {0, 9, 11, 21, 22, 32, 41, 54})) {
    } else if (ActivityIn(a, {14, 15, 19, 20, 35, 36, 42, 43, 44, 45, 46, 47, 50})) {
        h.activityParam3 = core::DrawRandomStream(core::RandomStreamOf::AnimationSteps, 4);
    } else if (a == 8 || a == 34) {
        endDir = Mod(f + 1, 6);
    } else if (a == 7 || a == 33) {
        endDir = Mod(f + 5, 6);
    } else if (a == 17) {
        start = world::StepHex({hx, hy}, Mod(h.moveDir + 3, 6));
    } else if (a == 16) {
        end = world::StepHex({hx, hy}, h.moveDir);
    } else if (a == 2 || a == 38) {
        end = world::StepHex({hx, hy}, f);
        flip = true;
    } else if (a >= 1 && a <= 6) {
        static constexpr int32_t Turn[7] = {0, 5, 0, 1, 2, 3, 4};
        endDir = Mod(f + Turn[a], 6);
        end = world::StepHex({hx, hy}, endDir);
        flip = true;
    } else {
        filled = false;
    }
    auto& r = h.fromToPos;
    if (filled) {
        r[1] = int16_t(start.x);
        r[2] = int16_t(start.y);
        r[3] = int16_t(f);
        r[4] = int16_t(end.x);
        r[5] = int16_t(end.y);
        r[6] = int16_t(endDir);
        if (flip) h.animLegs = !h.animLegs;
    }
    const world::ScreenPos from = world::HexToScreen(r[1], r[2]);
    const world::ScreenPos to = world::HexToScreen(r[4], r[5]);
    h.fromToXY[1] = from.x;
    h.fromToXY[2] = from.y;
    h.fromToXY[3] = to.x;
    h.fromToXY[4] = to.y;
    h.activityFlag = false;
}

// ---- Humans of the ordinary classes

void AddHumanFrames(TRegPic& pic, world::tclovek& h) {
    const uint32_t a = h.activity;
    if (a == 21) return;
    int32_t elapsed = h.activityValue2;
    if (elapsed < 1 && a != 0) elapsed = 1;
    const RangeRecord R =
        HumanRangeRecord(h.humanClass, world::HumanClassType(&h), h.nation, h.gender, h.selectedAttack);
    if (AddDyingFrames(pic, h)) return;

    const bool lying = h.crawl && h.container.get() == nullptr;
    const int32_t startFacing = h.fromToPos[3];
    const int32_t variant = AnimationVariant(h);
    const int32_t d = Duration(h);
    int32_t F = R[0].first + 1, D = h.dir, C = 2;
    int32_t t = elapsed;  // the time the position moves by
    bool overlay = true;
    auto sequence = [&](int32_t s, int32_t direction, int32_t base = 1) {
        D = direction;
        F = AnimSequenceFrame(s, elapsed, d, D) + base;
    };
    if (ActivityIn(a, {0, 7, 8, 9, 32, 33, 34, 42, 43, 45, 46, 54})) {
        F = lying ? R[6].first + 1 : (h.cargoMaterial != 0 ? R[4].first + 1 : R[0].first + 1);
    } else if (a >= 1 && a <= 6) {
        overlay = false;
        D = h.fromToPos[6];
        if (lying) {
            static constexpr int32_t Crawl[7] = {0, 1, 0, 2, 5, 3, 4};
            sequence(Crawl[a], startFacing);
            if (a >= 4) t = AnimSequenceTime(Crawl[a], elapsed, d);
        } else {
            const world::AttackBlock* attack = SelectedAttack(h);
            if (Aims(h) && attack != nullptr && attack->anim[0] == 1) {
                F = StrideFrame(R[5], h, elapsed);
            } else if (h.cargoMaterial != 0) {
                F = StrideFrame(R[5], h, elapsed);
                C = F - R[5].first + 2;
            } else {
                F = StrideFrame(R[1], h, elapsed);
            }
        }
    } else if (a == 11) {
        int32_t s = -1;
        switch (variant) {
            case 2: s = 21; break;
            case 6: s = 22; break;
            case 15:
                s = 43;
                C = 1;
                break;
            case 22: s = 70; break;
            case 23: s = 71; break;
            case 24: s = 72; break;
            case 25: s = 73; break;
            default: break;
        }
        if (s >= 0)
            sequence(s, h.dir);
        else
            F = 1;
    } else if (a == 14 || a == 44 || a == 47) {
        sequence(h.other2 ? 13 + variant % 2 : 15 + variant % 2, startFacing);
    } else if (a == 15) {
        sequence(9 + variant % 3, startFacing);
        C = 1;
    } else if (a == 16 || a == 17) {
        const int32_t s = a == 16 ? 7 : 6;
        sequence(s, startFacing);
        t = AnimSequenceTime(s, elapsed, d);
    } else if (ActivityIn(a, {19, 20, 36, 50})) {
        sequence(18 + variant % 3, startFacing, R[7].first + 1);
        C = 1;
    } else if (a == 35) {
        sequence(world::HumanClassType(&h) == 5 ? 51 : 33 + variant % 3, startFacing);
    } else if (a == 38) {
        overlay = false;
        D = h.fromToPos[6];
        F = StrideFrame(R[8], h, elapsed);
    } else if (a == 41) {
        D = startFacing;
        F = 51;
    } else {
        F = R[0].first + 1;  // the activities without frames of their own stand
    }

    const world::AttackBlock* attack = SelectedAttack(h);
    const int32_t kind = attack != nullptr ? attack->anim[0] : 0;
    int32_t aim = h.turretAngle;
    if (overlay && Aims(h)) {
        const int32_t phase = h.shotPhase;
        auto standing = [&](int32_t b) {
            const AimSnap s = SnapAim(aim, h.dir, b);
            aim = s.aim;
            D = h.dir;
            F = R[3].first + s.offset;
        };
        switch (kind) {
            case 1:
                if (lying) {
                    D = (aim + 39) / 6;
                    const AimSnap s = SnapAim(aim, D, 5);
                    aim = s.aim;
                    F = R[8].first + s.offset;
                } else {
                    standing(5);
                }
                break;
            case 3:
                if (phase >= -14 && phase <= -1)
                    F = R[3].first + R[3].count + 1;
                else
                    standing(5);
                break;
            case 4: standing(5); break;
            case 5:
                if (phase >= -6 && phase <= -1)
                    F = R[3].first + R[3].count + 1;
                else
                    standing(6);
                C = 1;
                break;
            case 6:
                aim = 6 * h.dir;
                F = R[3].first + (phase >= 11 && phase <= 19 ? 2 : 1);
                break;
            default: break;
        }
    }

    int32_t x = 0, y = 0;
    Interpolate(h, t, x, y);
    int32_t B = BaseDepth;
    if (h.protectedIn == 1) {
        y += BreastworkDrop;
        B = BreastworkDepth;
    }
    const int32_t perDirection = FramesPerDirection(h);
    if (F > perDirection) F = 1;
    D = Mod(D, 6);
    const int32_t frame = F + perDirection * D;

    const engine::AssetSlot* body = BodySlot(h);
    Add(pic, x, y, nullptr, frame, ShadowOf(body), B);
    Add(pic, x, y, BodyPalette(h), frame, FramesOf(body), B);
    if (h.cargoMaterial != 0) {
        const engine::AssetSlot* carried = CarrySlot(h);
        if (carried != nullptr) {
            Add(pic, x, y, nullptr, C + 18 * D, ShadowOf(carried), B);
            Add(pic, x, y, carried->palette.get(), C + 18 * D, FramesOf(carried), B);
        }
    }

    if (!SlotLoaded(body) || frame > body->set->MaxFrame()) return;
    engine::HotSpotCursor cursor = body->set->GetFrame(frame).HotSpots();
    if (cursor.IsNil()) return;
    int32_t hdx, hdz, hdy, adx, adz, ady, fdx, fdz, fdy;
    engine::TPic::SkipPoint(cursor);
    engine::TPic::ReadPoint3(cursor, hdx, hdz, hdy);
    engine::TPic::ReadPoint3(cursor, adx, adz, ady);
    engine::TPic::ReadPoint3(cursor, fdx, fdz, fdy);

    const int32_t headFrame = 6 * D + 1 + (lying ? 36 : 0);
    if (hdx == 0 && hdz == 0 && hdy == 0)
        core::WriteDevLog(core::LogGrError, "kulicka hlavy: " + HeadName(h) + " pic:" + Digits(frame - 1));
    const engine::AssetSlot* head = HeadSlot(h);
    const ObjectPalettes* palettes = PalettesOf(h);
    Add(pic, x + hdx, y + hdy, palettes != nullptr ? palettes->head : nullptr, headFrame, FramesOf(head), B + hdz);

    const uint8_t depthByte = TerrainDepthAt(x, y);
    if (depthByte & 0x80) {
        const int32_t w = depthByte & 0x7F;
        const engine::AssetSlot* ripple = GeneralSet(RippleSet, 0, "misc\\vlnky_clovicka.gma");
        if (SlotLoaded(ripple) && ripple->set->MaxFrame() > 0)
            Add(pic, x, y - w, nullptr, (world::CurrentTick / 5) % ripple->set->MaxFrame() + 1, FramesOf(ripple),
                -(w + B + 3));
    }

    h.aimX = x + adx;
    h.aimY = y + ady;
    h.aimZ = B + adz;

    if (!(h.aiming || ((a == 0 || a == 9) && h.aimHold > 0))) return;
    const std::string bodyName = BodyName(h);
    if (adx == 0 && adz == 0 && ady == 0)
        core::WriteDevLog(core::LogGrError, "kulicka strelby: " + bodyName + " pic:" + Digits(frame - 1));
    if (kind == 4) {
        if (fdx == 0 && fdz == 0 && fdy == 0)
            core::WriteDevLog(core::LogGrError, "kulicka zaslehu: " + bodyName + " pic:" + Digits(frame - 1));
        AddMuzzleFlash(pic, x + fdx, y + fdy, aim, h.shotPhase, B + fdz);
    }
    AddAnimatedPart(pic, x + adx, y + ady, attack != nullptr ? attack->anim[2] : 0, h.shotPhase, aim, kind, -(B + adz));
}

// ---- Animals

namespace {

struct AnimalPose {
    int32_t F = 1;
    int32_t D = 0;
};

// The standing activities of class n.
bool AnimalStands(int32_t n, uint32_t a) {
    if (ActivityIn(a, {0, 7, 8, 9})) return true;
    if ((a == 33 || a == 34) && n != 20) return true;
    if ((a == 45 || a == 46) && (n == 19 || n == 20 || n == 21)) return true;
    return false;
}

AnimalPose AnimalFrame(int32_t n, const world::tclovek& h, int32_t e) {
    AnimalPose p{1, h.dir};
    const uint32_t a = h.activity;
    const int32_t d = Duration(h);
    const int32_t start = h.fromToPos[3];
    auto seq = [&](int32_t s, int32_t dir) {
        p.D = dir;
        p.F = AnimSequenceFrame(s, e, d, p.D) + 1;
    };
    if (AnimalStands(n, a)) return p;
    const bool step = a >= 1 && a <= 6;
    switch (n) {
        case 13:
            if (step) seq(55, h.moveDir);
            break;
        case 14:
            if (a == 2) {
                static constexpr int32_t Mode[3] = {29, 52, 53};
                const int32_t m = h.activityParam2;
                if (m >= 0 && m <= 2) seq(Mode[m], h.dir);
            } else if (step) {
                static constexpr int32_t S[7] = {0, 30, 0, 31, 32, 27, 28};
                seq(S[a], start);
            } else if (a == 11 && AnimationVariant(h) == 19) {
                switch (uint8_t(h.turretAngle)) {
                    case 254: seq(54, h.dir); break;
                    case 255: seq(49, h.dir); break;
                    case 0: seq(48, h.dir); break;
                    case 1: seq(50, h.dir); break;
                    default: break;
                }
            }
            break;
        case 18:
            if (step)
                seq(h.animLegs ? 44 : 45, h.moveDir);
            else if (a == 11 && AnimationVariant(h) == 17)
                seq(46, h.dir);
            else if (a == 11 && AnimationVariant(h) == 18)
                seq(47, h.dir);
            break;
        case 19:
            if (step)
                seq(61, h.moveDir);
            else if (a == 11 && AnimationVariant(h) == 20)
                seq(62, h.dir);
            else if (a == 11 && AnimationVariant(h) == 21)
                seq(63, h.dir);
            break;
        case 20:
            if (step) {
                static constexpr int32_t S[7] = {0, 66, 64, 65, 69, 67, 68};
                seq(S[a], h.moveDir);
            }
            break;
        case 21:
            if (a == 1 || a == 3) {
                seq(a == 1 ? 75 : 76, start);
            } else if (a == 2) {
                static constexpr int32_t Mode[3] = {74, 77, 78};
                const int32_t m = h.activityParam2;
                if (m >= 0 && m <= 2) seq(Mode[m], h.dir);
            } else if (step) {
                p.D = h.fromToPos[6];
            } else if (a == 11 && AnimationVariant(h) == 26) {
                seq(79, h.dir);
            } else if (a == 11 && AnimationVariant(h) == 27) {
                seq(80, h.dir);
            }
            break;
        default: break;
    }
    return p;
}

void AddAnimalFrames(int32_t n, TRegPic& pic, world::tclovek& h) {
    int32_t e = h.activityValue2;
    if (e < 1 && h.activity != 0) e = 1;
    if (AddDyingFrames(pic, h)) return;
    int32_t x = 0, y = 0;
    Interpolate(h, e, x, y);
    const AnimalPose p = AnimalFrame(n, h, e);
    const int32_t frame = p.F + FramesPerDirection(h) * Mod(p.D, 6);
    const engine::AssetSlot* body = BodySlot(h);
    Add(pic, x, y, nullptr, frame, ShadowOf(body), BaseDepth);
    Add(pic, x, y, BodyPalette(h), frame, FramesOf(body), BaseDepth);
}

}  // namespace

void AddClass13Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(13, pic, h);
}
void AddClass14Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(14, pic, h);
}
void AddClass18Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(18, pic, h);
}
void AddClass19Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(19, pic, h);
}
void AddClass20Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(20, pic, h);
}
void AddClass21Frames(TRegPic& pic, world::tclovek& h) {
    AddAnimalFrames(21, pic, h);
}

// ---- Placeholder

void AddPlaceholderFrames(TRegPic& pic, world::tclovek& h) {
    const int32_t x = h.screenX, y = h.screenY;
    const engine::AssetSlot* figures = GeneralSet(PlaceholderSet, 0, "people\\figurky2");
    const ObjectPalettes* palettes = PalettesOf(h);
    const uint16_t* dummy = palettes != nullptr ? palettes->dummy : nullptr;
    if (Aims(h)) Add(pic, x, y, dummy, 7, FramesOf(figures), BaseDepth);
    Add(pic, x, y, dummy, h.dir + 1, FramesOf(figures), BaseDepth);
    Add(pic, x, y, dummy, h.gender + 7, FramesOf(figures), BaseDepth);

    const engine::AssetSlot* digits = GeneralSet(DigitSet, 0, "people\\sada");
    const uint16_t* palette = digits != nullptr ? digits->palette.get() : nullptr;
    if (h.nation >= 1 && h.nation <= 3) palette = engine::GeneralAssetTables().sadaCopies[h.nation - 1].get();
    auto line = [&](int32_t lineY, const std::string& text) {
        const int32_t left = x - 4 * int32_t(text.size());
        const int32_t depth = BaseDepth + (y - lineY) / 2 + 3;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const int32_t frame = c == '/' ? 11 : (c >= '0' && c <= '9' ? c - '0' + 1 : 0);
            Add(pic, left + 8 * int32_t(i), lineY, palette, frame, FramesOf(digits), depth);
        }
    };
    // The class as one character: its digit-set frame is class + 13.
    Add(pic, x - 4, y - 20, palette, h.humanClass + 13, FramesOf(digits), BaseDepth + 10 + 3);
    line(y - 10, Digits(int32_t(h.activity)));
    line(y, Digits(h.activityValue2) + "/" + Digits(h.activityValue1));
}

// ---- Weapon fire

void AddAnimatedPart(TRegPic& pic, int32_t x, int32_t y, int32_t set, int32_t c, int32_t b, int32_t kind, int32_t e) {
    int32_t frame = 0;
    switch (kind) {
        case 1:
            if (c > 0 && (AnimFrameCounter / 2) % 2 == 1) frame = b + 1;
            break;
        case 2:
        case 4:
            if (c >= 1 && c <= 3)
                frame = b + 37;
            else if (c >= 4 && c <= 6)
                frame = b + 1;
            else if (c >= 7 && c <= 9)
                frame = b + 37;
            else if (c >= 10 && c <= 12)
                frame = b + 73;
            break;
        case 3:
            if (c >= -30 && c <= -28) frame = b + 1;
            break;
        case 5:
            if (c >= -10 && c <= -8) frame = b + 1;
            break;
        case 6:
            if (c >= 1 && c <= 6) frame = c;
            break;
        default: break;
    }
    if (frame == 0) return;
    Add(pic, x, y, nullptr, frame, FramesOf(FlashSlot(set)), -e);
}

void AddMuzzleFlash(TRegPic& pic, int32_t x, int32_t y, int32_t a, int32_t c, int32_t e) {
    if (c < 5 || c > 10) return;
    Add(pic, x, y, nullptr, Mod(a + 18, 36) + 1, FramesOf(FlashSlot(4)), -e);
}

// ---- Dispatch

void AddAnyHumanFrames(TRegPic& pic, world::tclovek& h) {
    const engine::AssetSlot* body = BodySlot(h);
    if (!SlotLoaded(body)) {
        AddPlaceholderFrames(pic, h);
        return;
    }
    switch (h.humanClass) {
        case 13: AddClass13Frames(pic, h); break;
        case 14: AddClass14Frames(pic, h); break;
        case 18: AddClass18Frames(pic, h); break;
        case 19: AddClass19Frames(pic, h); break;
        case 20: AddClass20Frames(pic, h); break;
        case 21: AddClass21Frames(pic, h); break;
        default: AddHumanFrames(pic, h); break;
    }
}

void InstallHumanSprites() {
    FrameAdders().addHumanFrames = [](TRegPic& pic, world::tclovek& h, uint8_t) { AddAnyHumanFrames(pic, h); };
    ViewStages().animateHuman = AnimateHuman;
}

void RemoveHumanSprites() {
    FrameAdders().addHumanFrames = nullptr;
    ViewStages().animateHuman = [](world::tclovek&) {};
}

}  // namespace render
