/*
 * Finds crates within a carrier's reach, unloads a carrier into crates on the hexes around it, and
 * spreads the materials of a wreck as crates. Carriers and wrecks count in units but crates in
 * tens, so loads are divided by ten on the way into a crate. Dropping and scattering both test a
 * hex with an empty record first and only then build the real crate. Crate directions and scatter
 * hexes come from random streams, so the order and number of draws affect later results.
 */
#include "world/cargo_drops.h"

#include <algorithm>
#include <array>

#include "core/random_streams.h"
#include "world/carriers.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_records.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// The most units one crate holds, and the units of one ten.
constexpr int32_t CrateUnitsLimit = 50;
constexpr int32_t UnitsPerTen = 10;
constexpr int32_t CrateTensLimit = 5;
constexpr int32_t WreckScatterAttempts = 100;

// The crate on the hex, or nil (nil too off the map).
tcrate* CrateOnHex(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return nullptr;
    return As<tcrate>(MapCell(x, y).occupant);
}

bool IsReadyCrate(const tcrate* crate) {
    // A crate with a later appearTick is passed over until that tick; the -1 given to dropped
    // crates makes them ready at once.
    return crate != nullptr && crate->placed && crate->appearTick() <= CurrentTick;
}

tcrate* ReadyCrateAt(HexPos hex) {
    tcrate* crate = CrateOnHex(hex.x, hex.y);
    return IsReadyCrate(crate) ? crate : nullptr;
}

// Also serves as a probe: with 0 tens and material 0 it only asks CanCreateCrate about the hex.
tcratecreate DropCrateRecord(int32_t x, int32_t y, int32_t tens, uint8_t material) {
    tcratecreate record;
    record.id = -1;
    record.placed = true;
    record.x = x;
    record.y = y;
    record.amount = tens;
    record.material = material;
    record.timed = false;
    record.placeLater = false;
    return record;
}

// A new crate for a drop or a scatter; its direction is drawn before the crate's own draws.
tcrate* MakeDropCrate(tcratecreate record) {
    record.dir = static_cast<uint8_t>(core::RandomStream15(6));
    tcrate* crate = NewCrateObject(record);
    if (crate != nullptr) crate->appearTick() = -1;
    return crate;
}

// The hex of a drop try, or none for a try that a carrier skips.
bool DropTryHex(const tmapobject& carrier, bool human, int32_t step, int32_t i, HexPos& hex) {
    const HexPos here{carrier.x, carrier.y};
    const int32_t dir = carrier.dir;
    if (human) {
        // Straight ahead first, then the directions on either side of it, then the remaining
        // three. With dir 2 the tries go to 2, 3, 7, 4, 5 and 6, where 7 and 6 stand for 1 and 0.
        static constexpr std::array<int32_t, 6> turns{0, 1, 5, 2, 3, 4};
        hex = StepHex(here, dir + turns[static_cast<size_t>(i)]);
        return true;
    }
    // A vehicle thus has five tries: the hex `step` behind it, then one and two hexes to either
    // side of that one.
    if (i == 0) return false;
    const HexPos behind = StepHex(here, dir + 3, step);
    switch (i) {
        case 1: hex = behind; break;
        case 2: hex = StepHex(behind, dir + 1); break;
        case 3: hex = StepHex(behind, dir + 5); break;
        case 4: hex = StepHex(behind, dir + 1, 2); break;
        default: hex = StepHex(behind, dir + 5, 2); break;
    }
    return true;
}

}  // namespace

tcrate* FindCrateNearby(const tmapobject* carrier, int32_t material) {
    if (carrier == nullptr) return nullptr;
    const HexPos here{carrier->x, carrier->y};
    const int32_t dir = carrier->dir;
    if (As<tclovek>(carrier) != nullptr) {
        tcrate* other = nullptr;
        // Sweeps all six neighbours, starting one direction before the facing. The first crate of
        // the wanted material wins, and material 0 accepts the first crate of any kind. Without a
        // match the last ready crate met is returned, so the caller may get another material than
        // it asked for.
        for (int32_t i = 0; i < 6; ++i) {
            tcrate* crate = ReadyCrateAt(StepHex(here, dir + 5 + i));
            if (crate == nullptr) continue;
            if (material == 0 || crate->material == material) return crate;
            other = crate;
        }
        return other;
    }
    if (As<tvehicle>(carrier) == nullptr) return nullptr;
    // Only vehicles of size 3 and 4 find crates; k is the distance from the vehicle's hex to its
    // rear hex.
    int32_t k = 0;
    if (carrier->unitSize == 3) k = 1;
    if (carrier->unitSize == 4) k = 2;
    if (k == 0) return nullptr;
    const int32_t back = dir + 3;
    const HexPos rear = StepHex(here, back, k);
    // Three hexes bordering the rear hex, the one straight behind first. The wanted material plays
    // no part for a vehicle.
    const HexPos hexes[] = {StepHex(here, back, k + 1), StepHex(rear, dir + 2), StepHex(rear, dir + 4)};
    for (const HexPos& hex : hexes) {
        if (tcrate* crate = ReadyCrateAt(hex)) return crate;
    }
    return nullptr;
}

void DropCargo(tmapobject* carrier) {
    tclovek* human = As<tclovek>(carrier);
    tvehicle* vehicle = As<tvehicle>(carrier);
    if (human != nullptr && human->cargoMaterial == Material::None) return;
    if (vehicle != nullptr && (vehicle->cargoTotal == 0 || !CanCarryCargo(vehicle))) return;
    if (human == nullptr && vehicle == nullptr) return;
    // For sizes 3 and 4 this equals k + 1 in FindCrateNearby, so the first drop hex is also the
    // first one searched for a crate.
    const int32_t step = vehicle != nullptr ? (vehicle->unitSize == 4 ? 3 : 2) : 1;

    for (int32_t i = 0; i < 6; ++i) {
        HexPos hex;
        if (!DropTryHex(*carrier, human != nullptr, step, i, hex)) continue;
        tcrate* merge = CrateOnHex(hex.x, hex.y);
        // Artefact crates and full crates take no more, so such a hex is judged by CanCreateCrate
        // like any other.
        if (merge != nullptr && (merge->material == Material::Artefact || merge->amount() >= CrateTensLimit)) {
            merge = nullptr;
        }
        if (merge == nullptr && !CanCreateCrate(DropCrateRecord(hex.x, hex.y, 0, 0))) continue;

        int32_t load = 0;
        uint8_t material = 0;
        if (human != nullptr) {
            const int32_t held = human->cargoMaterial;
            const bool known = held >= Material::Cans && held <= Material::Artefact;
            // A human can add only to a crate of the same material; otherwise material stays 0 and
            // the next hex is tried. Its load always counts as one ten.
            if (known && (merge == nullptr || merge->material == held)) {
                material = static_cast<uint8_t>(held);
                load = UnitsPerTen;
                human->cargoMaterial = Material::None;
                human->cargoAmount = 0;
            }
        } else {
            // One material goes to each hex: the lowest numbered one with at least ten units that
            // suits the crate there.
            for (int32_t j = Material::Cans; j <= Material::Artefact; ++j) {
                int32_t& held = vehicle->cargo[j];
                if (held < UnitsPerTen || (merge != nullptr && merge->material != j)) continue;
                load = std::min(held, CrateUnitsLimit);
                // Limits the load to the room left: with 30 units held and a crate of 3 tens, 20
                // go in and 10 stay for the next hex.
                if (merge != nullptr) load = std::min(load, (CrateTensLimit - merge->amount()) * UnitsPerTen);
                held -= load;
                material = static_cast<uint8_t>(j);
                break;
            }
        }
        if (material != 0) {
            const int32_t tens = load / UnitsPerTen;
            tcrate* crate = merge;
            if (merge != nullptr) {
                merge->amount() = std::min(merge->amount() + tens, CrateTensLimit);
            } else {
                crate = MakeDropCrate(DropCrateRecord(hex.x, hex.y, tens, material));
                if (crate != nullptr) crate->expShield = tens;
                if (material == Material::Artefact) {
                    // The handler runs at once and may remove the carrier or the crate, and reuse their blocks.
                    const ObjectRef carrierRef(carrier);
                    const Ref<tcrate> crateRef(crate);
                    RaiseScriptEvent(ArtefactUnloadedEvent, {carrier->id, tens});
                    // With the carrier gone, nothing below may touch it, not even to clear its
                    // transport.
                    if (carrierRef.get() == nullptr) return;
                    crate = crateRef.get();
                }
            }
            // The crate is reserved for the carrier that dropped it, unless that carrier is dying.
            if (crate != nullptr && carrier->dying == 0) crate->reservedBy() = static_cast<uint32_t>(carrier->id);
        }
        // The loop above lowers cargo[] directly, so cargoTotal must be recounted before the test
        // below reads it.
        RecountVehicleCargo(vehicle);
        if (human != nullptr ? human->cargoMaterial == Material::None : vehicle->cargoTotal == 0) break;
    }
    carrier->transport = nullptr;
    RequestInfoRefresh(carrier, false);
}

void ShrinkWreckMaterials(WreckAmounts& amounts) {
    // Amounts up to 50 stay whole, so 50 cans remain 50 while 51 become 25. The caps apply after
    // the division: 800 cans become 400, then 300. Aldurite has no cap.
    if (amounts.cans > 50) amounts.cans /= 2;
    if (amounts.oil > 50) amounts.oil /= 5;
    if (amounts.aldurite > 50) amounts.aldurite /= 2;
    amounts.cans = std::min(amounts.cans, 300);
    amounts.oil = std::min(amounts.oil, 110);
}

void ScatterWreckCrates(WreckAmounts& amounts, int32_t cx, int32_t cy, int32_t r) {
    // The order must match the material numbers, since the index plus one is written into the
    // crate as its material.
    int32_t* const held[] = {&amounts.cans, &amounts.oil, &amounts.aldurite, &amounts.artefacts};
    for (int32_t attempt = 0; attempt < WreckScatterAttempts; ++attempt) {
        const int32_t x = cx - r + core::RandomStream6(2 * r + 1);
        const int32_t y = cy - r + core::RandomStream6(2 * r + 1);
        // The draws cover a square, and its corners beyond r are rejected. A rejected or blocked
        // hex still uses up one attempt, which bounds the loop on a crowded map.
        if (HexDistance(cx, cy, x, y) > r) continue;
        const tcratecreate record = DropCrateRecord(x, y, 0, 0);
        if (!CanCreateCrate(record)) continue;
        int32_t material = 0;
        for (int32_t j = 1; j <= 4; ++j) {
            if (*held[j - 1] >= UnitsPerTen) {
                material = j;
                break;
            }
        }
        // Ends early once no material has ten units left.
        if (material == 0) return;
        int32_t& amount = *held[material - 1];
        const int32_t load = std::min(amount, CrateUnitsLimit);
        // The caller's amounts are reduced as crates are laid: 120 cans go out as 50, 50 and 20,
        // and what finds no hex within the attempts remains in `amounts`.
        amount -= load;
        MakeDropCrate(DropCrateRecord(x, y, load / UnitsPerTen, static_cast<uint8_t>(material)));
    }
}

}  // namespace world
