/*
 * Runs one looping sound for each map area whose name carries the prefix, and tells the sound
 * system where the listener and the objects are. StartAmbientSounds fills AmbientSounds with pairs
 * of a sound id and an area number, UpdateSoundListener turns each pair into a volume, and
 * StopAmbientSounds empties the list. A newly started sound has only its silent start volume until
 * the first update, so the two have to work together.
 */
#include "sounds/ambient_sounds.h"

#include <string>

#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "platform/text.h"
#include "sounds/object_sounds.h"
#include "sounds/plain_sounds.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/point_to_hex.h"

namespace engine {

std::vector<AmbientSound> AmbientSounds;

void StartAmbientSounds() {
    StopAmbientSounds();
    for (int32_t n = 1; n <= world::AreaCount(); ++n) {
        const std::string_view name = world::AreaAt(n)->name;
        // Letter case is folded, so an area "#snd#Birds.wav" passes and leaves "Birds.wav" as the
        // sound.
        if (name.size() < AmbientAreaPrefix.size() ||
            !platform::EqualsFolded(name.substr(0, AmbientAreaPrefix.size()), AmbientAreaPrefix))
            continue;
        const std::string_view sound = name.substr(AmbientAreaPrefix.size());
        if (!SafeSoundName(sound)) continue;
        const int32_t id =
            CurrentSoundCalls().Play(std::string(NatureFolder) + std::string(sound), true, AmbientStartVolume, true);
        AmbientSounds.push_back({id, n});
    }
}

void StopAmbientSounds() {
    for (const AmbientSound& sound : AmbientSounds) CurrentSoundCalls().Stop(sound.soundId, false);
    AmbientSounds.clear();
}

int32_t DistanceToArea(int32_t area, int32_t x, int32_t y) {
    const world::tarea* a = world::AreaAt(area);
    if (a == nullptr) return NoAreaDistance;
    int32_t nearest = NoAreaDistance;
    const world::AreaBitmap& hexes = a->hexes;
    for (int32_t j = 0; j < hexes.height; ++j) {
        for (int32_t i = 0; i < hexes.width; ++i) {
            if ((hexes.At(i, j) & 1) == 0) continue;
            const int32_t hx = hexes.x0 + i, hy = hexes.y0 + j;
            // The area's bitmap may reach past the map's edge; a set bit out there must not
            // shorten the distance.
            if (!world::IsHexOnMap(hx, hy)) continue;
            const int32_t d = world::HexDistance(x, y, hx, hy);
            if (d < nearest) nearest = d;
        }
    }
    return nearest;
}

void UpdateSoundListener(bool paused) {
    const core::Rectangle view = world::GetViewRect();
    const int32_t centreX = (view.left + view.right) / 2;
    const int32_t centreY = (view.top + view.bottom) / 2;
    if (paused || world::WorldFrozen) {
        SoundListenerX = PausedListener;
        SoundListenerY = PausedListener;
    } else {
        // Only the listener is scaled: a view from 200 to 1000 has its centre at 600 and the
        // listener at 60. PointToHex below still needs the unscaled centre.
        SoundListenerX = centreX / 10;
        SoundListenerY = centreY / 10;
    }

    SoundCalls& calls = CurrentSoundCalls();
    if (!AmbientSounds.empty()) {
        const world::PointHex under = world::PointToHex(centreX, centreY);
        for (const AmbientSound& sound : AmbientSounds) {
            const int32_t d = DistanceToArea(sound.area, under.x, under.y);
            // At 5 hexes the sound gets EffectsVolume - 500; on the area itself d is 0 and nothing
            // is taken off.
            calls.SetVolume(sound.soundId, EffectsVolume - AmbientVolumePerHex * d);
        }
    }

    const world::tmapobject* selected = world::SingleSelectedObject.get();
    for (world::tmapobject& object : world::TableObjects()) {
        if (!object.placed) continue;
        if (&object == selected && object.kind == world::ObjectKind::Building) {
            world::tbuilding& building = *world::As<world::tbuilding>(&object);
            // The restart comes before the slots are read below, so a sound id it puts there is
            // positioned in this same frame.
            if (building.activity != building.lastSoundActivity) RestartBuildingSound(building);
        }
        const ObjectSoundPosition at = SoundPositionOf(object);
        for (const uint8_t slot : {world::SoundSlot::Engine, world::SoundSlot::Weapon}) {
            const int32_t id = object.sounds[slot];
            if (id != -1) calls.SetPosition(id, at.x, at.y);
        }
    }
}

}  // namespace engine
