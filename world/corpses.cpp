/*
 * Builds the record of a dead human, animal or vehicle, has the drawing hooks prepare its
 * pictures, sprites and palette, and hands it to the corpse list. The two specialised makers only
 * fill a CorpseDescription and pass it to NewCorpse, which derives the rest. DeleteCorpse goes the
 * other way: it takes the record off the list first and then lets the hooks release what they
 * made.
 */
#include "world/corpses.h"

#include <memory>

#include "core/random_streams.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/world_hooks.h"

namespace world {
namespace {

// The length is tested first so that index 1 exists: "A3" gives 3, while "A" and "AB" give 0.
uint8_t HeadVariantOf(std::string_view headCode) {
    if (headCode.size() < 2 || headCode[1] < '0' || headCode[1] > '9') return 0;
    return static_cast<uint8_t>(headCode[1] - '0');
}

// A hex off the map (or with no map) has no node height to lift it by.
ScreenPos CorpseScreenPos(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) ? HexToScreen(x, y) : HexToScreenFlat(x, y);
}

// The look the drawing gives a body, by the class that died.
constexpr int32_t OrdinaryCorpseLook = 12;

int32_t CorpseLookOfClass(int32_t humanClass) {
    switch (humanClass) {
        case 13:
        case 20: return 2;
        case 14:
        case 18: return 5;
        default: return OrdinaryCorpseLook;
    }
}

}  // namespace

tcorpse* NewCorpse(const CorpseDescription& d) {
    auto corpse = std::make_unique<tcorpse>();
    corpse->nation = d.nation;
    corpse->gender = d.gender;
    corpse->humanClass = d.humanClass;
    corpse->side = d.side;
    corpse->chassis = d.chassis;
    corpse->x = d.x;
    corpse->y = d.y;
    corpse->dir = d.dir;
    corpse->moveDir = d.moveDir;
    corpse->skinColor = d.skinColor;
    corpse->hairColor = d.hairColor;
    corpse->headCode = d.headCode;
    corpse->corpseLook = d.corpseLook;
    corpse->age = d.age;
    corpse->headVariant = HeadVariantOf(corpse->headCode);
    corpse->picVariant = 1 + core::RandomStream19(4);
    WorldHooks& hooks = CurrentWorldHooks();
    corpse->pic1 = hooks.CreateRegPic(" mrtvola");
    corpse->pic2 = hooks.CreateRegPic(" mrtvola");
    hooks.LoadCorpseSprites(*corpse);
    hooks.priprav_paletu_pro_mrtvolu(*corpse);
    // A step direction beyond the table stands for no step.
    const auto step = static_cast<size_t>(d.moveDir <= 6 ? d.moveDir : 6);
    // Subtracting the step gives the hex the body came from. That hex can lie off the map although
    // (x, y) is on it, so each position chooses its own conversion.
    corpse->fromScreen = CorpseScreenPos(d.x - HexDx[step], d.y - HexDy[step]);
    corpse->ownScreen = CorpseScreenPos(d.x, d.y);
    // Ownership passes to the list here; callers get a plain pointer and must not delete it
    // themselves.
    return PushCorpse(std::move(corpse));
}

tcorpse* NewHumanCorpse(const tclovek& human) {
    CorpseDescription d;
    d.nation = human.nation;
    d.gender = human.gender;
    d.humanClass = human.humanClass;
    d.side = human.side;
    d.chassis = 0;
    d.headCode = human.headCode.str();
    d.skinColor = human.skinColor;
    d.hairColor = human.hairColor;
    d.x = human.x;
    d.y = human.y;
    d.dir = human.dir;
    d.moveDir = human.moveDir;
    d.age = 0;
    d.corpseLook = CorpseLookOfClass(human.humanClass);
    return NewCorpse(d);
}

tcorpse* NewAnimalVehicleCorpse(const tvehicle& vehicle) {
    // Gender, class, colours, head code and age keep their defaults, so the empty head code gives
    // head variant 0.
    CorpseDescription d;
    d.nation = vehicle.nation;
    d.side = vehicle.side;
    d.chassis = vehicle.chassis;
    d.x = vehicle.x;
    d.y = vehicle.y;
    d.dir = vehicle.dir;
    d.moveDir = vehicle.moveDir;
    d.corpseLook = OrdinaryCorpseLook;
    return NewCorpse(d);
}

void DeleteCorpse(const tcorpse* corpse) {
    // The record is owned here from now on, so it stays alive through both hook calls and is freed
    // on return.
    std::unique_ptr<tcorpse> taken = TakeCorpse(corpse);
    if (taken == nullptr) return;
    WorldHooks& hooks = CurrentWorldHooks();
    hooks.free_corpse_palette(*taken);
    hooks.ReleaseCorpsePics(*taken);
}

}  // namespace world
