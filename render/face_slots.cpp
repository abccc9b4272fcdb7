/*
 * Holds the fixed table of face slots and answers lookups by slot number or by section name, next
 * to the helper that raises the prefixed face errors.
 */
#include "render/face_slots.h"

namespace render {

namespace {

// Row order is the numbering: row i describes slot i + 1, so OCI in row 4 is SlotEyes, 5. Moving a
// row breaks both lookups.
constexpr std::array<FaceSlotInfo, FaceSlotCount> Slots = {{
    {"POZADI", "poz", "Backgrounds", 0},
    {"KRKY", "krk", "Necks", 0},
    {"OBLICEJE", "obl", "Faces", 3},
    {"TVARE", "lic", "Cheeks", 3},
    {"OCI", "oci", "Eyes", 4},
    {"NOSY", "nos", "Noses", 0},
    {"PUSY", "pus", "Mouths", 4},
    {"USI", "uch", "Ears", 0},
    {"OBOCI", "obo", "Eyebrows", 2},
    {"VLASY", "vla", "Hair", 0},
    {"VOUSY", "vou", "Beards", 4},
    {"SATY", "sat", "Clothing", 0},
    {"BRYLE", "bry", "Glasses", 0},
    {"POPREDI", "pop", "Foreground", 0},
}};

}  // namespace

const FaceSlotInfo& FaceSlot(int32_t slot) {
    TREV_ASSERT(slot >= 1 && slot <= FaceSlotCount, "face slot out of range");
    return Slots[static_cast<size_t>(slot - 1)];
}

int32_t SlotOfSection(std::string_view name) {
    for (size_t i = 0; i < Slots.size(); ++i)
        if (Slots[i].section == name) return static_cast<int32_t>(i + 1);
    return -1;
}

void RaiseXichtError(const std::string& text) {
    throw FaceError("Xicht ERROR: " + text);
}

}  // namespace render
