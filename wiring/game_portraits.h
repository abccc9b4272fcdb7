// The world's portraits in the running game: every member forwards to the face portraits and galleries of the
// battlefield drawing (render/face_portrait.h, render/face_gallery.h). A nil handle keeps the world's neutral answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "world/portraits.h"

namespace wiring {

// Holds no fields, so what a portrait or gallery is lives behind the handles the caller keeps and
// passes back in. CreateGallery gives a gallery handle; CreatePortret, CopyPortret, ClonePortret
// and LoadPortraitBlock are the four ways here to get a portrait handle, and the calls that
// change, query, draw or save a portrait take one first.
class GamePortraits final : public world::Portraits {
public:
    // Both names have the same type, so a swapped pair compiles silently: the file name goes
    // first.
    world::GalleryHandle CreateGallery(std::string_view fileName, std::string_view name) override;
    void LoadGallery(const world::GalleryHandle& gallery) override;
    world::PortraitHandle CopyPortret(const world::GalleryHandle& gallery, int32_t n) override;

    int32_t GetFaceType(std::string_view name) override;
    world::PortraitHandle CreatePortret(int32_t faceType) override;
    world::PortraitHandle ClonePortret(const world::PortraitHandle& portrait) override;
    void SetNation(const world::PortraitHandle& portrait, int32_t nation) override;
    void PickRandomComponents(const world::PortraitHandle& portrait) override;
    void PickRandomColors(const world::PortraitHandle& portrait) override;
    void PickClothing(const world::PortraitHandle& portrait, std::string_view filter) override;
    void SetTeamColor(const world::PortraitHandle& portrait, int32_t colour) override;
    // The three numbers share one type and the compiler can't catch a mix-up: the order is value,
    // flag, n.
    void SetParam(const world::PortraitHandle& portrait, int32_t value, int32_t flag, int32_t n) override;
    void SetComponentByName(const world::PortraitHandle& portrait, int32_t slot, std::string_view name) override;
    void AcquirePictures(const world::PortraitHandle& portrait) override;
    void AcquireAnimPictures(const world::PortraitHandle& portrait) override;
    void AcquireSlotPictures(const world::PortraitHandle& portrait, int32_t slot) override;
    void AcquireSlotAnimPictures(const world::PortraitHandle& portrait, int32_t slot) override;
    // Pictures are released slot by slot: no single call here undoes AcquirePictures or
    // AcquireAnimPictures for the whole portrait.
    void ReleaseSlotPictures(const world::PortraitHandle& portrait, int32_t slot) override;
    void ReleaseSlotAnimPictures(const world::PortraitHandle& portrait, int32_t slot) override;
    void SetShaded(const world::PortraitHandle& portrait, bool shaded) override;
    std::string MakeHeadCode(const world::PortraitHandle& portrait) override;
    int32_t HairColor(const world::PortraitHandle& portrait, int32_t shade) override;
    int32_t SkinColor(const world::PortraitHandle& portrait, int32_t shade) override;
    int32_t Voice(const world::PortraitHandle& portrait) override;
    void GenerateVariants(const world::PortraitHandle& portrait) override;
    void GenerujPortret(const world::PortraitHandle& portrait) override;
    // Writes into memory the caller provides, one uint32_t a pixel; pitch is passed apart from
    // width, so the rows may lie further apart than the picture is wide.
    void DrawTo(const world::PortraitHandle& portrait, uint32_t* pixels, int32_t width, int32_t height,
                int32_t pitch) override;
    // The result belongs to the caller and goes with the returned pointer.
    std::unique_ptr<world::LoadedFaceType> LoadFaceType(std::string_view name) override;
    void SavePortraitBlock(const world::PortraitHandle& portrait, core::tsoubor& file) override;
    world::PortraitHandle LoadPortraitBlock(core::tsoubor& file) override;
};

}  // namespace wiring
