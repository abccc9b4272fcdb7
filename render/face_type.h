// Face types (TXichtTyp): the kits portraits are composed from, and the five keyword files each is read from.
//
// A face type is a folder of the face pack ("male\", "female\", "ape\") holding
//   dro  the draw order: DRAWORDER, entries (letter C/N/O/M, section name, part number), END_OF_DRAWORDER;
//   dep  the dependencies: DEPENDENCIES, pairs of section names (the second hangs on the first),
//        END_OF_DEPENDENCIES;
//   cmp  the components: COMPONENTS, "TYP section" blocks of slot settings and COMP blocks, END_OF_COMPONENTS;
//   col  the colours: COLORS, "COLOR_TYPE k" blocks of colour records, END_OF_COLORS;
//   ani  (optional) the animation frames: ANIMACE, "TYP section" blocks naming the frames of components,
//        END_OF_ANIMACE;
// and the part pictures (face_picture.h) in the slots' PATH folders. The texts of the errors are the files' own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_reader.h"
#include "render/face_picture.h"
#include "render/face_slots.h"

namespace render {

// The longest list of components of a slot, of colours of a kind and of draw order entries; the most slots a
// slot's components place.
inline constexpr size_t MaxFaceListEntries = 200;
inline constexpr size_t MaxSnapSlots = 10;
inline constexpr int32_t FacePartCount = 4;
inline constexpr int32_t FaceAnimFrames = 5;  // frames 0..4
inline constexpr int32_t FaceColorKindCount = 11;
inline constexpr int32_t FaceChannelCount = 4;
inline constexpr int32_t SnapPointValues = 10;
// The name of the one component a slot gets when the component file gives it none.
inline constexpr std::string_view NoComponentName = "NONE! check color depth";

// A colour record (also a portrait's colour of a channel).
struct FaceColor {
    uint32_t color = 0;  // 0x00BBGGRR
    int32_t contrast = 0;
    int32_t frequency = 0;
    double pickWeight = 0;
    Affinities affinity = DefaultAffinities;
};

// One colour kind (TDruhBarvy), numbered 1..11.
struct TDruhBarvy {
    int32_t number = 0;
    std::string name;
    std::vector<FaceColor> colors;  // colour n is colors[n - 1]
    int32_t choice = 0;             // the current choice, a colour number
    int32_t kept = 0;               // the third number of COUNT

    // A kind's block after "COLOR_TYPE k": its name, then "COUNT n a b" and n colour entries, to END_OF_COLOR_TYPE.
    // `fileName` names the file in the too-many message.
    void Read(core::tsoubor& file, const std::string& fileName);
};

// A snapping point: the dependent slot's origin offset x, y; four kept numbers; the spread x; a kept number; the
// spread y; a kept number.
using SnapPoint = std::array<int32_t, SnapPointValues>;
inline int32_t SnapOffsetX(const SnapPoint& p) {
    return p[0];
}
inline int32_t SnapOffsetY(const SnapPoint& p) {
    return p[1];
}
inline int32_t SnapSpreadX(const SnapPoint& p) {
    return p[6];
}
inline int32_t SnapSpreadY(const SnapPoint& p) {
    return p[8];
}

struct TXichtKompKontejner;

// One component of a slot (TXichtKomp), numbered from 1 within its slot.
struct TXichtKomp {
    TXichtKomp() = default;
    TXichtKomp(const TXichtKomp&) = delete;
    TXichtKomp& operator=(const TXichtKomp&) = delete;
    // Lets go of pictures still loaded.
    ~TXichtKomp();

    int32_t slot = 0;
    std::string name;
    std::string source;
    int32_t frequency = 0;       // CETNOST
    int32_t kind = 0;            // DRUH: for hair, the head number of the head code
    std::string sig;             // SIG: head code letters
    bool animationOnly = false;  // ANIMACE: never chosen at random
    Affinities affinity = DefaultAffinities;
    std::array<std::optional<TXichtSubKomp>, FacePartCount> parts;  // part n is parts[n - 1]
    std::vector<SnapPoint> snapPoints;                              // one per slot of the container's snapping list
    // Frames 1..4: the numbers of other components of the slot (0: not defined). Frame 0 is the component itself
    // unless the animation file names another.
    std::array<int32_t, FaceAnimFrames> animFrames{};
    uint16_t useCount = 0;
    TXichtKompKontejner* container = nullptr;

    // The block after "COMP": the name, then the entries up to END_OF_COMP.
    void Read(core::tsoubor& file);
    // Loads the part pictures when the count is 0 (from type folder + PATH + "\" + file name), else counts one more
    // use. A picture that fails to load leaves none loaded.
    void Acquire();
    // One use fewer; the pictures are freed when none is left.
    void Release();
    // Animation frame n (0..4), or the component itself when frame n is not defined.
    TXichtKomp* AnimFrame(int32_t n);
    TXichtSubKomp* Part(int32_t n);
};

// One slot of a face type (TXichtKompKontejner).
struct TXichtKompKontejner {
    TXichtKompKontejner() = default;
    TXichtKompKontejner(const TXichtKompKontejner&) = delete;
    TXichtKompKontejner& operator=(const TXichtKompKontejner&) = delete;

    int32_t slot = 0;
    std::string typeFolder;  // with its trailing backslash
    std::string section;
    std::string defaultFolder;
    std::string label;
    std::string path;  // PATH: the picture folder inside the type's folder
    std::string source;
    int32_t bits = 8;
    int32_t usual = 1;
    uint8_t smaskou = 0;
    uint8_t invmsk = 0;
    uint8_t scolmaskou = 0;
    uint8_t srozesunem = 0;
    int32_t shadowPart = -1;  // STIN
    std::array<int32_t, FaceChannelCount> colorKinds{};
    std::vector<std::unique_ptr<TXichtKomp>> components;  // component n is components[n - 1]
    // The slots whose origins this slot's components place, in order, and each slot's position in that list
    // (1-based; 0 when not in it).
    std::vector<int32_t> snapSlots;
    std::array<int32_t, FaceSlotCount + 1> snapPosition{};
    // The slots that hang on this one, and the slot this one hangs on (0: none).
    std::vector<int32_t> dependents;
    int32_t dependsOn = 0;

    // The block after "TYP section" of the component file, to END_OF_TYP. `fileName` names the file in the
    // too-many message.
    void Read(core::tsoubor& file, const std::string& fileName);
    // The block after "TYP section" of the animation file, to END_OF_TYP.
    void NactiAnimace(core::tsoubor& file);
    // The number of the first component with exactly that name; -1 when none.
    int32_t FindByName(std::string_view componentName) const;
    TXichtKomp& Component(int32_t number) { return *components[static_cast<size_t>(number - 1)]; }
    int32_t ComponentCount() const { return static_cast<int32_t>(components.size()); }
};

// A draw order entry: the part of a slot and how it is drawn.
struct FaceDrawStep {
    int32_t slot = 1;
    int32_t part = 0;
    char letter = 'N';  // C, N, O or M
};

// A face type (TXichtTyp).
class TXichtTyp {
public:
    // Create: the folder is the name followed by a backslash; empty slots, colour kinds and draw order.
    explicit TXichtTyp(std::string_view name);
    TXichtTyp(const TXichtTyp&) = delete;
    TXichtTyp& operator=(const TXichtTyp&) = delete;

    // Reads dro, dep, cmp, col and, when the face pack holds it, ani. A failure raises; the type is then not usable.
    void Load();

    void NactiPoradiKresleni();
    void NactiZavislosti();
    void NactiKomp();
    void NactiBarvy();
    void NactiAnimace();

    const std::string& Folder() const { return folder_; }
    TXichtKompKontejner& Slot(int32_t slot) { return *slots_[static_cast<size_t>(slot - 1)]; }
    TDruhBarvy& ColorKind(int32_t kind) { return colorKinds_[static_cast<size_t>(kind - 1)]; }
    const std::vector<FaceDrawStep>& DrawOrder() const { return drawOrder_; }
    // The colour of channels whose colour kind is 0: grey 128, contrast 85, frequency 100.
    const FaceColor& DefaultColor() const { return defaultColor_; }

private:
    std::string folder_;
    std::array<std::unique_ptr<TXichtKompKontejner>, FaceSlotCount> slots_;
    std::array<TDruhBarvy, FaceColorKindCount> colorKinds_;
    std::vector<FaceDrawStep> drawOrder_;
    FaceColor defaultColor_;
};

// The face types by number: 1 male, 2 female, 3 ape.
inline constexpr std::array<std::string_view, 3> FaceTypeNames = {"male", "female", "ape"};

// The face type of that name, created and loaded on first use and kept until FreeFaceTypes; another name raises
// "Xicht ERROR: XichtPortret: Unavailable facetype " + name. A type that fails to load is not kept.
TXichtTyp& GetFaceType(std::string_view name);
// Frees every face type (at the end of the program, and in tests).
void FreeFaceTypes();

}  // namespace render
