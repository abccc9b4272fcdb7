// The sprite makers: each display frame the object layer has every thing it will draw compose its registered picture
// here. The steps every maker shares (the two pictures, the swap, the view test, the drawing flags, the comparison
// with the previous frame) are here, with the frames of the small kinds: crates, battle flags, corpses and
// environment elements. Humans, vehicles and buildings add their frames through the frame adders below.
//
// A maker only reads the record's step as it stands: a step whose start flag is still set begins in the next
// animation tick, on every machine alike, never in a display frame. Picture sets are reached through slot pointers
// kept while the asset tables stay loaded, never by a name per frame. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "render/reg_pic.h"
#include "world/object_records.h"

namespace render {

// What draws the frames of the three big kinds into the picture; each adds nothing until it is set.
struct SpriteFrameAdders {
    // Human in mode 0 or 1, at its current screen position.
    std::function<void(TRegPic& pic, world::tclovek& human, uint8_t mode)> addHumanFrames;
    // Vehicle in modes 0 to 2, whose view test passed.
    std::function<void(TRegPic& pic, world::tvehicle& vehicle, uint8_t mode)> addVehicleFrames;
    // Building in mode 0 or 1, whose view test passed.
    std::function<void(TRegPic& pic, world::tbuilding& building, uint8_t mode)> addBuildingFrames;
};
SpriteFrameAdders& FrameAdders();
void ResetFrameAdders();

void MakeHumanSprite(world::tclovek& human, uint8_t mode);
void MakeVehicleSprite(world::tvehicle& vehicle, uint8_t mode);
void MakeBuildingSprite(world::tbuilding& building, uint8_t mode);
void MakeCrateSprite(world::tmapobject& crate, uint8_t mode);
void MakeFlagSprite(world::tbattleflag& flag, uint8_t mode);
void MakeCorpseSprite(world::tcorpse& corpse, uint8_t mode);
void MakeEnvironmentSprite(world::tenvelement& element, uint8_t mode);

// At most every 15 ticks: the screen position and aim point of a human, vehicle, building or crate.
void UpdateObjectScreenPos(world::tmapobject& object);
// A human's or vehicle's screen position in its step: start + (end - start) x elapsed / duration.
void StepScreenPos(const world::tmapobject& object, int32_t& x, int32_t& y);

// Exchanges the two, clears the one that becomes this frame's and returns it.
TRegPic& SwapObjectPictures(world::RegisteredPic& current, world::RegisteredPic& previous);
// Redraw 0 when the two are the same; otherwise 1, with the previous picture's bounds kept as this one's previous
// bounds.
void CompareObjectPictures(TRegPic& current, const TRegPic* previous);
// The object layer's two draw calls: extra passes 4 is not drawn, 0 drawn, 1..3 drawn depth-tested at level 130;
// the dithered call draws extra passes 0 depth-tested at level 130.
void DrawObjectPicture(engine::TLayer* layer, TRegPic& pic);
void DrawObjectPictureDither(engine::TLayer* layer, TRegPic& pic);

// The frames of the small kinds.
void AddCrateFrames(TRegPic& pic, world::tmapobject& crate);
void AddFlagFrames(TRegPic& pic, const world::tbattleflag& flag, int32_t flagNumber);
void AddCorpseFrames(TRegPic& pic, const world::tcorpse& corpse);
void AddEnvironmentFrames(TRegPic& pic, const world::tenvelement& element);

// The corpse's pool frame c (0 none) and sinking depth s at age a with pool size P.
struct CorpsePool {
    int32_t frame = 0;
    int32_t sink = 0;
    friend bool operator==(const CorpsePool&, const CorpsePool&) = default;
};
CorpsePool CorpsePoolAt(int32_t age, int32_t poolSize);
// The height of a battle flag's cloth over its hex for the fifth parameter p, in the current edition.
int32_t FlagClothHeight(int32_t p);

// Sets the maker stage of the view (ViewStages): UpdateObjectScreenPos and the seven makers.
void InstallSpriteMakers();
// The maker stage back to neutral (no pictures composed).
void RemoveSpriteMakers();

}  // namespace render
