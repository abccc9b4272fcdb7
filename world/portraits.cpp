/*
 * Supplies the neutral bodies of the portrait interface and the switch between them and an
 * installed implementation. An implementation overrides the virtual methods it needs; whatever it
 * leaves alone falls back to the bodies here. Callers reach either one through CurrentPortraits.
 */
#include "world/portraits.h"

#include "core/keyword_writer.h"

namespace world {

namespace {

// Borrowed, never freed here; null selects the neutral default.
Portraits* currentPortraits = nullptr;

// Built on the first call, so it is ready even when another file's static initialisation asks for
// it.
Portraits& DefaultPortraits() {
    static Portraits defaults;
    return defaults;
}

}  // namespace

GalleryHandle Portraits::CreateGallery(std::string_view, std::string_view) {
    return {};
}
void Portraits::LoadGallery(const GalleryHandle&) {}
PortraitHandle Portraits::CopyPortret(const GalleryHandle&, int32_t) {
    return {};
}

int32_t Portraits::GetFaceType(std::string_view name) {
    if (name == "male") return FaceType::Male;
    if (name == "female") return FaceType::Female;
    if (name == "ape") return FaceType::Ape;
    throw PortraitError("XichtPortret: Unavailable facetype " + std::string(name));
}

PortraitHandle Portraits::CreatePortret(int32_t) {
    return {};
}
PortraitHandle Portraits::ClonePortret(const PortraitHandle&) {
    return {};
}
void Portraits::SetNation(const PortraitHandle&, int32_t) {}
void Portraits::PickRandomComponents(const PortraitHandle&) {}
void Portraits::PickRandomColors(const PortraitHandle&) {}
void Portraits::PickClothing(const PortraitHandle&, std::string_view) {}
void Portraits::SetTeamColor(const PortraitHandle&, int32_t) {}
void Portraits::SetParam(const PortraitHandle&, int32_t, int32_t, int32_t) {}
void Portraits::SetComponentByName(const PortraitHandle&, int32_t, std::string_view) {}
void Portraits::AcquirePictures(const PortraitHandle&) {}
void Portraits::AcquireAnimPictures(const PortraitHandle&) {}
void Portraits::AcquireSlotPictures(const PortraitHandle&, int32_t) {}
void Portraits::AcquireSlotAnimPictures(const PortraitHandle&, int32_t) {}
void Portraits::ReleaseSlotPictures(const PortraitHandle&, int32_t) {}
void Portraits::ReleaseSlotAnimPictures(const PortraitHandle&, int32_t) {}
void Portraits::SetShaded(const PortraitHandle&, bool) {}
std::string Portraits::MakeHeadCode(const PortraitHandle&) {
    return std::string(DefaultHeadCode);
}
int32_t Portraits::HairColor(const PortraitHandle&, int32_t) {
    return DefaultHairColor;
}
int32_t Portraits::SkinColor(const PortraitHandle&, int32_t) {
    return DefaultSkinColor;
}
int32_t Portraits::Voice(const PortraitHandle&) {
    return 0;
}
void Portraits::GenerateVariants(const PortraitHandle&) {}
void Portraits::GenerujPortret(const PortraitHandle&) {}
void Portraits::DrawTo(const PortraitHandle&, uint32_t*, int32_t, int32_t, int32_t) {}
// Returns a real object rather than null, so the caller has something to hold.
std::unique_ptr<LoadedFaceType> Portraits::LoadFaceType(std::string_view) {
    return std::make_unique<LoadedFaceType>();
}

// Writes the closing word even for an empty block, because LoadPortraitBlock reads on until it
// meets that word.
void Portraits::SavePortraitBlock(const PortraitHandle&, core::tsoubor& file) {
    core::WriteTokenLine(file, "PORTRET");
    core::WriteTokenLine(file, "END_OF_PORTRET");
}

PortraitHandle Portraits::LoadPortraitBlock(core::tsoubor& file) {
    while (true) {
        const std::string token = core::ReadToken(file);
        // The end mark is tested as well, since a block cut short would otherwise keep the loop
        // running forever.
        if (core::IsEndMark(token) || token == "END_OF_PORTRET") return {};
    }
}

// The pointer is read on each call, so a switch shows at the next call, while a reference fetched
// earlier still names the previous portraits.
Portraits& CurrentPortraits() {
    return currentPortraits != nullptr ? *currentPortraits : DefaultPortraits();
}

void SetPortraits(Portraits* portraits) {
    currentPortraits = portraits;
}

}  // namespace world
