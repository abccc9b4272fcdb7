// Face portraits (TXichtPortret): one human's face, a component of its face type (face_type.h) for each of the 14
// slots with four colours per slot, small shifts and spreads, a name and a voice; and the picture made of it.
//
// Composition: components and colours are picked at random, weighted by the portrait's five pick weights (nation,
// strength, age) against the affinities of the kit; the draws come from stream 13 (stream 21 for the clothing among
// the components a filter names), one draw per pick whatever it picks, on every machine where the simulation makes
// a human.
//
// The portrait block, the keyword form of a portrait in saved games, in the campaign store and in galleries:
//   PORTRET
//     PAK <face type>
//     VOICE <n>                      (only when not 0)
//     PORT_COMPONENTS
//       NAZEV <name>                 (only when not empty)
//       TYP <section>                (each slot 1..14)
//         COMP <component name>
//         BARVY <colour hex> <contrast> x 4 channels
//         POSUN <x> <y>
//         ROZESUN <x> <y>
//       END_OF_TYP
//     END_OF_PORT_COMPONENTS
//   END_OF_PORTRET
// The pick weights are not stored.
//
// The picture: the parts are laid out at twice the final size on a 160 x 200 work picture in the face type's draw
// order, coloured through per-slot shade ramps, cut by masks and darkened by shadow parts, then shrunk by a 2 x 2 box
// to the 80 x 100 portrait. The mouth region is drawn again for 5 mouth frames and the eye region for 3 eyebrow x 5
// eye frames, each shrunk into a variant pasted over the portrait while the face talks and blinks. Parts and the
// work picture are 5-6-5 (0x07E0 the transparent key of 16-bit parts); on a 5-5-5 screen the finished portrait and
// variants are converted. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_reader.h"
#include "core/rect.h"
#include "engine/layer.h"
#include "render/face_type.h"

namespace render {

// The work picture, and the portrait picture made of it.
inline constexpr int32_t PortraitWorkWidth = 160;
inline constexpr int32_t PortraitWorkHeight = 200;
inline constexpr int32_t PortraitWidth = 80;
inline constexpr int32_t PortraitHeight = 100;
// The random range the weighted picks scale their weights to.
inline constexpr int32_t PickScale = 1000000;
inline constexpr int32_t MouthFrames = 5;
inline constexpr int32_t EyeFrames = 5;
inline constexpr int32_t EyebrowFrames = 3;
// The parameters of SetParam: 1..20 the channels of slots 10 to 14, 21 the side colour.
inline constexpr int32_t SideColorParam = 21;

// The factor of one pick axis for a portrait weight w and an affinity v (both as fractions of 100): 1 when w is 0,
// v to the power w when w > 0, (1 - v) to the power |w| when w < 0.
double PickFactor(double w, double v);

// A colour record's colour at shade level 0..63 (0 black, 32 the colour, 63 nearest white, the nearer the larger
// the contrast), as 0x00BBGGRR; channels are held to 0..255.
uint32_t ShadeColor(const FaceColor& record, int32_t level);

// A portrait layer, freed with its holder.
struct PortraitLayer {
    PortraitLayer() = default;
    PortraitLayer(const PortraitLayer&) = delete;
    PortraitLayer& operator=(const PortraitLayer&) = delete;
    ~PortraitLayer() { Free(); }
    void Free() {
        if (layer != nullptr) engine::free_layer(layer);
    }
    engine::TLayer* layer = nullptr;
    int32_t x = 0;  // the place of a variant in the portrait picture
    int32_t y = 0;
};

class TXichtPortret {
public:
    // Create: an empty portrait of the face type (no component chosen, colours zero, weights 50).
    explicit TXichtPortret(TXichtTyp& type);
    // Destroy: frees the pictures and lets go of the components' pictures this portrait acquired.
    ~TXichtPortret();
    TXichtPortret(const TXichtPortret&) = delete;
    TXichtPortret& operator=(const TXichtPortret&) = delete;

    // A new portrait of the same face type with the same components, origins, shifts, spreads, slot colours, grey
    // flag, name, voice and side colour; default weights; its head code made.
    std::unique_ptr<TXichtPortret> Clone() const;

    // ---- Composition
    void SetNation(int32_t nation);
    void ResetWeights();
    void PickRandomComponents();
    void PickClothing(std::string_view filter);
    void SetComponentByName(int32_t slot, std::string_view name);
    void PickRandomColors();
    void SetTeamColor(uint32_t colour);
    // Parameter n: 1..20 slot 10 + (n - 1) div 4, channel (n - 1) mod 4 + 1; 21 the side colour. Others: nothing.
    void SetParam(int32_t n, uint32_t colour, int32_t contrast);
    void MakeHeadCode();
    uint32_t SkinColor(int32_t level) const;
    uint32_t HairColor(int32_t level) const;

    // The picks: a component number of the slot, or a colour kind's current choice.
    TXichtKomp* PickWeighted(int32_t slot);
    TXichtKomp* PickFiltered(int32_t slot, std::string_view filter);
    TXichtKomp* PickByFrequency(int32_t slot);
    void PickColor(int32_t kind);
    void ApplyColors();

    // ---- Pictures of the components (counted per component, shared by every portrait)
    void AcquirePictures();
    void AcquireSlotPictures(int32_t slot);
    void ReleaseSlotPictures(int32_t slot);
    void AcquireAnimPictures();
    void AcquireSlotAnimPictures(int32_t slot);
    void ReleaseSlotAnimPictures(int32_t slot);

    // ---- Files
    // One portrait block; with `keywordExpected` it begins with "PORTRET". A broken block raises FaceError. The
    // block names the face type, which the portrait takes.
    void Load(core::tsoubor& file, bool keywordExpected);
    // A new portrait of the block read.
    static std::unique_ptr<TXichtPortret> Read(core::tsoubor& file, bool keywordExpected);
    // The same for a block whose "PORTRET" has been read already; nil for the empty block ("PORTRET END_OF_PORTRET"),
    // which stands for a character stored without a portrait.
    static std::unique_ptr<TXichtPortret> ReadStored(core::tsoubor& file);
    void Save(core::tsoubor& file) const;

    // ---- The picture and the face animation
    void GenerujPortret();
    void GenerateVariants();
    // Pastes the portrait picture onto the layer, when there is one.
    void DrawTo(engine::TLayer* layer) const;
    void PasteMouthFrame(int32_t k, engine::TLayer* layer);
    void PasteEyebrowFrame(int32_t i, engine::TLayer* layer);
    void PasteEyeFrame(int32_t j, engine::TLayer* layer);

    void PlaceSlots();
    void PripravPortret(bool clip);
    void PripravParametry(int32_t slot, int32_t part, int32_t& x, int32_t& y);
    void DrawOrderStep(int32_t slot, int32_t part, char letter);
    // Adds the rectangles of the slot's loaded parts (origin + reference position, the picture's size) to `rect`.
    void SlotBounds(int32_t slot, core::Rectangle& rect);
    void ComputeAnimRegions();
    void GenerujSpodek(int32_t k);
    void GenerujVrsek(int32_t i, int32_t j);
    void ResetVariants();
    void FreeVariants();
    void FreeWorkLayer();
    // The ramps of the slot: entry (c - 1) * 64 + k is channel c's colour at shade level k, a 5-6-5 pixel.
    void BuildRamps(int32_t slot);

    // ---- Fields
    TXichtTyp& Type() const { return *type_; }
    TXichtKomp*& Component(int32_t slot) { return components[static_cast<size_t>(slot - 1)]; }
    TXichtKomp* Component(int32_t slot) const { return components[static_cast<size_t>(slot - 1)]; }
    FaceColor& Color(int32_t slot, int32_t channel) {
        return colors[static_cast<size_t>(slot - 1)][static_cast<size_t>(channel - 1)];
    }

    std::array<TXichtKomp*, FaceSlotCount> components{};
    std::array<int32_t, FaceSlotCount> originX{};
    std::array<int32_t, FaceSlotCount> originY{};
    std::array<int32_t, FaceSlotCount> shiftX{};  // POSUN
    std::array<int32_t, FaceSlotCount> shiftY{};
    std::array<int32_t, FaceSlotCount> spreadX{};  // ROZESUN
    std::array<int32_t, FaceSlotCount> spreadY{};
    std::array<std::array<FaceColor, FaceChannelCount>, FaceSlotCount> colors{};
    FaceColor sideColor;
    std::string name;  // NAZEV
    uint8_t voice = 0;
    std::array<int32_t, PickAxisCount> weights = DefaultAffinities;
    uint8_t grey = 0;
    std::string headCode;

    // The drawing state.
    PortraitLayer work;
    std::vector<uint8_t> mask;  // one byte per work picture pixel
    uint8_t maskInverse = 0;
    uint8_t clipFlag = 0;
    core::Rectangle clipRect{};
    std::array<uint16_t, FaceChannelCount * 64> ramps{};
    PortraitLayer picture;
    core::Rectangle upperRegion{};
    core::Rectangle lowerRegion{};
    std::array<PortraitLayer, MouthFrames> lowerVariants;
    std::array<std::array<PortraitLayer, EyeFrames>, EyebrowFrames> upperVariants;
    int32_t mouthFrame = 0;
    int32_t eyeFrame = 0;
    int32_t eyebrowFrame = 0;
    uint8_t variantsReady = 0;
    std::array<TXichtKomp*, FaceSlotCount> savedComponents{};

private:
    double PickWeightOf(const Affinities& affinity) const;
    TXichtKomp* PickAmong(int32_t slot, std::string_view filter, bool filtered);
    static TXichtTyp& ReadHeader(core::tsoubor& file, bool keywordExpected);
    static TXichtTyp& ReadFaceType(core::tsoubor& file, std::string_view pak);
    void ReadBody(core::tsoubor& file);
    void ReadSlotBlock(core::tsoubor& file);
    std::vector<TXichtKomp*> AnimFrameComponents(int32_t slot);
    void Acquire(TXichtKomp* component);
    void Release(TXichtKomp* component);
    // Slot `slot` at animation frame f of its saved component.
    void SetFrame(int32_t slot, int32_t frame);
    void SetOpenMouthFace(int32_t mouthFrame);
    void DrawPart8(const TXichtSubKomp& part, int32_t x, int32_t y, char mode);
    void DrawPart16(const TXichtSubKomp& part, int32_t x, int32_t y);
    void SetMaskFromPart(const TXichtSubKomp& part, int32_t x, int32_t y);
    core::Rectangle ClippedPart(const TXichtSubKomp& part, int32_t x, int32_t y) const;
    void MakeVariant(PortraitLayer& variant, const core::Rectangle& region, std::string_view name);
    void PasteVariant(const PortraitLayer& variant, engine::TLayer* layer) const;

    TXichtTyp* type_;
    // The components whose pictures this portrait holds, once per acquisition.
    std::vector<TXichtKomp*> acquired_;
};

// What the world's portrait handles hold: frees a portrait made here.
void DestroyPortrait(void* portrait);

// The portrait picture into a 32-bit target (0xAARRGGBB, alpha 255; `pitch` bytes a row) from its top-left corner,
// as much of it as the target holds; nothing without a picture.
void DrawPortraitTo32(const TXichtPortret& portrait, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

// The overlay pass's speaker face: the speaker's portrait, then its eyebrow, eye and mouth variants.
void DrawSpeakerPortrait(engine::TLayer* face, TXichtPortret& portrait, int32_t mouth, int32_t eyes, int32_t brow);
void InstallPortraitStage();
void UninstallPortraitStage();

}  // namespace render
