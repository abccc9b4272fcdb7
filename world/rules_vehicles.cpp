/*
 * Reads the vehicle parts into DefVehicles and decides whether four chosen parts can be built
 * together. ReadVehiclesSection hands each inner block to its own reader, which works on the same
 * RulesReader and returns after its own end keyword. In the chassis, engine, control and weapon
 * blocks a type keyword selects an entry, and later keywords write to it until the next selection.
 * CanConstructVehicle works from the filled tables, so the section has to be read before its
 * answers mean anything.
 */
#include "world/rules_vehicles.h"

#include <initializer_list>
#include <utility>

namespace world {

namespace {

struct ValueWord {
    std::string_view word;
    uint8_t value;
};

// One value word of an enumerated keyword; any other token raises `message` + the token, with the line.
uint8_t ReadValueWord(RulesSection& section, std::initializer_list<ValueWord> words, std::string_view message) {
    const std::string token = section.String();
    for (const ValueWord& w : words) {
        if (token == w.word) return w.value;
    }
    section.Reader().Fail(std::string(message) + (core::IsEndMark(token) ? std::string() : token));
}

// Keeps the low eight bits where Byte would raise a range error: 300 becomes 44 and -1 becomes
// 255.
uint8_t LowByte(int32_t value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

// An allowed-chassis mask: chassis p is allowed when character p of the token is '+'.
ChassisMask ReadChassisMask(RulesSection& section) {
    const std::string token = section.String();
    ChassisMask mask{};
    // A file that ends here yields an empty mask; the caller's loop then meets the end mark as its
    // next keyword and raises the error.
    if (core::IsEndMark(token)) return mask;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '+') continue;
        // Chassis numbers start at 1 and mask places at 0, so "+-+" allows chassis 1 and 3. Only a
        // '+' is checked against MaxChassis; other characters beyond it are passed over.
        const int64_t position = static_cast<int64_t>(i) + 1;
        if (position > MaxChassis) section.OutOfRange(position, 1, MaxChassis);
        mask[i] = true;
    }
    return mask;
}

void ReadWheels(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES WHEELS AND TRACKS");
    WheelCount = 0;
    for (;;) {
        const std::string keyword = section.Keyword();
        int32_t kind = 0;
        if (keyword == "WHEEL") {
            kind = 1;
        } else if (keyword == "TRACK") {
            kind = 2;
        } else if (keyword == "SPEC") {
            kind = 3;
        } else if (keyword == "HOVER") {
            kind = 4;
        } else if (keyword == "END_OF_WHEELS_AND_TRACKS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
        // Common tail of the four kinds: number, value, name. The other branches have already
        // returned or thrown, so kind is 1 to 4 here.
        const int32_t n = section.Int(1, MaxWheel);
        tdefwheel& wheel = DefVehicles.wheel[static_cast<size_t>(n)];
        wheel.kind = kind;
        wheel.value = section.Int();
        wheel.name = section.String();
        if (n > WheelCount) WheelCount = n;
    }
}

// Gives a newly chosen chassis its starting values. Speed, defence, protection, build time,
// trample values, wheel numbers, selX, selY and partAnim are not touched, so they keep what the
// entry held until their keywords come.
void ResetChassisEntry(tdefchassis& c) {
    c.name.clear();
    c.symbol.clear();
    // 255 is none of the nation numbers 0 to 3, so without a NATION line CanConstructVehicle finds
    // no match with a weapon whose own nation was read.
    c.nation = 255;
    c.movementType = 0;
    c.wheelCount = 0;
    c.trampleType = 0;
    c.riderSymbol.clear();
    c.vehicleType = 1;
    c.unitSize = 0;
    c.weight = 0;
    c.cansCost = 0;
    c.oilCost = 0;
    c.aldurCost = 0;
    c.soundName = "none";
    c.soundType = 0;
    c.producedIn = -1;
    c.technology = 0;
}

void ReadChassis(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES CHASSIS");
    // Names are emptied for the whole table, so a chassis this block does not define is left
    // without one even if an earlier reading named it.
    for (size_t n = 1; n <= MaxChassis; ++n) DefVehicles.chassis[n].name.clear();
    ChassisCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        // Bound to the entry chosen by earlier keywords; CHASSIS_TYPE changes current after this
        // and so must look the new entry up itself. Before the first CHASSIS_TYPE, fields go to
        // entry 1.
        tdefchassis& c = DefVehicles.chassis[static_cast<size_t>(current)];
        if (keyword == "CHASSIS_LABEL") {
            DefVehicles.chassisLabel = section.String();
        } else if (keyword == "CHASSIS_TYPE") {
            const int32_t n = section.Int();
            if (n > MaxChassis) reader.Fail("cislo>maxchassis!");
            if (n < 1) section.OutOfRange(n, 1, MaxChassis);
            current = n;
            if (current > ChassisCount) ChassisCount = current;
            ResetChassisEntry(DefVehicles.chassis[static_cast<size_t>(current)]);
        } else if (keyword == "NAME") {
            c.name = section.String();
        } else if (keyword == "SYMBOL") {
            c.symbol = section.String();
        } else if (keyword == "RIDER_SYMBOL") {
            c.riderSymbol = section.String();
        } else if (keyword == "SOUND_NAME") {
            c.soundName = section.String();
        } else if (keyword == "NATION") {
            c.nation = static_cast<uint8_t>(ReadNationWord(section));
        } else if (keyword == "MOVEMENT_TYPE") {
            // Behemoth and Halftracked both give 3, so the stored number does not tell them apart.
            c.movementType = ReadValueWord(section,
                                           {{"Wheeled", 1},
                                            {"Tracked", 2},
                                            {"Halftracked", 3},
                                            {"Foot", 4},
                                            {"Behemoth", 3},
                                            {"Special_Wheel", 5},
                                            {"Special_tracks", 6},
                                            {"Hover", 7}},
                                           "unknow movement type! ");
        } else if (keyword == "VEHICLE_TYPE") {
            c.vehicleType =
                ReadValueWord(section, {{"Combined", 1}, {"Behemoth", 2}, {"Mastodont", 3}}, "unknow vehicle type! ");
        } else if (keyword == "UNIT_SIZE") {
            // The words are compared as text, and the stored value is a code, not the number
            // written: 7 is stored as 3 and 19 as 5. CUSTOM gives 0, the value the entry starts
            // with.
            c.unitSize = ReadValueWord(section, {{"1", 1}, {"2", 2}, {"7", 3}, {"10", 4}, {"19", 5}, {"CUSTOM", 0}},
                                       "unknow unit size! ");
        } else if (keyword == "WHEELS") {
            c.wheelCount = section.Int();
            // A count of zero or less reads no wheels. Each number is read before its place is
            // checked, so a list that is too long fails on the line of the first surplus number,
            // before anything is written past the array.
            for (int32_t i = 1; i <= c.wheelCount; ++i) {
                const uint8_t wheel = section.Byte();
                if (i > MaxChassisWheels) section.OutOfRange(i, 1, MaxChassisWheels);
                c.wheels[static_cast<size_t>(i - 1)] = wheel;
            }
        } else if (keyword == "TRAMPLE") {
            c.trampleType = ReadValueWord(
                section, {{"Trike", 1}, {"Small", 2}, {"Big", 3}, {"Behemoth", 4}, {"Hover", 5}, {"Mastodont", 6}},
                "unknow trample type! ");
            // The second and third values change places.
            c.trampleValues[0] = section.Int();
            // TRAMPLE Small 10 20 30 40 is stored as 10, 30, 20, 40. These statements must keep
            // their order, as each one takes the next token.
            c.trampleValues[2] = section.Int();
            c.trampleValues[1] = section.Int();
            c.trampleValues[3] = section.Int();
        } else if (keyword == "WEIGHT") {
            c.weight = section.Byte();
        } else if (keyword == "SPEED") {
            c.speed = section.Int();
        } else if (keyword == "DEFEND") {
            c.defence = section.Int();
        } else if (keyword == "PROTECTION") {
            c.protection = section.Int();
        } else if (keyword == "PRODUCED_IN") {
            c.producedIn = section.Int();
        } else if (keyword == "OIL") {
            c.oilCost = section.Int();
        } else if (keyword == "ALDURIUM") {
            c.aldurCost = section.Int();
        } else if (keyword == "CANS") {
            c.cansCost = section.Int();
        } else if (keyword == "TIME") {
            c.buildTime = section.Int();
        } else if (keyword == "SOUND_TYPE") {
            c.soundType = LowByte(section.Int());
        } else if (keyword == "TECHNOLOGY") {
            c.technology = section.Byte();
        } else if (keyword == "SEL_XY") {
            c.selX = section.Int();
            c.selY = section.Int();
        } else if (keyword == "ANIM_ENGINE") {
            // Values come row by row. This keyword fills columns 0 to 2 and ANIM_CONTROL columns 3
            // to 7 of the same rows, so the two can come in either order without disturbing each
            // other.
            for (auto& row : c.partAnim) {
                for (size_t col = 0; col < 3; ++col) row[col] = section.Int();
            }
        } else if (keyword == "ANIM_CONTROL") {
            for (auto& row : c.partAnim) {
                for (size_t col = 3; col < 8; ++col) row[col] = section.Int();
            }
        } else if (keyword == "END_OF_CHASSIS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

// What a new ENGINE_TYPE, CONTROL_TYPE or WEAPON_TYPE clears in every kind of part.
template <class Part>
void ClearPart(Part& part) {
    // Leaves buildTime and the weight limits as they were. ReadWeapons resets the weight limits
    // itself; engines and controls keep theirs until WEIGHT is read.
    part.name.clear();
    part.symbol.clear();
    part.producedIn = -1;
    part.technology = 0;
    part.cansCost = 0;
    part.oilCost = 0;
    part.aldurCost = 0;
}

// The keywords engines, controls and weapons read alike; false for any other keyword.
template <class Part>
bool ReadPartField(RulesSection& section, const std::string& keyword, Part& part) {
    // Takes a token from the file only when the keyword is one of these, so after false the caller
    // can still test the same keyword for its end word.
    if (keyword == "NAME") {
        part.name = section.String();
    } else if (keyword == "SYMBOL") {
        part.symbol = section.String();
    } else if (keyword == "OIL") {
        part.oilCost = section.Int();
    } else if (keyword == "ALDURIUM") {
        part.aldurCost = section.Int();
    } else if (keyword == "CANS") {
        part.cansCost = section.Int();
    } else if (keyword == "TIME") {
        part.buildTime = section.Int();
    } else if (keyword == "PRODUCED_IN") {
        part.producedIn = section.Int();
    } else if (keyword == "TECHNOLOGY") {
        part.technology = section.Byte();
    } else if (keyword == "WEIGHT") {
        // Two numbers, the lowest and highest chassis weight the part accepts, where the WEIGHT of
        // a chassis is a single byte.
        part.minWeight = section.Int();
        part.maxWeight = section.Int();
    } else {
        return false;
    }
    return true;
}

void ReadEngines(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES ENGINES");
    EngineCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefengine& e = DefVehicles.engine[static_cast<size_t>(current)];
        if (keyword == "ENGINES_LABEL") {
            DefVehicles.enginesLabel = section.String();
        } else if (keyword == "ENGINE_TYPE") {
            current = section.Int(1, MaxEngine);
            if (current > EngineCount) EngineCount = current;
            tdefengine& chosen = DefVehicles.engine[static_cast<size_t>(current)];
            // Works on the new entry, since e still names the engine chosen before. The allowed
            // chassis stay until a CHASSIS keyword replaces the mask.
            ClearPart(chosen);
            chosen.soundName = "none";
            chosen.soundType = 0;
        } else if (keyword == "SOUND_NAME") {
            e.soundName = section.String();
        } else if (keyword == "SOUND_TYPE") {
            e.soundType = LowByte(section.Int());
        } else if (keyword == "CHASSIS") {
            e.allowedChassis = ReadChassisMask(section);
        } else if (ReadPartField(section, keyword, e)) {
        } else if (keyword == "END_OF_ENGINES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

void ReadControls(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES CONTROLS");
    ControlCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefcontrol& c = DefVehicles.control[static_cast<size_t>(current)];
        if (keyword == "CONTROLS_LABEL") {
            DefVehicles.controlsLabel = section.String();
        } else if (keyword == "CONTROL_TYPE") {
            current = section.Int(1, MaxControl);
            if (current > ControlCount) ControlCount = current;
            tdefcontrol& chosen = DefVehicles.control[static_cast<size_t>(current)];
            ClearPart(chosen);
        } else if (keyword == "CHASSIS") {
            c.allowedChassis = ReadChassisMask(section);
        } else if (ReadPartField(section, keyword, c)) {
        } else if (keyword == "END_OF_CONTROLS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

void ReadWeapons(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES WEAPONS");
    WeaponCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefweapon& w = DefVehicles.weapon[static_cast<size_t>(current)];
        if (keyword == "WEAPON_LABEL") {
            DefVehicles.weaponsLabel = section.String();
        } else if (keyword == "FIRE_SYMBOL") {
            // Belongs to the whole block, not to the weapon being described: k picks the place, so
            // this can stand anywhere among the entries.
            const int32_t k = section.Int(1, MaxFireSymbol);
            DefVehicles.fireSymbol[static_cast<size_t>(k)] = section.String();
        } else if (keyword == "WEAPON_TYPE") {
            current = section.Int(1, MaxWeapon);
            if (current > WeaponCount) WeaponCount = current;
            // The nation stays.
            tdefweapon& chosen = DefVehicles.weapon[static_cast<size_t>(current)];
            ClearPart(chosen);
            // With no WEIGHT keyword the limits stay 0 and 0, and CanConstructVehicle then refuses
            // a chassis of any weight above 0 with reason 478.
            chosen.minWeight = 0;
            chosen.maxWeight = 0;
            chosen.rotateType = 0;
            // The attack block itself is not cleared, so this flag is what tells whether the
            // current definition supplied one.
            chosen.hasAttack = false;
            chosen.soundName = "none";
            chosen.soundType = 0;
            chosen.chassisModifier = 0;
        } else if (keyword == "SOUND_NAME") {
            w.soundName = section.String();
        } else if (keyword == "NATION") {
            w.nation = static_cast<uint8_t>(ReadNationWord(section));
        } else if (keyword == "ROTATE_TYPE") {
            w.rotateType = ReadValueWord(section,
                                         {{"Firm", 1},
                                          {"Limited", 2},
                                          {"Free", 3},
                                          {"Free_gyro", 4},
                                          {"Bulldozer", 5},
                                          {"Head", 6},
                                          {"Rotate", 7}},
                                         "unknow rotate type! ");
        } else if (keyword == "DISCHARGE") {
            w.dischargeType = ReadValueWord(section, {{"R2", 1}, {"R3", 2}, {"K6", 3}}, "unknow discharge type! ");
        } else if (keyword == "SIGHT") {
            w.sight = section.Int();
        } else if (keyword == "MODIFY_CHASSIS") {
            w.chassisModifier = LowByte(section.Int());
        } else if (keyword == "SOUND_TYPE") {
            w.soundType = LowByte(section.Int());
        } else if (keyword == "ATTACK") {
            w.hasAttack = true;
            // Reads on through END_OF_ATTACK, so this loop next sees the keyword after the block.
            ReadAttackBlock(reader, "VEHICLES WEAPONS", w.attack);
        } else if (keyword == "SEL_XY") {
            w.selX = section.Int();
            w.selY = section.Int();
        } else if (ReadPartField(section, keyword, w)) {
        } else if (keyword == "END_OF_WEAPONS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace

// Checks run in a fixed order and the first that fails decides reason. 0 means a part number is 0
// or outside its table, 472 a negative engine, 473 to 478 a weight outside a part's limits, 479 to
// 482 a clash of nation and parts. On true, reason is 471. A negative weapon is accepted, and the
// checks that need a weapon entry are then left out.
bool CanConstructVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t& reason) {
    if (chassis == 0 || engine == 0 || control == 0 || weapon == 0) {
        reason = 0;
        return false;
    }
    reason = 471;
    if (engine < 0) {
        reason = 472;
        return false;
    }
    // Guards the table lookups below. Engine needs only an upper bound here, because 0 and
    // negative values have already returned.
    if (chassis < 1 || chassis > MaxChassis || engine > MaxEngine || control < 1 || control > MaxControl ||
        weapon > MaxWeapon) {
        reason = 0;
        return false;
    }
    const tdefchassis& c = DefVehicles.chassis[static_cast<size_t>(chassis)];
    const tdefengine& e = DefVehicles.engine[static_cast<size_t>(engine)];
    const tdefcontrol& k = DefVehicles.control[static_cast<size_t>(control)];
    const int32_t w = c.weight;
    auto refuse = [&reason](int32_t r) {
        reason = r;
        return false;
    };
    // Both limits are inclusive. A chassis of weight 5 with an engine for 2 to 4 gives 474, even
    // if the control or weapon would not fit either.
    if (w < e.minWeight) return refuse(473);
    if (w > e.maxWeight) return refuse(474);
    if (w < k.minWeight) return refuse(475);
    if (w > k.maxWeight) return refuse(476);
    const tdefweapon* arm = weapon > 0 ? &DefVehicles.weapon[static_cast<size_t>(weapon)] : nullptr;
    if (arm != nullptr) {
        if (w < arm->minWeight) return refuse(477);
        if (w > arm->maxWeight) return refuse(478);
    }
    // Nation 2 is Arabian and 3 Russian. These rules come before the weapon's nation is compared,
    // so an Arabian chassis with control 2 and weapon 31 gives 479 whatever nation that weapon
    // has.
    if (c.nation == 2 && control != 1 && weapon == 31) return refuse(479);
    if (c.nation == 3 && control == 2) return refuse(480);
    if (c.nation == 3 && engine == 2) return refuse(481);
    // Nation 0 gets no exception: a weapon of nature fits only a chassis of nature.
    if (arm != nullptr && arm->nation != c.nation) return refuse(482);
    return true;
}

void ReadVehiclesSection(RulesReader& reader) {
    RulesSection section(reader, "VEHICLES");
    // The blocks may come in any order and more than once; each restarts its own count. An inner
    // reader stops past its block's end keyword, so this loop continues with the next keyword of
    // VEHICLES.
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "VEHICLES_LABEL") {
            DefVehicles.vehiclesLabel = section.String();
        } else if (keyword == "SPEED_LABEL") {
            DefVehicles.speedLabel = section.String();
        } else if (keyword == "CHASSIS") {
            ReadChassis(reader);
        } else if (keyword == "WHEELS_AND_TRACKS") {
            ReadWheels(reader);
        } else if (keyword == "CONTROLS") {
            ReadControls(reader);
        } else if (keyword == "ENGINES") {
            ReadEngines(reader);
        } else if (keyword == "WEAPONS") {
            ReadWeapons(reader);
        } else if (keyword == "END_OF_VEHICLES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
