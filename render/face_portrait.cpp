/*
 * Composes a face from one component per slot and a set of colours, and reads and writes it as
 * keyword text. Picks are random but weighted: the portrait's weights meet the affinities of each
 * component or colour, and the product scales its frequency. Components belong to the face type
 * and are only pointed to, so the type must outlive its portraits. Pictures are acquired from
 * those components and noted per portrait, so that each portrait gives back just what it took.
 * Random numbers come from numbered streams, which makes the order of the picks part of the
 * result.
 */
#include "render/face_portrait.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/keyword_writer.h"
#include "core/random_streams.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace render {

namespace {

constexpr int32_t ParamFirstSlot = SlotHair;
constexpr int32_t ShadeMiddle = 32;

// A weighted share scaled to the pick range, to the nearest integer (halves to even).
int64_t ScaledShare(double weight, double sum) {
    // Each share is rounded by itself, so the shares may not add up to PickScale exactly; the pick
    // loops therefore fall back on their last candidate.
    return platform::RoundHalfEven(weight * (static_cast<double>(PickScale) / sum));
}

uint8_t ShadeChannel(double value) {
    // NaN would pass through the clamp, and converting it to an integer has no defined result.
    if (std::isnan(value)) return 0;
    // The inner clamp keeps huge values within reach of the integer rounding; the outer one brings
    // -1 and 256 back into a byte.
    return static_cast<uint8_t>(std::clamp<int64_t>(platform::RoundHalfEven(std::clamp(value, -1.0, 256.0)), 0, 255));
}

}  // namespace

// The one place the pick factors are computed; the build compiles it without contracted floating-point operations,
// so every machine picks alike.
double PickFactor(double w, double v) {
    // A weight of 0 makes the axis neutral. A positive weight favours high affinities, a negative
    // one low ones: w 0.5 with v 0.25 gives 0.5, and so does w -0.5 with v 0.75. Affinities must
    // lie within 0 to 1, since a fractional power of a negative number is NaN.
    if (w == 0) return 1;
    if (w > 0) return std::pow(v, w);
    return std::pow(1 - v, -w);
}

// Level 32 is the colour itself, lower levels run to black and higher ones towards white. Grey 128
// with contrast 85 has lum 128 and top 213: level 16 gives 64, level 32 gives 128 and level 63
// gives 213, so the contrast sets how bright the upper end gets.
uint32_t ShadeColor(const FaceColor& record, int32_t level) {
    const int32_t r = static_cast<int32_t>(record.color & 0xFF);
    const int32_t g = static_cast<int32_t>((record.color >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>((record.color >> 16) & 0xFF);
    // The three weights add up to 1024, making this a brightness in integers. Each term is cut
    // down on its own, and the 1 added brings white to exactly 255.
    const int32_t lum = r * 306 / 1024 + g * 601 / 1024 + b * 117 / 1024 + 1;
    int32_t top = lum + record.contrast;
    // A contrast of 0 would make the divisor below zero, so the range is at least one step wide
    // before the cap at 255.
    if (top == lum) top = lum + 1;
    if (top > 255) top = 255;
    const double s = 31.0 / (top - lum) * (255 - lum);
    auto shade = [&](int32_t c) -> uint8_t {
        if (level <= ShadeMiddle) return ShadeChannel(c / 32.0 * level);
        // Towards white: a channel already at 255 stays (a white colour leaves no room, and s is then not a number).
        if (c >= 255) return 255;
        return ShadeChannel((255 - c) / s * (level - ShadeMiddle) + c);
    };
    return static_cast<uint32_t>(shade(r)) | (static_cast<uint32_t>(shade(g)) << 8) |
           (static_cast<uint32_t>(shade(b)) << 16);
}

TXichtPortret::TXichtPortret(TXichtTyp& type) : type_(&type) {
    mask.assign(static_cast<size_t>(PortraitWorkWidth) * PortraitWorkHeight, 0);
    for (auto& slot : colors)
        for (FaceColor& c : slot) c.affinity = {0, 0, 0, 0, 0};
    sideColor.color = 0x808080;
    sideColor.contrast = 85;
}

TXichtPortret::~TXichtPortret() {
    FreeVariants();
    FreeWorkLayer();
    // The list holds one entry per acquisition, so a component acquired twice is released twice
    // and its use count in the shared type comes out even.
    while (!acquired_.empty()) {
        TXichtKomp* component = acquired_.back();
        acquired_.pop_back();
        component->Release();
    }
}

std::unique_ptr<TXichtPortret> TXichtPortret::Clone() const {
    // The clone points to the same components of the same type. Pick weights, mask and acquired
    // pictures are not carried over, so a clone must acquire its pictures itself.
    auto copy = std::make_unique<TXichtPortret>(*type_);
    copy->components = components;
    copy->originX = originX;
    copy->originY = originY;
    copy->shiftX = shiftX;
    copy->shiftY = shiftY;
    copy->spreadX = spreadX;
    copy->spreadY = spreadY;
    copy->colors = colors;
    copy->grey = grey;
    copy->name = name;
    copy->voice = voice;
    copy->sideColor = sideColor;
    // The head code is derived from the components, so it is rebuilt after they have been copied.
    copy->MakeHeadCode();
    return copy;
}

// ---- Composition

void TXichtPortret::SetNation(int32_t nation) {
    // Resetting first means that a nation out of range leaves the default weights. Otherwise the
    // chosen nation gets 100 and the other nations 0, while the axes outside the nations keep
    // their defaults.
    ResetWeights();
    if (nation < AxisAmerican || nation > AxisRussian) return;
    for (int32_t axis = AxisAmerican; axis <= AxisRussian; ++axis) weights[static_cast<size_t>(axis - 1)] = 0;
    weights[static_cast<size_t>(nation - 1)] = 100;
}

void TXichtPortret::ResetWeights() {
    weights = DefaultAffinities;
}

double TXichtPortret::PickWeightOf(const Affinities& affinity) const {
    double product = 1;
    // Weights and affinities are percentages. As the factors are multiplied, a single 0 rules the
    // candidate out: a positive weight on an axis where the affinity is 0 does that.
    for (size_t k = 0; k < PickAxisCount; ++k) product *= PickFactor(weights[k] / 100.0, affinity[k] / 100.0);
    return product;
}

// Chooses in two passes: the first finds who takes part and adds up the weights, the second walks
// the same candidates and takes their shares off a random number until it is used up.
TXichtKomp* TXichtPortret::PickAmong(int32_t slot, std::string_view filter, bool filtered) {
    TXichtKompKontejner& container = type_->Slot(slot);
    const std::string_view filterText = filter;
    std::vector<double> weight(container.components.size(), 0);
    std::vector<bool> takesPart(container.components.size(), false);
    double sum = 0;
    for (size_t i = 0; i < container.components.size(); ++i) {
        const TXichtKomp& c = *container.components[i];
        if (c.animationOnly) continue;
        // The component's name is looked for inside the filter, not the other way round, so the
        // filter may list several names. Only the name is folded to lower case: the filter must
        // arrive in lower case. A name that is part of a longer word in the filter matches too.
        if (filtered && filterText.find(platform::FoldLower(c.name)) == std::string::npos) continue;
        takesPart[i] = true;
        weight[i] = c.frequency * PickWeightOf(c.affinity);
        sum += weight[i];
    }
    // Reached when no candidate is left or all of them weigh 0. The fallback ignores the filter as
    // well as the affinities.
    if (sum == 0) return PickByFrequency(slot);
    // Filtered picks use stream 21, so they leave stream 13 alone unless they fall back above.
    int64_t r = (filtered ? core::RandomStream21(PickScale) : core::RandomStream13(PickScale)) + 1;
    TXichtKomp* last = nullptr;
    for (size_t i = 0; i < container.components.size(); ++i) {
        if (!takesPart[i]) continue;
        last = container.components[i].get();
        // With weights 3 and 1 the first candidate owns the lower three quarters of the range and
        // the second the rest.
        r -= ScaledShare(weight[i], sum);
        if (r <= 0) return last;
    }
    // Rounded shares can leave a small remainder in r; the last candidate then takes it.
    return last;
}

TXichtKomp* TXichtPortret::PickWeighted(int32_t slot) {
    return PickAmong(slot, {}, false);
}

TXichtKomp* TXichtPortret::PickFiltered(int32_t slot, std::string_view filter) {
    return PickAmong(slot, filter, true);
}

TXichtKomp* TXichtPortret::PickByFrequency(int32_t slot) {
    TXichtKompKontejner& container = type_->Slot(slot);
    int64_t sum = 0;
    int32_t eligible = 0;
    for (const std::unique_ptr<TXichtKomp>& c : container.components) {
        if (c->animationOnly) continue;
        sum += c->frequency;
        ++eligible;
    }
    if (sum > 0) {
        // The stream takes a 32-bit bound, so a larger sum is capped. With frequencies 2, 0 and 3,
        // numbers 1 and 2 choose the first component and 3 to 5 the third.
        int64_t r = core::RandomStream13(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX))) + 1;
        TXichtKomp* last = nullptr;
        for (const std::unique_ptr<TXichtKomp>& c : container.components) {
            if (c->animationOnly) continue;
            last = c.get();
            r -= c->frequency;
            if (r <= 0) return last;
        }
        return last;
    }
    // A uniform choice among the components that may be chosen at random; the first one when there is none.
    const int32_t r = core::RandomStream13(eligible) + 1;
    // Counts just the components that may be chosen, matching how eligible was counted, so an
    // animation-only one uses up no number.
    int32_t seen = 0;
    for (const std::unique_ptr<TXichtKomp>& c : container.components) {
        if (c->animationOnly) continue;
        if (++seen == r) return c.get();
    }
    // Needs a container with at least one component, since front() of an empty vector is
    // undefined.
    return container.components.front().get();
}

void TXichtPortret::PickRandomComponents() {
    // Slots draw in rising order from the same stream; changing the order would give other faces
    // from the same random state.
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) Component(slot) = PickWeighted(slot);
}

void TXichtPortret::PickClothing(std::string_view filter) {
    Component(SlotClothing) = PickFiltered(SlotClothing, filter);
}

void TXichtPortret::SetComponentByName(int32_t slot, std::string_view componentName) {
    if (slot < 1 || slot > FaceSlotCount) return;
    TXichtKompKontejner& container = type_->Slot(slot);
    const int32_t number = container.FindByName(componentName);
    // An unknown name leaves the slot's present component in place.
    if (number > 0) Component(slot) = &container.Component(number);
}

void TXichtPortret::PickColor(int32_t kind) {
    // The choice and the pick weights are stored in the face type, which all its portraits share.
    // ApplyColors has to copy them into this portrait before another one of the same type picks.
    TDruhBarvy& colorKind = type_->ColorKind(kind);
    double sum = 0;
    for (FaceColor& record : colorKind.colors) {
        record.pickWeight = record.frequency * PickWeightOf(record.affinity);
        sum += record.pickWeight;
    }
    const int32_t count = static_cast<int32_t>(colorKind.colors.size());
    if (sum == 0) {
        // With all weights at 0 every colour is equally likely, whatever its frequency.
        colorKind.choice = core::RandomStream13(count) + 1;
        return;
    }
    int64_t r = core::RandomStream13(PickScale) + 1;
    for (int32_t n = 1; n <= count; ++n) {
        r -= ScaledShare(colorKind.colors[static_cast<size_t>(n - 1)].pickWeight, sum);
        if (r <= 0) {
            colorKind.choice = n;
            return;
        }
    }
    // Rounding left a remainder, so the last colour takes it.
    colorKind.choice = count;
}

void TXichtPortret::ApplyColors() {
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) {
        const TXichtKompKontejner& container = type_->Slot(slot);
        for (int32_t channel = 1; channel <= FaceChannelCount; ++channel) {
            // Kind 0 stands for the type's default colour and 10 for the side colour; other
            // numbers name a colour kind whose current choice is copied.
            const int32_t kind = container.colorKinds[static_cast<size_t>(channel - 1)];
            FaceColor& target = Color(slot, channel);
            if (kind == 0) {
                target = type_->DefaultColor();
            } else if (kind == 10) {
                // In a slot other than clothing, a channel of kind 10 keeps the colour it had.
                if (slot == SlotClothing) target = sideColor;
            } else {
                // A choice that names no colour of the kind leaves the channel as it is.
                const TDruhBarvy& colorKind = type_->ColorKind(kind);
                if (colorKind.choice >= 1 && colorKind.choice <= static_cast<int32_t>(colorKind.colors.size()))
                    target = colorKind.colors[static_cast<size_t>(colorKind.choice - 1)];
            }
        }
    }
}

void TXichtPortret::PickRandomColors() {
    // All kinds are chosen before any is applied, so channels that name the same kind get the same
    // colour, even in different slots.
    for (int32_t kind = 1; kind <= FaceColorKindCount; ++kind) PickColor(kind);
    ApplyColors();
}

void TXichtPortret::SetTeamColor(uint32_t colour) {
    sideColor.color = colour;
    // Written straight into the clothing channel as well, so the change shows without ApplyColors.
    // Contrast stays as it was in both records.
    Color(SlotClothing, 4).color = colour;
}

void TXichtPortret::SetParam(int32_t n, uint32_t colour, int32_t contrast) {
    FaceColor* record = nullptr;
    if (n >= 1 && n < SideColorParam) {
        // Parameters run through the slots from the hair on, four channels each: n 6 is the second
        // channel of the next slot, as 5 / 4 is 1 and 5 % 4 + 1 is 2.
        record = &Color(ParamFirstSlot + (n - 1) / 4, (n - 1) % 4 + 1);
    } else if (n == SideColorParam) {
        // Changes the stored side colour only; the clothing takes it over at the next ApplyColors.
        record = &sideColor;
    }
    if (record == nullptr) return;
    record->color = colour;
    record->contrast = contrast;
}

// Joins the hair's kind, a space and the two signatures: kind 2 with "a" and a beard "b" gives "2
// ab", and a missing hair counts as kind 0. The picking and reading methods do not refresh it, so
// it has to be called after hair or beard change.
void TXichtPortret::MakeHeadCode() {
    const TXichtKomp* hair = Component(SlotHair);
    const TXichtKomp* beard = Component(SlotBeard);
    headCode = std::to_string(hair != nullptr ? hair->kind : 0) + " " + (hair != nullptr ? hair->sig : "") +
               (beard != nullptr ? beard->sig : "");
}

uint32_t TXichtPortret::SkinColor(int32_t level) const {
    return ShadeColor(colors[SlotFace - 1][0], level);
}

uint32_t TXichtPortret::HairColor(int32_t level) const {
    return ShadeColor(colors[SlotHair - 1][0], level);
}

// ---- Pictures of the components

void TXichtPortret::Acquire(TXichtKomp* component) {
    if (component == nullptr) return;
    // Noted only after the acquisition has succeeded, so a throw leaves no entry that would be
    // released without cause.
    component->Acquire();
    acquired_.push_back(component);
}

// Only what this portrait acquired is released, so another portrait's pictures never go.
void TXichtPortret::Release(TXichtKomp* component) {
    auto at = std::find(acquired_.rbegin(), acquired_.rend(), component);
    if (component == nullptr || at == acquired_.rend()) return;
    // A reverse iterator's base lies one element further on, hence the step before converting. One
    // entry goes per call, so other acquisitions of the same component remain.
    acquired_.erase(std::next(at).base());
    component->Release();
}

void TXichtPortret::AcquirePictures() {
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) Acquire(Component(slot));
}

void TXichtPortret::AcquireSlotPictures(int32_t slot) {
    if (slot >= 1 && slot <= FaceSlotCount) Acquire(Component(slot));
}

// Works on the component now in the slot. Release before choosing another one; otherwise the old
// component's pictures stay held until the portrait is destroyed.
void TXichtPortret::ReleaseSlotPictures(int32_t slot) {
    if (slot >= 1 && slot <= FaceSlotCount) Release(Component(slot));
}

// The components of the slot's own animation frames 1 to the slot's highest that are defined.
std::vector<TXichtKomp*> TXichtPortret::AnimFrameComponents(int32_t slot) {
    std::vector<TXichtKomp*> frames;
    TXichtKomp* component = slot >= 1 && slot <= FaceSlotCount ? Component(slot) : nullptr;
    if (component == nullptr) return frames;
    for (int32_t f = 1; f <= FaceSlot(slot).highestAnimFrame; ++f) {
        // The frame table gives a component number counted from 1 in the same slot; 0 marks a
        // frame that is not defined.
        const int32_t number = component->animFrames[static_cast<size_t>(f)];
        if (number != 0) frames.push_back(&type_->Slot(slot).Component(number));
    }
    return frames;
}

void TXichtPortret::AcquireSlotAnimPictures(int32_t slot) {
    for (TXichtKomp* frame : AnimFrameComponents(slot)) Acquire(frame);
}

void TXichtPortret::ReleaseSlotAnimPictures(int32_t slot) {
    // The frames are looked up again from the slot's present component, so it must be the same one
    // as when they were acquired.
    for (TXichtKomp* frame : AnimFrameComponents(slot)) Release(frame);
}

void TXichtPortret::AcquireAnimPictures() {
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) AcquireSlotAnimPictures(slot);
}

// ---- Files

TXichtTyp& TXichtPortret::ReadHeader(core::tsoubor& file, bool keywordExpected) {
    // When the caller has already taken the keyword, nothing is read here and the next token is
    // the one that must be PAK.
    if (keywordExpected && core::ReadToken(file) != "PORTRET")
        RaiseXichtError("XichtPortret: PORTRET expected, expect a crash !");
    return ReadFaceType(file, core::ReadToken(file));
}

TXichtTyp& TXichtPortret::ReadFaceType(core::tsoubor& file, std::string_view pak) {
    if (pak != "PAK") RaiseXichtError("XichtPortret: PAK expected, expect a crash ;) ");
    return GetFaceType(core::ReadToken(file));
}

std::unique_ptr<TXichtPortret> TXichtPortret::ReadStored(core::tsoubor& file) {
    // The first token tells an empty block from a portrait. It has then been read already, which
    // is why it is handed on instead of being read again.
    const std::string first = core::ReadToken(file);
    if (first == "END_OF_PORTRET") return nullptr;
    auto portrait = std::make_unique<TXichtPortret>(ReadFaceType(file, first));
    portrait->ReadBody(file);
    return portrait;
}

std::unique_ptr<TXichtPortret> TXichtPortret::Read(core::tsoubor& file, bool keywordExpected) {
    auto portrait = std::make_unique<TXichtPortret>(ReadHeader(file, keywordExpected));
    portrait->ReadBody(file);
    return portrait;
}

void TXichtPortret::Load(core::tsoubor& file, bool keywordExpected) {
    // Reads into an existing portrait: what the text leaves out, such as voice or name, keeps its
    // earlier value, and pictures acquired before stay held. An error midway leaves the portrait
    // partly changed.
    type_ = &ReadHeader(file, keywordExpected);
    ReadBody(file);
}

void TXichtPortret::ReadBody(core::tsoubor& file) {
    // After Load has switched the type, the old pointers would lead into another type's
    // components.
    components.fill(nullptr);
    std::string token = core::ReadToken(file);
    // The voice is optional, but it is recognised only here, ahead of the components.
    if (token == "VOICE") {
        voice = static_cast<uint8_t>(core::ReadInt(file));
        token = core::ReadToken(file);
    }
    if (token != "PORT_COMPONENTS") RaiseXichtError("XichtPortret: PORT_COMPONENTS expected instead of " + token);
    for (;;) {
        token = core::ReadToken(file);
        if (token == "END_OF_PORT_COMPONENTS") break;
        if (token == "NAZEV") {
            name = core::ReadToken(file);
        } else if (token == "TYP") {
            ReadSlotBlock(file);
        } else {
            RaiseXichtError("XichtPortret: END_OF_PORT_COMPONENTS expected instead of " + token);
        }
    }
    // Slots the text did not mention get the first component, so after a complete read no slot is
    // empty.
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot)
        if (Component(slot) == nullptr) Component(slot) = &type_->Slot(slot).Component(1);
    if (core::ReadToken(file) != "END_OF_PORTRET")
        RaiseXichtError("XichtPortret: END_OF_PORTRET expected, expect a crash !");
}

void TXichtPortret::ReadSlotBlock(core::tsoubor& file) {
    const int32_t slot = SlotOfSection(core::ReadToken(file));
    if (slot < 0) {
        // An unknown section is passed over rather than refused. The end mark also stops the loop,
        // or a text cut short would keep it running for ever.
        for (std::string token = core::ReadToken(file); token != "END_OF_TYP" && !core::IsEndMark(token);
             token = core::ReadToken(file)) {
        }
        return;
    }
    TXichtKompKontejner& container = type_->Slot(slot);
    const size_t s = static_cast<size_t>(slot - 1);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_TYP") return;
        if (token == "COMP") {
            const int32_t number = container.FindByName(core::ReadToken(file));
            // A component name the type does not know is replaced by a random pick, so reading
            // such a text uses up a number of stream 13.
            Component(slot) = number > 0 ? &container.Component(number) : PickByFrequency(slot);
        } else if (token == "BARVY") {
            // Expects one colour and contrast pair for every channel, with no count in the text;
            // Save writes them in the same order.
            for (FaceColor& record : colors[s]) {
                record.color = static_cast<uint32_t>(core::ReadHex(file));
                record.contrast = core::ReadInt(file);
                record.frequency = 0;
            }
        } else if (token == "POSUN") {
            shiftX[s] = core::ReadInt(file);
            shiftY[s] = core::ReadInt(file);
        } else if (token == "ROZESUN") {
            spreadX[s] = core::ReadInt(file);
            spreadY[s] = core::ReadInt(file);
        } else {
            RaiseXichtError("XichtPortret: END_OF_TYP expected instead of " + token);
        }
    }
}

// Writes the form that ReadHeader and ReadBody take in, so keywords and their order must be
// changed on both sides together. Pick weights, side colour and head code are not written.
void TXichtPortret::Save(core::tsoubor& file) const {
    auto line = [&file](std::string_view keyword, std::initializer_list<int32_t> values) {
        core::WriteToken(file, keyword);
        for (int32_t v : values) core::WriteIntToken(file, v);
        core::WriteNewLine(file);
    };
    core::WriteTokenLine(file, "PORTRET");
    core::IndentMore(file, 2);
    std::string typeName = type_->Folder();
    // The type is stored by its folder name without the closing backslash.
    if (!typeName.empty() && typeName.back() == '\\') typeName.pop_back();
    core::WriteToken(file, "PAK");
    core::WriteToken(file, typeName);
    core::WriteNewLine(file);
    // Voice 0 is left out, which ReadBody accepts.
    if (voice != 0) line("VOICE", {voice});
    core::WriteTokenLine(file, "PORT_COMPONENTS");
    core::IndentMore(file, 2);
    if (!name.empty()) {
        core::WriteToken(file, "NAZEV");
        core::WriteToken(file, name);
        core::WriteNewLine(file);
    }
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) {
        const size_t s = static_cast<size_t>(slot - 1);
        core::WriteToken(file, "TYP");
        core::WriteToken(file, FaceSlot(slot).section);
        core::WriteNewLine(file);
        core::IndentMore(file, 2);
        // A slot with no component chosen writes none; reading gives it the slot's first.
        if (const TXichtKomp* component = Component(slot)) {
            core::WriteToken(file, "COMP");
            core::WriteToken(file, component->name);
            core::WriteNewLine(file);
        }
        core::WriteToken(file, "BARVY");
        for (const FaceColor& record : colors[s]) {
            // Six hexadecimal digits hold the three 8-bit channels, red in the lowest byte as
            // ShadeColor reads them.
            core::WriteHexToken(file, record.color, 6);
            core::WriteIntToken(file, record.contrast);
        }
        core::WriteNewLine(file);
        line("POSUN", {shiftX[s], shiftY[s]});
        line("ROZESUN", {spreadX[s], spreadY[s]});
        core::IndentLess(file, 2);
        core::WriteTokenLine(file, "END_OF_TYP");
    }
    core::IndentLess(file, 2);
    core::WriteTokenLine(file, "END_OF_PORT_COMPONENTS");
    core::IndentLess(file, 2);
    core::WriteTokenLine(file, "END_OF_PORTRET");
}

void DestroyPortrait(void* portrait) {
    // The handle must come from a TXichtPortret pointer; deleting it also releases the pictures
    // the portrait still holds.
    delete static_cast<TXichtPortret*>(portrait);
}

}  // namespace render
