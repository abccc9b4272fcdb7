/*
 * Carries out the world's portrait calls on the drawing's portrait and gallery classes. The world
 * holds handles; each call casts the handle's pointer back to the drawing class and works on that
 * object, and new portraits are moved into a handle on the way out. Empty handles are accepted:
 * changes do nothing, copies give an empty handle, and queries and saving use a default or the
 * base class.
 */
#include "wiring/game_portraits.h"

#include "render/face_gallery.h"
#include "render/face_portrait.h"

namespace wiring {

namespace {

// The cast is unchecked, so a handle passed in must hold a TXichtPortret, as the ones made here
// do. Null stays null, which the callers test for.
render::TXichtPortret* Of(const world::PortraitHandle& portrait) {
    return static_cast<render::TXichtPortret*>(portrait.get());
}

// The same rule for galleries: the handle must hold a TXichtGallery, as CreateGallery makes it.
render::TXichtGallery* Of(const world::GalleryHandle& gallery) {
    return static_cast<render::TXichtGallery*>(gallery.get());
}

// Ownership moves: release() gives up the pointer without deleting the portrait, and the handle
// takes it over.
world::PortraitHandle Handed(std::unique_ptr<render::TXichtPortret> portrait) {
    return world::PortraitHandle(portrait.release());
}

// A face type kept by the drawing for the rest of the run.
struct GameFaceType final : public world::LoadedFaceType {
    // Taking a reference rules out a null kit. The kit is not owned, so it outlives this object.
    explicit GameFaceType(render::TXichtTyp& kit) : type(&kit) {}
    render::TXichtTyp* type;
};

}  // namespace

// Only constructs the gallery; its Load runs when LoadGallery is called with the handle.
world::GalleryHandle GamePortraits::CreateGallery(std::string_view fileName, std::string_view name) {
    return world::GalleryHandle(new render::TXichtGallery(fileName, name));
}

void GamePortraits::LoadGallery(const world::GalleryHandle& gallery) {
    if (render::TXichtGallery* g = Of(gallery)) g->Load();
}

world::PortraitHandle GamePortraits::CopyPortret(const world::GalleryHandle& gallery, int32_t n) {
    const render::TXichtGallery* g = Of(gallery);
    return g != nullptr ? Handed(g->CopyPortret(n)) : world::PortraitHandle();
}

int32_t GamePortraits::GetFaceType(std::string_view name) {
    // The world's check first, so that any other name raises its error; then the kit is read.
    const int32_t number = Portraits::GetFaceType(name);
    // The kit returned is dropped, as the caller wants only the world's number.
    render::GetFaceType(name);
    return number;
}

world::PortraitHandle GamePortraits::CreatePortret(int32_t faceType) {
    // Face types count from 1 and the names from 0: type 1 takes entry 0 and, with four names,
    // type 4 takes entry 3, while 0 and 5 give the empty name. The range is tested first, so the
    // index cannot go negative.
    const std::string_view name = faceType >= 1 && faceType <= static_cast<int32_t>(render::FaceTypeNames.size())
                                      ? render::FaceTypeNames[static_cast<size_t>(faceType - 1)]
                                      : std::string_view();
    // A number out of range and an empty table entry end in the same error, before a portrait is
    // made.
    if (name.empty()) throw world::PortraitError("XichtPortret: Unavailable facetype " + std::to_string(faceType));
    return Handed(std::make_unique<render::TXichtPortret>(render::GetFaceType(name)));
}

world::PortraitHandle GamePortraits::ClonePortret(const world::PortraitHandle& portrait) {
    const render::TXichtPortret* p = Of(portrait);
    return p != nullptr ? Handed(p->Clone()) : world::PortraitHandle();
}

void GamePortraits::SetNation(const world::PortraitHandle& portrait, int32_t nation) {
    if (render::TXichtPortret* p = Of(portrait)) p->SetNation(nation);
}

void GamePortraits::PickRandomComponents(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->PickRandomComponents();
}

void GamePortraits::PickRandomColors(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->PickRandomColors();
}

void GamePortraits::PickClothing(const world::PortraitHandle& portrait, std::string_view filter) {
    if (render::TXichtPortret* p = Of(portrait)) p->PickClothing(filter);
}

// The cast keeps the bits, so a colour of -1 arrives as 0xFFFFFFFF.
void GamePortraits::SetTeamColor(const world::PortraitHandle& portrait, int32_t colour) {
    if (render::TXichtPortret* p = Of(portrait)) p->SetTeamColor(static_cast<uint32_t>(colour));
}

// The order changes on the way: value 7, flag 1, n 3 becomes SetParam(3, 7, 1). All three are
// integers, so a mix-up would still compile.
void GamePortraits::SetParam(const world::PortraitHandle& portrait, int32_t value, int32_t flag, int32_t n) {
    if (render::TXichtPortret* p = Of(portrait)) p->SetParam(n, static_cast<uint32_t>(value), flag);
}

void GamePortraits::SetComponentByName(const world::PortraitHandle& portrait, int32_t slot, std::string_view name) {
    if (render::TXichtPortret* p = Of(portrait)) p->SetComponentByName(slot, name);
}

void GamePortraits::AcquirePictures(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->AcquirePictures();
}

void GamePortraits::AcquireAnimPictures(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->AcquireAnimPictures();
}

void GamePortraits::AcquireSlotPictures(const world::PortraitHandle& portrait, int32_t slot) {
    if (render::TXichtPortret* p = Of(portrait)) p->AcquireSlotPictures(slot);
}

void GamePortraits::AcquireSlotAnimPictures(const world::PortraitHandle& portrait, int32_t slot) {
    if (render::TXichtPortret* p = Of(portrait)) p->AcquireSlotAnimPictures(slot);
}

// Covers the slot's plain pictures; the animation pictures have their own release call, just as
// they are acquired separately.
void GamePortraits::ReleaseSlotPictures(const world::PortraitHandle& portrait, int32_t slot) {
    if (render::TXichtPortret* p = Of(portrait)) p->ReleaseSlotPictures(slot);
}

void GamePortraits::ReleaseSlotAnimPictures(const world::PortraitHandle& portrait, int32_t slot) {
    if (render::TXichtPortret* p = Of(portrait)) p->ReleaseSlotAnimPictures(slot);
}

// Writes the flag alone; nothing is redrawn from here.
void GamePortraits::SetShaded(const world::PortraitHandle& portrait, bool shaded) {
    if (render::TXichtPortret* p = Of(portrait)) p->grey = shaded ? 1 : 0;
}

std::string GamePortraits::MakeHeadCode(const world::PortraitHandle& portrait) {
    render::TXichtPortret* p = Of(portrait);
    if (p == nullptr) return Portraits::MakeHeadCode(portrait);
    // The code is left in the portrait's headCode field, so this has to run before the field is
    // read. It changes the portrait, which is why the pointer is not const as in the queries
    // below.
    p->MakeHeadCode();
    return p->headCode;
}

int32_t GamePortraits::HairColor(const world::PortraitHandle& portrait, int32_t shade) {
    const render::TXichtPortret* p = Of(portrait);
    return p != nullptr ? static_cast<int32_t>(p->HairColor(shade)) : Portraits::HairColor(portrait, shade);
}

int32_t GamePortraits::SkinColor(const world::PortraitHandle& portrait, int32_t shade) {
    const render::TXichtPortret* p = Of(portrait);
    return p != nullptr ? static_cast<int32_t>(p->SkinColor(shade)) : Portraits::SkinColor(portrait, shade);
}

int32_t GamePortraits::Voice(const world::PortraitHandle& portrait) {
    const render::TXichtPortret* p = Of(portrait);
    return p != nullptr ? p->voice : 0;
}

void GamePortraits::GenerateVariants(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->GenerateVariants();
}

void GamePortraits::GenerujPortret(const world::PortraitHandle& portrait) {
    if (render::TXichtPortret* p = Of(portrait)) p->GenerujPortret();
}

void GamePortraits::DrawTo(const world::PortraitHandle& portrait, uint32_t* pixels, int32_t width, int32_t height,
                           int32_t pitch) {
    // Without a portrait the caller's pixels stay untouched, so a reused buffer keeps its old
    // picture.
    if (const render::TXichtPortret* p = Of(portrait)) render::DrawPortraitTo32(*p, pixels, width, height, pitch);
}

std::unique_ptr<world::LoadedFaceType> GamePortraits::LoadFaceType(std::string_view name) {
    // Called for its check alone, so that an unknown name raises the world's error before the
    // drawing is asked for a kit. The qualified name picks the base version; this class's own
    // would fetch the kit as well.
    Portraits::GetFaceType(name);
    return std::make_unique<GameFaceType>(render::GetFaceType(name));
}

void GamePortraits::SavePortraitBlock(const world::PortraitHandle& portrait, core::tsoubor& file) {
    if (const render::TXichtPortret* p = Of(portrait)) {
        p->Save(file);
        return;
    }
    // An empty handle is not skipped: the base class decides what is written for it.
    Portraits::SavePortraitBlock(portrait, file);
}

// Reading goes through ReadStored alone, so it has to understand both what Save writes and what
// the base class writes for an empty handle.
world::PortraitHandle GamePortraits::LoadPortraitBlock(core::tsoubor& file) {
    return Handed(render::TXichtPortret::ReadStored(file));
}

}  // namespace wiring
