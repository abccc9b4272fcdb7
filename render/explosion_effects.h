// Explosions and warp effects. An explosion is what a hit, a blast or a materialisation shows at a hex: a sound from
// its kind's folder of the sound pack, an animation drawn over the view for a few ticks and, for some kinds, a ground
// spot left behind. A warp effect is a short distortion of the picture where a unit is teleported.
//
// The pool of explosions is saved with the game but not hashed: which explosions stay depends on what the local
// player sees, so the pools of two machines of one game differ. The warp effects are not saved. The sound pick draws
// from the machine-local stream, because only a machine whose sound pack has files draws at all. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// ---- The kinds 1 to 13

// The animation class of the aldurium sequence (the 30 "sib_new_" sets) in the kinds' table.
inline constexpr int32_t AlduriumClass = -1;
inline constexpr int32_t ExplosionKinds = 13;

// What a kind does at a hex: its animation class (0 none: only the sound plays; AlduriumClass), its draw mode (-1
// the caller's) and the spot kind it leaves (0 none).
struct ExplosionKindRow {
    int32_t animClass = 0;
    int32_t mode = -1;
    int32_t spotKind = 0;
    friend bool operator==(const ExplosionKindRow&, const ExplosionKindRow&) = default;
};
// The row of kind 1..13 on water or land; kinds outside 1..13 give the row of no animation.
ExplosionKindRow ExplosionKindAt(int32_t kind, bool water);
// The folder of the kind's sounds below "Effects\Explosions\"; empty outside 1..13.
std::string_view ExplosionSoundFolder(int32_t kind);
// Ground 4 and 5 are water.
bool HexIsWater(int32_t x, int32_t y);

// ---- The pool

inline constexpr int32_t ExplosionSlots = 100;
// The animation of the aldurium sequence, and its end.
inline constexpr int32_t AlduriumAnim = -1;
inline constexpr int32_t AlduriumSteps = 30;
// Draw modes: without depth test, at depth 40, at depth -40.
inline constexpr int32_t ExplosionDepth = 40;

struct Explosion {
    bool active = false;
    int32_t x = 0;
    int32_t y = 0;
    // The hex corner 0..5 (6 the centre) whose node the explosion sits on.
    int32_t corner = 0;
    // The EXPLOSIONS entry from 1, or AlduriumAnim.
    int32_t anim = 0;
    uint8_t frame = 0;
    uint8_t mode = 0;
};
using ExplosionPoolArray = std::array<Explosion, ExplosionSlots>;
ExplosionPoolArray& ExplosionPool();

// The six saved values: column, row, corner, animation, frame and mode.
using ExplosionValues = std::array<int32_t, 6>;

// Starts an explosion (see the file's top): nothing when every slot is taken or the hex is off the map. Unless
// noFogCheck is set, an explosion on a hex the player does not see now keeps its slot only when a unit the player's
// team sees stands there; its sound and its spot stay either way.
void AddExplosion(int32_t x, int32_t y, int32_t corner, int32_t kind, int32_t mode, int32_t frame, bool noFogCheck);
// Kind 4 at the centre, mode and frame 0.
void AddMaterializationEffect(int32_t x, int32_t y, bool noFogCheck);
// The EXPLOSIONS entry of the class: from a draw r of stream 17 over the n entries, the first of the entries
// ((r + k) mod n) + 1, k = 1..n, whose uses hold the class; entry 1 when none does.
int32_t PickExplosionAnim(int32_t animClass);
void ClearExplosions();
// Once per game tick: the aldurium sequence rises a step on ticks t with t mod 4 = 0 and ends at 30 steps; the other
// animations move only on ticks where (slot + t) mod 3 = 0, a frame when t mod SPEED = 0 (a SPEED of 0 counts as 1),
// and end after their last frame.
void ExplosionTick();
// The overlay items of the active explosions past frame 0, slots 99 down to 0.
void DrawExplosions();
// The active slots' values in slot order, for the saved game.
std::vector<ExplosionValues> SavedExplosions();
// Into the first free slot; nothing when none is free. A record whose hex is off the map, whose corner is outside
// 0..6 or whose animation is neither the aldurium sequence nor an entry 1..50 is passed over.
void LoadExplosion(const ExplosionValues& values);

// ---- The sounds

// The "*.wav" files of each kind's folder in the sound pack, kind k at index k.
using ExplosionSoundLists = std::array<std::vector<std::string>, ExplosionKinds + 1>;
ExplosionSoundLists& ExplosionSounds();
// Lists them from the sound pack; all empty while no sound pack is open.
void LoadExplosionSounds();

// The explosions' sound: the file below "Effects\Explosions\" ("GunHit\a.wav"), at a map pixel position unless it is
// the materialisation's, which has none. The sound of the game installs it; the neutral device plays nothing.
class EffectSoundHooks {
public:
    virtual ~EffectSoundHooks() = default;
    virtual void PlayExplosionSound(std::string_view file, bool positioned, int32_t x, int32_t y);
};
EffectSoundHooks& CurrentEffectSoundHooks();
// Nil restores the neutral device.
void SetEffectSoundHooks(EffectSoundHooks* hooks);

// ---- Warp effects

inline constexpr int32_t WarpSlots = 100;
inline constexpr int32_t WarpDuration = 60;

struct WarpEffect {
    // Map pixels.
    int32_t x = 0;
    int32_t y = 0;
    int32_t picture = 0;
    int32_t duration = 0;
    int32_t age = 0;
};
std::vector<WarpEffect>& WarpList();

// When the hex is seen now or the map is revealed: a warp effect 30 pixels above the hex's screen position for 60
// ticks; nothing when 100 run already or the hex is off the map.
void AddWarpEffect(int32_t x, int32_t y);
void ClearWarpEffects();
// Every age rises; an effect that reaches its duration goes, the last one moving into its place.
void WarpTick();
// Each as a distortion of what lies under it: frame (frames x age) div duration + 1 of the warp set.
void DrawWarpEffects();

// ---- Installing

// Sets the explosion and warp members of the overlay stages, the view's explosion clear and the object layer's spot
// step; Remove puts the neutral ones back.
void InstallExplosionStages();
void RemoveExplosionStages();

}  // namespace render
