// The portrait's picture: the work picture at twice the size, the draw order's steps, the shrink to 80 x 100, and
// the mouth and eye variants of the face animation.
#include <algorithm>

#include "engine/image_resize.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "render/face_portrait.h"
#include "render/overlay_stages.h"
#include "world/object_records.h"

namespace render {

namespace {

// Parts may hang over any edge of the work picture. Every draw and mask copy is cut to this
// rectangle, and a clip rectangle is cut to it too, so row and mask indices stay in range.
constexpr core::Rectangle WorkBounds{0, 0, PortraitWorkWidth, PortraitWorkHeight};
constexpr core::Rectangle EmptyRegion{0, 0, 0, 0};
// The lower region never reaches above this work picture row.
constexpr int32_t LowerRegionTop = 100;
// The frame numbers differ on purpose of use: mouth frame 4 is drawn with frame 3 of the face and
// cheeks.
constexpr int32_t FacePartFrameOfOpenMouth = 3;
constexpr int32_t WideOpenMouthFrame = 4;

// A channel-wise minimum of two 5-6-5 pixels.
uint16_t DarkenPixel565(uint16_t a, uint16_t b) {
    // The fields are compared in place without shifting, since masking keeps their order. 0x8410
    // with 0xFFE0 gives red 0x8000, green 0x0400 and blue 0, so 0x8400.
    return static_cast<uint16_t>(std::min(a & 0xF800, b & 0xF800) | std::min(a & 0x07E0, b & 0x07E0) |
                                 std::min(a & 0x001F, b & 0x001F));
}

// Inverted rectangles count as empty too, which the clipped and raised regions below rely on.
bool IsEmpty(const core::Rectangle& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

int32_t FloorEven(int32_t v) {
    // In C++ the remainder of a negative odd number is -1, so it is brought to 0 or 1 first: -3
    // becomes -4 here and -2 in CeilEven.
    return v - (((v % 2) + 2) % 2);
}
int32_t CeilEven(int32_t v) {
    return v + (((v % 2) + 2) % 2);
}

// Widens a region to even coordinates; an empty one becomes EmptyRegion.
void AlignRectToGrid(core::Rectangle& r) {
    // Even edges are needed because MakeVariant halves both place and size. {31, 41, 70, 91}
    // becomes {30, 40, 70, 92}, a variant of 20 x 26 at (15, 20).
    if (core::IsUnsetRect(r) || IsEmpty(r)) {
        r = EmptyRegion;
        return;
    }
    r = {FloorEven(r.left), FloorEven(r.top), CeilEven(r.right), CeilEven(r.bottom)};
}

engine::TLayer* NewLayer565(int32_t width, int32_t height, std::string_view name) {
    engine::TLayer* layer = engine::create_layer(width, height, name);
    // Drawing and shrinking are done in 5-6-5 whatever the screen uses; ToScreenFormat clears the
    // flag when it converts.
    layer->is565 = true;
    return layer;
}

// A finished picture goes to the screen's pixel format.
void ToScreenFormat(engine::TLayer* layer) {
    // Converts in place without looking at the layer's own flag, so a layer may pass through here
    // only once.
    if (engine::ScreenIs565 || layer == nullptr) return;
    for (int32_t y = 0; y < layer->height; ++y) engine::Pixels565To555(engine::layer_row(layer, y), layer->width);
    layer->is565 = false;
}

}  // namespace

// Each component places the slots hanging on it: origin 40, snap offset 12 and shift -2 put the
// dependent slot at 50. Slots are walked in rising order, so a chain adds up only when the placing
// slot has the lower number. Must run again after any change of components, because snap points
// belong to the component.
void TXichtPortret::PlaceSlots() {
    originX.fill(0);
    originY.fill(0);
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) {
        const TXichtKomp* component = Component(slot);
        // Slots that only an absent component would place keep origin 0, without even their shift.
        if (component == nullptr) continue;
        const TXichtKompKontejner& container = type_->Slot(slot);
        const size_t s = static_cast<size_t>(slot - 1);
        // The two lists come from different objects and may differ in length; surplus points or
        // slots are ignored.
        const size_t points = std::min(component->snapPoints.size(), container.snapSlots.size());
        for (size_t n = 0; n < points; ++n) {
            const size_t d = static_cast<size_t>(container.snapSlots[n] - 1);
            originX[d] = originX[s] + SnapOffsetX(component->snapPoints[n]) + shiftX[d];
            originY[d] = originY[s] + SnapOffsetY(component->snapPoints[n]) + shiftY[d];
        }
    }
    MakeHeadCode();
}

// The slot must have a component with this part, as both are used unchecked; DrawOrderStep tests
// that first.
void TXichtPortret::PripravParametry(int32_t slot, int32_t part, int32_t& x, int32_t& y) {
    const size_t s = static_cast<size_t>(slot - 1);
    const TXichtSubKomp* sub = Component(slot)->Part(part);
    x = originX[s] + sub->refX;
    y = originY[s] + sub->refY;
    const TXichtKompKontejner& container = type_->Slot(slot);
    if (container.srozesunem == 0) return;
    const int32_t parent = container.dependsOn;
    // The position is 1-based and the array is indexed by the slot number itself, not by slot - 1.
    // A result of 0 means the parent has no snap point for this slot, or there is no parent.
    const int32_t n = parent >= 1 ? type_->Slot(parent).snapPosition[static_cast<size_t>(slot)] : 0;
    if (n == 0) throw FaceError("TXichtPortret.PripravParametry: index=0");
    int32_t dx = spreadX[s];
    int32_t dy = spreadY[s];
    const TXichtKomp* parentComponent = Component(parent);
    // With no parent component, or one with too few snap points, the portrait's own spread still
    // applies.
    if (parentComponent != nullptr && static_cast<size_t>(n) <= parentComponent->snapPoints.size()) {
        const SnapPoint& q = parentComponent->snapPoints[static_cast<size_t>(n - 1)];
        dx += SnapSpreadX(q);
        dy += SnapSpreadY(q);
    }
    // Paired parts move in opposite directions: a spread of 3 plus 2 from the snap point puts part
    // 1 five pixels left and part 2 five pixels right. Other parts stay in place.
    if (part == 1) {
        x -= dx;
        y -= dy;
    } else if (part == 2) {
        x += dx;
        y += dy;
    }
}

// The result is in work picture coordinates, so callers subtract x and y to find the source pixel.
// A part 30 wide at x = -10 gives left 0, read from its column 10.
core::Rectangle TXichtPortret::ClippedPart(const TXichtSubKomp& part, int32_t x, int32_t y) const {
    core::Rectangle r{x, y, x + part.width, y + part.height};
    core::Rectangle bound = WorkBounds;
    if (clipFlag != 0) {
        bound = clipRect;
        core::ClipRect(bound, WorkBounds);
    }
    core::ClipRect(r, bound);
    return r;
}

// These parts carry finished colours: neither the ramps nor the mask touch them.
void TXichtPortret::DrawPart16(const TXichtSubKomp& part, int32_t x, int32_t y) {
    const core::Rectangle r = ClippedPart(part, x, y);
    if (IsEmpty(r)) return;
    for (int32_t wy = r.top; wy < r.bottom; ++wy) {
        uint16_t* row = engine::layer_row(work.layer, wy);
        const uint16_t* from = part.pixels16.data() + static_cast<size_t>(wy - y) * static_cast<size_t>(part.width);
        for (int32_t wx = r.left; wx < r.right; ++wx) {
            const uint16_t p = from[wx - x];
            if (p != FacePartTransparent16) row[wx] = p;
        }
    }
}

// The 8-bit modes: 'D' draws and 'S' shades everywhere; 'd' draws and 's' shades where the mask is not 0; 'o' draws
// and 'z' shades where it is 0.
void TXichtPortret::DrawPart8(const TXichtSubKomp& part, int32_t x, int32_t y, char mode) {
    const core::Rectangle r = ClippedPart(part, x, y);
    if (IsEmpty(r)) return;
    const bool shade = mode == 'S' || mode == 's' || mode == 'z';
    const bool inMask = mode == 'd' || mode == 's';
    const bool outsideMask = mode == 'o' || mode == 'z';
    for (int32_t wy = r.top; wy < r.bottom; ++wy) {
        uint16_t* row = engine::layer_row(work.layer, wy);
        const uint8_t* from = part.pixels8.data() + static_cast<size_t>(wy - y) * static_cast<size_t>(part.width);
        const uint8_t* maskRow = mask.data() + static_cast<size_t>(wy) * PortraitWorkWidth;
        for (int32_t wx = r.left; wx < r.right; ++wx) {
            // The byte is an index into the ramps: 100 is channel 2 at level 36. Four channels of
            // 64 levels cover every byte value; 0 is transparent, so ramp entry 0 is never drawn.
            const uint8_t v = from[wx - x];
            if (v == 0) continue;
            if (inMask && maskRow[wx] == 0) continue;
            if (outsideMask && maskRow[wx] != 0) continue;
            // Shading takes the darker value per channel, so a shadow can never lighten what lies
            // beneath.
            row[wx] = shade ? DarkenPixel565(row[wx], ramps[v]) : ramps[v];
        }
    }
}

void TXichtPortret::SetMaskFromPart(const TXichtSubKomp& part, int32_t x, int32_t y) {
    // Each mask replaces the last one, and whatever the part does not cover is 0. The buffer is
    // refilled but not resized, so it must already hold 160 x 200 bytes.
    std::fill(mask.begin(), mask.end(), 0);
    const core::Rectangle r = ClippedPart(part, x, y);
    if (IsEmpty(r)) return;
    for (int32_t wy = r.top; wy < r.bottom; ++wy) {
        const uint8_t* from = part.pixels8.data() + static_cast<size_t>(wy - y) * static_cast<size_t>(part.width);
        std::copy(from + (r.left - x), from + (r.right - x),
                  mask.begin() + static_cast<ptrdiff_t>(wy) * PortraitWorkWidth + r.left);
    }
}

// One table serves all slots, so it must be rebuilt before a part of another slot or colour is
// drawn.
void TXichtPortret::BuildRamps(int32_t slot) {
    for (int32_t c = 1; c <= FaceChannelCount; ++c) {
        const FaceColor& record = Color(slot, c);
        for (int32_t k = 0; k < 64; ++k) {
            uint8_t r, g, b;
            engine::ColorRefToRGB(ShadeColor(record, k), r, g, b);
            ramps[static_cast<size_t>((c - 1) * 64 + k)] = engine::RGBTo565(r, g, b);
        }
    }
}

void TXichtPortret::DrawOrderStep(int32_t slot, int32_t part, char letter) {
    TXichtKomp* component = Component(slot);
    const TXichtSubKomp* sub = component != nullptr ? component->Part(part) : nullptr;
    if (sub == nullptr || !sub->loaded) {
        // A missing mask part must not hide what follows: with the mask filled, modes 'd' and 's'
        // draw uncut.
        if (letter == 'M') std::fill(mask.begin(), mask.end(), 255);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    PripravParametry(slot, part, x, y);
    // Tested before the letter, so a 16-bit part is simply drawn whatever its step says.
    if (sub->bits == 16) {
        DrawPart16(*sub, x, y);
        return;
    }
    const TXichtKompKontejner& container = type_->Slot(slot);
    // The shadow part darkens the picture instead of covering it; the letter then decides only
    // whether the mask applies.
    const bool shadow = part == container.shadowPart;
    // Cut by the mask: outside it after an inverse mask, else inside it.
    const char masked = shadow ? (maskInverse != 0 ? 'z' : 's') : (maskInverse != 0 ? 'o' : 'd');
    const char plain = shadow ? 'S' : 'D';
    char mode = plain;
    switch (letter) {
        // 'C' leaves the choice to the part's crop flag, while 'O' cuts always.
        case 'C': mode = sub->crop ? masked : plain; break;
        case 'O': mode = masked; break;
        case 'M':
            // Kept for the steps after this one: the inversion belongs to the slot that supplied
            // the mask, not to the slots being cut. Nothing is drawn by a mask step.
            maskInverse = container.invmsk;
            SetMaskFromPart(*sub, x, y);
            return;
        default: break;
    }
    BuildRamps(slot);
    DrawPart8(*sub, x, y, mode);
}

// With `clip`, clipRect must be set beforehand. The work layer is reused and not cleared, so
// pixels no part covers keep their earlier contents until FreeWorkLayer.
void TXichtPortret::PripravPortret(bool clip) {
    if (work.layer == nullptr)
        work.layer = NewLayer565(PortraitWorkWidth, PortraitWorkHeight, "TXichtPortret.PripravPortret");
    clipFlag = clip ? 1 : 0;
    for (const FaceDrawStep& step : type_->DrawOrder()) DrawOrderStep(step.slot, step.part, step.letter);
}

void TXichtPortret::SlotBounds(int32_t slot, core::Rectangle& rect) {
    const TXichtKomp* component = Component(slot);
    if (component == nullptr) return;
    const size_t s = static_cast<size_t>(slot - 1);
    for (const std::optional<TXichtSubKomp>& part : component->parts) {
        if (!part || !part->loaded) continue;
        const int32_t x = originX[s] + part->refX;
        const int32_t y = originY[s] + part->refY;
        rect = core::RectUnion(rect, core::Rectangle{x, y, x + part->width, y + part->height});
    }
}

void TXichtPortret::SetFrame(int32_t slot, int32_t frame) {
    // Frames are taken from the saved component, not the current one, so they can follow in any
    // order. savedComponents must therefore be filled first; a slot saved empty is left alone.
    TXichtKomp* saved = savedComponents[static_cast<size_t>(slot - 1)];
    if (saved != nullptr) Component(slot) = saved->AnimFrame(frame);
}

// The face and cheeks open with the widest mouth frame; otherwise they are the saved ones.
void TXichtPortret::SetOpenMouthFace(int32_t mouthFrame) {
    if (mouthFrame == WideOpenMouthFrame) {
        SetFrame(SlotFace, FacePartFrameOfOpenMouth);
        SetFrame(SlotCheeks, FacePartFrameOfOpenMouth);
        return;
    }
    Component(SlotFace) = savedComponents[SlotFace - 1];
    Component(SlotCheeks) = savedComponents[SlotCheeks - 1];
}

// Each region is the union over all its frames, so every variant of a region has the same place
// and size and a pasted one fully covers its predecessor. Components are restored at the end but
// origins are not, so PlaceSlots must follow before drawing.
void TXichtPortret::ComputeAnimRegions() {
    savedComponents = components;
    upperRegion = core::UnsetRect;
    for (int32_t i = 0; i < EyebrowFrames; ++i) {
        for (int32_t j = 0; j < EyeFrames; ++j) {
            SetFrame(SlotEyebrows, i);
            SetFrame(SlotEyes, j);
            PlaceSlots();
            SlotBounds(SlotEyes, upperRegion);
            SlotBounds(SlotEyebrows, upperRegion);
        }
    }
    AlignRectToGrid(upperRegion);
    lowerRegion = core::UnsetRect;
    for (int32_t k = 0; k < MouthFrames; ++k) {
        SetFrame(SlotMouth, k);
        SetOpenMouthFace(k);
        PlaceSlots();
        SlotBounds(SlotBeard, lowerRegion);
        SlotBounds(SlotCheeks, lowerRegion);
        SlotBounds(SlotFace, lowerRegion);
        SlotBounds(SlotMouth, lowerRegion);
    }
    AlignRectToGrid(lowerRegion);
    // 100 is even, so the grid alignment holds. An empty region becomes {0, 100, 0, 0}, which
    // still counts as empty.
    lowerRegion.top = std::max(lowerRegion.top, LowerRegionTop);
    components = savedComponents;
}

// Drops the portrait picture along with the variants.
void TXichtPortret::FreeVariants() {
    picture.Free();
    for (PortraitLayer& variant : lowerVariants) variant.Free();
    for (auto& row : upperVariants)
        for (PortraitLayer& variant : row) variant.Free();
}

void TXichtPortret::FreeWorkLayer() {
    work.Free();
}

void TXichtPortret::ResetVariants() {
    ComputeAnimRegions();
    FreeVariants();
    variantsReady = 0;
    mouthFrame = 0;
    eyeFrame = 0;
    eyebrowFrame = 0;
}

// Must come before GenerateVariants: it computes the regions those are cut from and frees any
// variants already made.
void TXichtPortret::GenerujPortret() {
    ResetVariants();
    PlaceSlots();
    PripravPortret(false);
    picture.layer = NewLayer565(PortraitWidth, PortraitHeight, "TXichtPortret.GenerujPortret");
    engine::ShrinkLayer(2, work.layer, picture.layer, true);
    ToScreenFormat(picture.layer);
    if (grey != 0) engine::layer_map_pixels(picture.layer);
    // The next drawing then starts on a new work layer.
    FreeWorkLayer();
}

// Reads the region from the current work picture, so it must follow the clipped drawing directly.
// {40, 100, 120, 180} gives a 40 x 40 variant at (20, 50); an empty region leaves no layer, which
// PasteVariant skips.
void TXichtPortret::MakeVariant(PortraitLayer& variant, const core::Rectangle& region, std::string_view name) {
    variant.Free();
    if (IsEmpty(region)) return;
    variant.layer = NewLayer565((region.right - region.left) / 2, (region.bottom - region.top) / 2, name);
    variant.x = region.left / 2;
    variant.y = region.top / 2;
    engine::ShrinkLayerRect(2, region, work.layer, variant.layer, true);
    ToScreenFormat(variant.layer);
}

// Runs the whole draw order within the region, so overlapping parts and masks come out as in the
// full portrait. It leaves the components at frame k; GenerateVariants restores them.
void TXichtPortret::GenerujSpodek(int32_t k) {
    clipRect = lowerRegion;
    SetFrame(SlotMouth, k);
    SetFrame(SlotBeard, k);
    SetOpenMouthFace(k);
    PlaceSlots();
    PripravPortret(true);
    MakeVariant(lowerVariants[static_cast<size_t>(k)], lowerRegion, "TXichtPortret.GenerujSpodek");
}

void TXichtPortret::GenerujVrsek(int32_t i, int32_t j) {
    clipRect = upperRegion;
    SetFrame(SlotEyebrows, i);
    SetFrame(SlotEyes, j);
    PlaceSlots();
    PripravPortret(true);
    MakeVariant(upperVariants[static_cast<size_t>(i)][static_cast<size_t>(j)], upperRegion,
                "TXichtPortret.GenerujVrsek");
}

void TXichtPortret::GenerateVariants() {
    savedComponents = components;
    for (int32_t k = 0; k < MouthFrames; ++k) GenerujSpodek(k);
    // The eye variants are drawn over the portrait's own face and mouth, not over the last mouth frame's.
    components = savedComponents;
    for (int32_t i = 0; i < EyebrowFrames; ++i)
        for (int32_t j = 0; j < EyeFrames; ++j) GenerujVrsek(i, j);
    components = savedComponents;
    // Brings the origins back in line with the restored components, as the last eye frame had
    // moved them.
    PlaceSlots();
    variantsReady = 1;
}

void TXichtPortret::DrawTo(engine::TLayer* layer) const {
    if (picture.layer != nullptr && layer != nullptr) engine::paste_layer2layer(picture.layer, layer);
}

void TXichtPortret::PasteVariant(const PortraitLayer& variant, engine::TLayer* layer) const {
    if (variant.layer == nullptr || layer == nullptr) return;
    const int32_t w = variant.layer->width;
    const int32_t h = variant.layer->height;
    engine::paste_layer2layer_rect({0, 0, w, h}, variant.layer, {variant.x, variant.y, variant.x + w, variant.y + h},
                                   layer);
}

void TXichtPortret::PasteMouthFrame(int32_t k, engine::TLayer* layer) {
    // The number is stored even when out of range; such a frame, -1 for instance, just pastes
    // nothing.
    mouthFrame = k;
    if (k >= 0 && k < MouthFrames) PasteVariant(lowerVariants[static_cast<size_t>(k)], layer);
}

void TXichtPortret::PasteEyebrowFrame(int32_t i, engine::TLayer* layer) {
    eyebrowFrame = i;
    // Eyebrows and eyes share one picture per pair, so the current eye frame picks the other half.
    if (i >= 0 && i < EyebrowFrames && eyeFrame >= 0 && eyeFrame < EyeFrames)
        PasteVariant(upperVariants[static_cast<size_t>(i)][static_cast<size_t>(eyeFrame)], layer);
}

void TXichtPortret::PasteEyeFrame(int32_t j, engine::TLayer* layer) {
    eyeFrame = j;
    if (j >= 0 && j < EyeFrames && eyebrowFrame >= 0 && eyebrowFrame < EyebrowFrames)
        PasteVariant(upperVariants[static_cast<size_t>(eyebrowFrame)][static_cast<size_t>(j)], layer);
}

void DrawPortraitTo32(const TXichtPortret& portrait, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    const engine::TLayer* from = portrait.picture.layer;
    if (from == nullptr || pixels == nullptr) return;
    const int32_t w = std::min(width, from->width);
    const int32_t h = std::min(height, from->height);
    if (w <= 0) return;
    for (int32_t y = 0; y < h; ++y) {
        // The source pitch is in bytes and is halved to step in 16-bit pixels; the target pitch is
        // applied to a byte pointer.
        const uint16_t* row = from->pixels + static_cast<ptrdiff_t>(y) * (from->pitch / 2);
        auto* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        if (from->is565)
            engine::Row565To32(row, to, w);
        else
            engine::Row555To32(row, to, w);
        for (int32_t x = 0; x < w; ++x) to[x] |= 0xFF000000u;
    }
}

void DrawSpeakerPortrait(engine::TLayer* face, TXichtPortret& portrait, int32_t mouth, int32_t eyes, int32_t brow) {
    portrait.DrawTo(face);
    // The eyebrow paste still uses the previous eye frame, and the eye paste then covers it with
    // the right pair: brow 2 and eyes 3 after eye frame 0 paste [2][0], then [2][3]. The mouth
    // comes last and wins where the regions overlap.
    portrait.PasteEyebrowFrame(brow, face);
    portrait.PasteEyeFrame(eyes, face);
    portrait.PasteMouthFrame(mouth, face);
}

void InstallPortraitStage() {
    // The handle is untyped, so it must hold a TXichtPortret; a speaker without a portrait draws
    // nothing.
    OverlayStageTable().drawSpeakerFace = [](engine::TLayer* face, world::tclovek& speaker, int32_t mouth, int32_t eyes,
                                             int32_t brow) {
        if (auto* portrait = static_cast<TXichtPortret*>(speaker.portrait.get()))
            DrawSpeakerPortrait(face, *portrait, mouth, eyes, brow);
    };
}

void UninstallPortraitStage() {
    // Puts back the neutral entry, not whatever was installed before.
    OverlayStageTable().drawSpeakerFace = NeutralOverlayStages().drawSpeakerFace;
}

}  // namespace render
