/*
 * Builds human portraits by driving the portrait subsystem through fixed sequences of calls, and
 * caches the galleries that ready-made faces are copied from. A portrait starts either from a face
 * type filled with random parts or from a copy out of a cached gallery; both paths then take side
 * colour, nation, clothing and background. Small lookups turn class, gender and background numbers
 * into the component names passed on, an empty name meaning there is none. The cache is the state
 * kept here between calls.
 */
#include "world/face_galleries.h"

#include <array>
#include <utility>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/path_services.h"
#include "world/object_predicates.h"

namespace world {

namespace {

constexpr int32_t BackgroundSlot = 1;
constexpr int32_t NobleSlot = 10;
constexpr int32_t AnimalSlot = 14;
constexpr int32_t PortraitParamContrast = 85;

// Clothing by class 1..21 (index class - 1).
constexpr std::array<std::string_view, 21> ClothingByClass = {
    "sol", "del", "mec", "doc", "sni", "sni", "sol", "mor", "baz", "baz", "nob",
    "zad", "",    "",    "sol", "del", "bom", "",    "",    "",    "",
};

std::string_view AnimalPrefix(int32_t humanClass) {
    switch (humanClass) {
        case 13: return "vakm-";
        case 14: return "tygr-";
        case 18: return "phor-";
        case 19:
        case 20: return "ryba-";
        case 21: return "kun-";
        default: return {};
    }
}

std::string_view LookLetters(int32_t look) {
    switch (look) {
        case InterfaceLook::American: return "us";
        case InterfaceLook::Russian: return "ru";
        case InterfaceLook::Arabian: return "ar";
        default: return {};
    }
}

// Sets one component, with the slot's pictures released before and acquired after when refresh is set.
void SetPortraitComponent(const PortraitHandle& portrait, int32_t slot, std::string_view name, bool refresh) {
    Portraits& portraits = CurrentPortraits();
    // The release has to come while the slot still holds the old component, and the acquire once
    // it holds the new one. The portraits built in this file pass false for refresh and so skip
    // both.
    if (refresh) portraits.ReleaseSlotPictures(portrait, slot);
    portraits.SetComponentByName(portrait, slot, name);
    if (refresh) portraits.AcquireSlotPictures(portrait, slot);
}

bool IsAnimalClassType(int32_t classType) {
    return classType == 7 || classType == 8;
}

}  // namespace

const GalleryHandle* GetGallery(std::string_view name) {
    // The cache is a std::list, so the pointer returned stays valid when later galleries are
    // appended; a vector would move its entries.
    for (CachedGallery& entry : GalleryCache) {
        if (entry.name == name) return &entry.gallery;
    }
    const std::string file = "Gallery\\" + std::string(name) + ".xgl";
    // The complete file name is checked, before it is joined to a path or handed to the portraits.
    if (!core::IsSafeDataName(file)) {
        core::WriteDevLog(core::LogGrError, "Gallery name refused: " + std::string(name));
        return nullptr;
    }
    const std::string path = core::DataPaksOpen() ? core::GamePak().FullPath(file) : file;
    Portraits& portraits = CurrentPortraits();
    GalleryHandle gallery = portraits.CreateGallery(path, name);
    if (gallery.get() == nullptr) return nullptr;
    // Loading comes before the entry is stored: if it throws, the cache holds no half-read gallery
    // and the next request for the name tries again.
    portraits.LoadGallery(gallery);
    GalleryCache.push_back(CachedGallery{std::string(name), std::move(gallery)});
    return &GalleryCache.back().gallery;
}

std::string_view FaceTypeName(int32_t faceType) {
    switch (faceType) {
        case FaceType::Male: return "male";
        case FaceType::Female: return "female";
        case FaceType::Ape: return "ape";
        default: return {};
    }
}

std::string_view ClothingName(int32_t humanClass) {
    // The range is tested before the shift to a 0-based index; class 12, for instance, reads entry
    // 11, "zad".
    if (humanClass < 1 || humanClass > static_cast<int32_t>(ClothingByClass.size())) return {};
    return ClothingByClass[static_cast<size_t>(humanClass - 1)];
}

int32_t InterfaceLookOf(int32_t backgroundCode) {
    if (backgroundCode < 1 || backgroundCode > 9) return InterfaceLook::None;
    // The looks repeat every three codes: 5 gives 4 % 3 + 1 = 2, Russian, and 9 gives 8 % 3 + 1 =
    // 3, Arabian.
    return (backgroundCode - 1) % 3 + 1;
}

PortraitHandle NewRandomPortrait(int32_t gender, int32_t nation, int32_t humanClass, int32_t sideColour, bool special,
                                 int32_t backgroundCode) {
    const int32_t classType = ClassTypeOfClass(humanClass);
    const bool ape = classType == ClassType::Apeman || IsAnimalClassType(classType);
    Portraits& portraits = CurrentPortraits();
    // For apemen and animals the gender is ignored; an animal starts as an ape face and gets its
    // own face in the last step.
    const int32_t faceType = portraits.GetFaceType(FaceTypeName(ape ? FaceType::Ape : gender));
    PortraitHandle portrait = portraits.CreatePortret(faceType);
    if (portrait.get() == nullptr) return portrait;
    portraits.SetNation(portrait, nation);
    portraits.PickRandomComponents(portrait);
    SetPortraitBackground(portrait, special, backgroundCode, false);
    portraits.SetTeamColor(portrait, sideColour);
    portraits.PickClothing(portrait, ClothingName(humanClass));
    portraits.PickRandomColors(portrait);
    if (humanClass == HumanClass::DesertWarrior) {
        // Set after the random components and the clothing, so that no later step here replaces
        // the fixed component.
        portraits.SetComponentByName(portrait, NobleSlot, "noble1");
        portraits.SetParam(portrait, 0, PortraitParamContrast, 1);
        portraits.SetParam(portrait, sideColour, PortraitParamContrast, 4);
    }
    if (IsAnimalClassType(classType)) SetAnimalFace(portrait, humanClass, backgroundCode, false);
    return portrait;
}

PortraitHandle NewGalleryPortrait(std::string_view galleryName, int32_t index, int32_t nation, int32_t humanClass,
                                  int32_t sideColour, bool special, int32_t backgroundCode) {
    const GalleryHandle* gallery = GetGallery(galleryName);
    if (gallery == nullptr) return {};
    Portraits& portraits = CurrentPortraits();
    // The index is passed on unchecked; an empty handle coming back is what tells that there is no
    // such face.
    PortraitHandle portrait = portraits.CopyPortret(*gallery, index);
    if (portrait.get() == nullptr) return portrait;
    portraits.SetTeamColor(portrait, sideColour);
    portraits.SetNation(portrait, nation);
    portraits.PickClothing(portrait, ClothingName(humanClass));
    SetPortraitBackground(portrait, special, backgroundCode, false);
    return portrait;
}

void SetPortraitBackground(const PortraitHandle& portrait, bool special, int32_t backgroundCode, bool refresh) {
    if (portrait.get() == nullptr) return;
    const int32_t look = InterfaceLookOf(backgroundCode);
    if (look == InterfaceLook::None) return;
    // With special set, code 1 gives "us-pozadibr"; code 6 without it gives "pokus2-3".
    std::string name = look == InterfaceLook::American ? "us-pozadi" : "pokus2-3";
    if (special) name += "br";
    SetPortraitComponent(portrait, BackgroundSlot, name, refresh);
}

void SetAnimalFace(const PortraitHandle& portrait, int32_t humanClass, int32_t backgroundCode, bool refresh) {
    if (portrait.get() == nullptr) return;
    const std::string_view prefix = AnimalPrefix(humanClass);
    std::string name;
    // Class 14 with code 2 gives "tygr-ru", and with code 0 just "tygr-". For a class without a
    // prefix the name stays empty, which clears the slot even when the code has a look.
    if (!prefix.empty()) name = std::string(prefix) + std::string(LookLetters(InterfaceLookOf(backgroundCode)));
    SetPortraitComponent(portrait, AnimalSlot, name, refresh);
}

}  // namespace world
