// The face portraits of humans and the face galleries they can be copied from. The portrait subsystem owns both;
// the world holds them through handles (PortraitHandle, GalleryHandle), which release them through the render
// release hook, and works on them only through the Portraits interface.
//
// Until the game installs its portraits, and after SetPortraits(nullptr), the neutral default answers: every
// portrait is plain (no handle is made, every change is ignored), its colours are DefaultSkinColor and
// DefaultHairColor, its head code DefaultHeadCode, it has no voice, and there are no galleries. The face types are
// known by name in any case. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "world/object_records.h"

namespace core {
struct tsoubor;
}

namespace world {

using GalleryHandle = RenderHandle<RenderResource::FaceGallery>;

// The face types, by their names "male", "female", "ape".
struct FaceType {
    enum : int32_t { Male = 1, Female = 2, Ape = 3 };
};

// A face type made and loaded for the rest of the run (the portrait subsystem keeps its kit behind it). The neutral
// default's is plain and holds nothing.
class LoadedFaceType {
public:
    virtual ~LoadedFaceType() = default;
};

// A face type name that is not one of the three.
class PortraitError : public platform::Error {
public:
    using Error::Error;
};

// The plain portrait's colours (00BBGGRR) and head code.
inline constexpr int32_t DefaultSkinColor = 0x7090D0;
inline constexpr int32_t DefaultHairColor = 0x203040;
inline constexpr std::string_view DefaultHeadCode = "100000000";

class Portraits {
public:
    virtual ~Portraits() = default;

    // ---- Galleries
    // A gallery for a gallery text file, not yet read; none by default.
    virtual GalleryHandle CreateGallery(std::string_view fileName, std::string_view name);
    // Reads the gallery's file (a malformed file raises the reader's error).
    virtual void LoadGallery(const GalleryHandle& gallery);
    // A copy of portrait n (1 to the gallery's count); none outside that range.
    virtual PortraitHandle CopyPortret(const GalleryHandle& gallery, int32_t n);

    // ---- Portraits
    // The face type of a name: "male", "female" or "ape" (made available on first use); any other name raises
    // PortraitError "XichtPortret: Unavailable facetype " + the name.
    virtual int32_t GetFaceType(std::string_view name);
    // A portrait of the face type with default parameters; the default makes none.
    virtual PortraitHandle CreatePortret(int32_t faceType);
    // A copy with the same choices, colours and parameters; the default makes none.
    virtual PortraitHandle ClonePortret(const PortraitHandle& portrait);
    // Pick weights for nation 1 to 3.
    virtual void SetNation(const PortraitHandle& portrait, int32_t nation);
    virtual void PickRandomComponents(const PortraitHandle& portrait);
    virtual void PickRandomColors(const PortraitHandle& portrait);
    // Clothing among the components whose names occur in the filter.
    virtual void PickClothing(const PortraitHandle& portrait, std::string_view filter);
    virtual void SetTeamColor(const PortraitHandle& portrait, int32_t colour);
    virtual void SetParam(const PortraitHandle& portrait, int32_t value, int32_t flag, int32_t n);
    // Component of a slot by name; an empty name clears the slot.
    virtual void SetComponentByName(const PortraitHandle& portrait, int32_t slot, std::string_view name);
    virtual void AcquirePictures(const PortraitHandle& portrait);
    virtual void AcquireAnimPictures(const PortraitHandle& portrait);
    virtual void AcquireSlotPictures(const PortraitHandle& portrait, int32_t slot);
    virtual void AcquireSlotAnimPictures(const PortraitHandle& portrait, int32_t slot);
    virtual void ReleaseSlotPictures(const PortraitHandle& portrait, int32_t slot);
    virtual void ReleaseSlotAnimPictures(const PortraitHandle& portrait, int32_t slot);
    // The portrait of a dead character is drawn shaded.
    virtual void SetShaded(const PortraitHandle& portrait, bool shaded);
    // The head code text (the human keeps 8 characters of it).
    virtual std::string MakeHeadCode(const PortraitHandle& portrait);
    // Colours at a shade level 0 to 64.
    virtual int32_t HairColor(const PortraitHandle& portrait, int32_t shade);
    virtual int32_t SkinColor(const PortraitHandle& portrait, int32_t shade);
    // The portrait's voice; 0 none.
    virtual int32_t Voice(const PortraitHandle& portrait);
    // The animation variants, and the portrait picture.
    virtual void GenerateVariants(const PortraitHandle& portrait);
    virtual void GenerujPortret(const PortraitHandle& portrait);
    // Draws the portrait picture into a 32-bit target (0xAARRGGBB, `pitch` bytes a row); the default draws nothing.
    virtual void DrawTo(const PortraitHandle& portrait, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    // Creates the face type of a name and loads its kit; the default makes a plain one and loads nothing, so a start
    // needs no face data.
    virtual std::unique_ptr<LoadedFaceType> LoadFaceType(std::string_view name);

    // ---- Portrait blocks (the keyword file form of a portrait, in saved games and in the campaign store)
    // Writes the portrait as a block from "PORTRET" to "END_OF_PORTRET"; the default writes the empty block.
    virtual void SavePortraitBlock(const PortraitHandle& portrait, core::tsoubor& file);
    // Reads a block whose "PORTRET" has been read already, through its "END_OF_PORTRET". The default makes no
    // portrait and passes every token up to "END_OF_PORTRET" (or the end of the text, which the caller then sees).
    virtual PortraitHandle LoadPortraitBlock(core::tsoubor& file);
};

// The portraits in use. SetPortraits(nullptr) restores the neutral default. The caller keeps them alive while they
// are set.
Portraits& CurrentPortraits();
void SetPortraits(Portraits* portraits);

}  // namespace world
