/*
 * Reads the keyword files of a face type into slots, components, colour kinds and a draw order,
 * and keeps the loaded types in one table for the program. GetFaceType creates a type on first
 * request and runs Load, whose readers each open one file, check its heading word and pass nested
 * blocks to the slot or colour kind they name. Components must be read before animation frames,
 * which are stored as component numbers found by name. Reading keeps only the file names of
 * pictures; Acquire and Release load and free the pictures by use count. An unexpected keyword
 * raises FaceError and abandons the load.
 */
#include "render/face_type.h"

#include "core/text_sources.h"

namespace render {

namespace {

void RaiseTooMany(const std::string& fileName) {
    RaiseXichtError("too many entries in " + fileName);
}

// Part numbers in the files run from 1 to 4 and are stored at index n - 1, so this check has to
// come before any indexing of parts.
bool InPartRange(int32_t n) {
    return n >= 1 && n <= FacePartCount;
}

// A file of the face type: read whole through the keyword reader.
struct FaceFile {
    // Opening in the constructor and closing in the destructor means the file is also closed when
    // a reader throws halfway through a block. Copying is deleted so that one file is not closed
    // twice.
    explicit FaceFile(const std::string& name) { core::OpenFaceTextFile(file, name); }
    ~FaceFile() { core::CloseTextFile(file); }
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    core::tsoubor file;
};

}  // namespace

// Entries are appended, so a second COUNT line adds its colours to the earlier ones, while its
// choice and kept numbers replace the previous ones.
void TDruhBarvy::Read(core::tsoubor& file, const std::string& fileName) {
    name = core::ReadToken(file);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_COLOR_TYPE") return;
        if (token != "COUNT") RaiseXichtError("END_OF_COLOR_TYPE expected instead of" + token);
        const int32_t count = core::ReadInt(file);
        choice = core::ReadInt(file);
        kept = core::ReadInt(file);
        for (int32_t i = 0; i < count; ++i) {
            const std::string colorWord = core::ReadToken(file);
            if (colorWord != "COLOR") throw FaceError("COLOR expected instead of " + colorWord);
            // Checked before the record is read: the 200th colour is still accepted, the 201st
            // raises.
            if (colors.size() >= MaxFaceListEntries) RaiseTooMany(fileName);
            // A fresh record per colour: entries the file leaves out keep their defaults, which is
            // 50 for each affinity and 0 for contrast and frequency.
            FaceColor record;
            record.color = static_cast<uint32_t>(core::ReadHex(file));
            for (;;) {
                const std::string entry = core::ReadToken(file);
                if (entry == "END_OF_COLOR") break;
                if (entry == "KONT") {
                    record.contrast = core::ReadInt(file);
                } else if (entry == "CETN") {
                    record.frequency = core::ReadInt(file);
                } else if (entry == "VL") {
                    const int32_t axis = core::ReadInt(file);
                    const int32_t value = core::ReadInt(file);
                    // Both numbers are consumed before the axis is checked, so an axis outside
                    // 1..5 is ignored without putting the reader out of step. For example "VL 4
                    // 80" sets affinity[3], the strength axis, to 80.
                    if (axis >= 1 && axis <= PickAxisCount) record.affinity[static_cast<size_t>(axis - 1)] = value;
                } else {
                    throw FaceError("END_OF_COLOR expected instead of " + entry);
                }
            }
            colors.push_back(record);
        }
    }
}

// Frees by part and does not look at useCount, so a component destroyed while still in use takes
// its pictures with it.
TXichtKomp::~TXichtKomp() {
    for (std::optional<TXichtSubKomp>& part : parts)
        if (part) part->FreePicture();
}

// The entries may come in any order except where one builds on another: OREZAT and REF change a
// part that PICFILE has already created, and BODY relies on the snapping list of the container.
// The caller must therefore set container before calling.
void TXichtKomp::Read(core::tsoubor& file) {
    name = core::ReadToken(file);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_COMP") return;
        if (token == "SOURCE") {
            source = core::ReadToken(file);
        } else if (token == "ANIMACE") {
            animationOnly = true;
        } else if (token == "PICFILE") {
            // The number and the file name are both read before the range check, so a part number
            // outside 1..4 skips the entry cleanly.
            const int32_t n = core::ReadInt(file);
            std::string fileName = core::ReadToken(file);
            if (InPartRange(n)) {
                // A repeated PICFILE for the same number starts the part over: its picture is let
                // go first, then emplace builds a new part, which drops any crop flag or reference
                // point set earlier.
                if (parts[static_cast<size_t>(n - 1)]) parts[static_cast<size_t>(n - 1)]->FreePicture();
                parts[static_cast<size_t>(n - 1)].emplace();
                parts[static_cast<size_t>(n - 1)]->fileName = std::move(fileName);
            }
        } else if (token == "CETNOST") {
            frequency = core::ReadInt(file);
        } else if (token == "DRUH") {
            kind = core::ReadInt(file);
        } else if (token == "SIG") {
            sig = core::ReadToken(file);
        } else if (token == "OREZAT") {
            // The part number is consumed even when Part returns null, so an entry for a part not
            // yet created has no effect and reading goes on.
            if (TXichtSubKomp* part = Part(core::ReadInt(file))) part->crop = true;
        } else if (token == "REF") {
            const int32_t n = core::ReadInt(file);
            const int32_t x = core::ReadInt(file);
            const int32_t y = core::ReadInt(file);
            if (TXichtSubKomp* part = Part(n)) {
                part->refX = x;
                part->refY = y;
            }
        } else if (token == "VL") {
            const int32_t axis = core::ReadInt(file);
            const int32_t value = core::ReadInt(file);
            if (axis >= 1 && axis <= PickAxisCount) affinity[static_cast<size_t>(axis - 1)] = value;
        } else if (token == "BODY") {
            const int32_t count = core::ReadInt(file);
            // Snap points pair up by position with the slots the container places, so the counts
            // must agree. The BODY line of the TYP block has to precede the components that carry
            // one. With two slots listed there, this entry is "BODY 2" followed by 2 x 10 numbers.
            if (count != static_cast<int32_t>(container->snapSlots.size()))
                RaiseXichtError("Wrong number of snapping points in " + name);
            snapPoints.assign(static_cast<size_t>(count), SnapPoint{});
            for (SnapPoint& point : snapPoints)
                for (int32_t& value : point) value = core::ReadInt(file);
        } else {
            RaiseXichtError("END_OF_COMP expected instead of " + token);
        }
    }
}

// Only the first use loads pictures; later ones just raise the count. Each successful call needs
// one matching Release.
void TXichtKomp::Acquire() {
    if (useCount > 0) {
        ++useCount;
        return;
    }
    try {
        for (std::optional<TXichtSubKomp>& part : parts) {
            if (!part) continue;
            // The type folder already ends in a backslash and the slot path does not, hence the
            // one separator. A nose part named "a" in the male type, with no PATH given, loads
            // from "male\nos\a".
            part->LoadPicture(container->typeFolder + container->path + "\\" + part->fileName);
        }
    } catch (...) {
        // Parts loaded before the failing one are freed again. The count is still 0 at this point,
        // so the next Acquire tries the whole set afresh.
        for (std::optional<TXichtSubKomp>& part : parts)
            if (part) part->FreePicture();
        throw;
    }
    // Set only after each present part has loaded, so a count above 0 means the pictures are
    // there.
    useCount = 1;
}

void TXichtKomp::Release() {
    // A release without a use is ignored; decrementing the unsigned count from 0 would wrap round
    // to 65535.
    if (useCount == 0) return;
    if (--useCount > 0) return;
    for (std::optional<TXichtSubKomp>& part : parts)
        if (part) part->FreePicture();
}

// Falls back in two steps: an undefined or out-of-range frame gives the component named for frame
// 0, and if there is none, this component. With animFrames {7, 0, 9, 0, 0}, frame 2 gives
// component 9 and frame 1 gives component 7.
TXichtKomp* TXichtKomp::AnimFrame(int32_t n) {
    if (n < 0 || n >= FaceAnimFrames || animFrames[static_cast<size_t>(n)] == 0) {
        if (animFrames[0] != 0 && container) return &container->Component(animFrames[0]);
        return this;
    }
    return &container->Component(animFrames[static_cast<size_t>(n)]);
}

// Returns null for a number outside 1..4 and for a part no PICFILE has created, so callers must
// test the result.
TXichtSubKomp* TXichtKomp::Part(int32_t n) {
    if (!InPartRange(n) || !parts[static_cast<size_t>(n - 1)]) return nullptr;
    return &*parts[static_cast<size_t>(n - 1)];
}

// Handles one TYP block. Settings overwrite earlier values, while components and snapping slots
// are appended, so a second block for the same slot extends it.
void TXichtKompKontejner::Read(core::tsoubor& file, const std::string& fileName) {
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_TYP") return;
        if (token == "COMP") {
            if (components.size() >= MaxFaceListEntries) RaiseTooMany(fileName);
            auto component = std::make_unique<TXichtKomp>();
            component->slot = slot;
            // Slot and container are set before the component reads itself, because its BODY entry
            // looks into the snapping list here. Components are held by pointer, so their
            // addresses stay valid as the list grows.
            component->container = this;
            components.push_back(std::move(component));
            components.back()->Read(file);
        } else if (token == "PATH") {
            path = core::ReadToken(file);
        } else if (token == "SOURCE") {
            source = core::ReadToken(file);
        } else if (token == "BITS") {
            bits = core::ReadInt(file);
        } else if (token == "USUAL") {
            usual = core::ReadInt(file);
        } else if (token == "SMASKOU") {
            smaskou = 1;
        } else if (token == "INVMSK") {
            invmsk = 1;
        } else if (token == "SCOLMASKOU") {
            scolmaskou = 1;
        } else if (token == "SROZESUNEM") {
            srozesunem = 1;
        } else if (token == "BARVY") {
            // Takes exactly four numbers, one for each channel. Kinds run from 1 to 11, and 0 is
            // allowed for a channel that has no kind and takes the default colour.
            for (int32_t& colorKind : colorKinds) {
                const int32_t k = core::ReadInt(file);
                if (k < 0 || k > FaceColorKindCount) RaiseXichtError("TYP: Unknown COLOR type " + std::to_string(k));
                colorKind = k;
            }
        } else if (token == "BODY") {
            const int32_t count = core::ReadInt(file);
            for (int32_t i = 0; i < count; ++i) {
                const std::string sectionName = core::ReadToken(file);
                const int32_t target = SlotOfSection(sectionName);
                if (target < 0) RaiseXichtError("Unknown component " + sectionName);
                if (snapSlots.size() >= MaxSnapSlots) RaiseTooMany(fileName);
                snapSlots.push_back(target);
                // The size after the push is the 1-based position, which leaves 0 to mean "not in
                // the list". "BODY 2 OCI NOSY" gives snapSlots {5, 6}, snapPosition[5] = 1 and
                // snapPosition[6] = 2. The array is indexed by slot number directly, so its
                // element 0 stays unused.
                snapPosition[static_cast<size_t>(target)] = static_cast<int32_t>(snapSlots.size());
            }
        } else if (token == "STIN") {
            shadowPart = core::ReadInt(file);
        } else {
            RaiseXichtError("END_OF_TYP expected instead of " + token);
        }
    }
}

// Both the animated component and its frames are looked up by name among the components of this
// slot, so the component file must have been read first.
void TXichtKompKontejner::NactiAnimace(core::tsoubor& file) {
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_TYP") return;
        if (token != "COMP") RaiseXichtError("END_OF_TYP expected instead of " + token);
        const std::string componentName = core::ReadToken(file);
        const int32_t number = FindByName(componentName);
        if (number < 0) throw FaceError("TXichtKompKontejner: NactiAnimace: no kompbyname " + componentName);
        TXichtKomp& component = Component(number);
        for (;;) {
            const std::string entry = core::ReadToken(file);
            if (entry == "END_OF_COMP") break;
            if (entry != "ANIM") RaiseXichtError("END_OF_COMP expected instead of " + entry);
            const int32_t frame = core::ReadInt(file);
            const std::string frameName = core::ReadToken(file);
            // The limit comes from the slot table: eyebrows accept frames 0..2, noses only frame
            // 0. The highest limit there is 4, which keeps the index below within the five entries
            // of animFrames.
            if (frame < 0 || frame > FaceSlot(slot).highestAnimFrame)
                throw FaceError("TXichtKompKontejner: NactiAnimace: too many anims");
            const int32_t frameNumber = FindByName(frameName);
            if (frameNumber < 0) throw FaceError("TXichtKompKontejner: NactiAnimace: no kompbyname " + frameName);
            component.animFrames[static_cast<size_t>(frame)] = frameNumber;
        }
    }
}

// Numbers start at 1, so the result can be passed to Component directly once -1 is ruled out. When
// names repeat, the later components cannot be reached by name.
int32_t TXichtKompKontejner::FindByName(std::string_view componentName) const {
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i]->name == componentName) return static_cast<int32_t>(i + 1);
    return -1;
}

// Creates all 14 slots up front, so Slot is usable for 1..14 before anything is read. The path
// starts as the default folder and stays so unless the component file gives a PATH.
TXichtTyp::TXichtTyp(std::string_view name) : folder_(std::string(name) + "\\") {
    for (int32_t s = 1; s <= FaceSlotCount; ++s) {
        auto container = std::make_unique<TXichtKompKontejner>();
        const FaceSlotInfo& info = FaceSlot(s);
        container->slot = s;
        container->typeFolder = folder_;
        container->section = info.section;
        container->defaultFolder = info.defaultFolder;
        container->label = info.label;
        container->path = info.defaultFolder;
        slots_[static_cast<size_t>(s - 1)] = std::move(container);
    }
    for (int32_t k = 1; k <= FaceColorKindCount; ++k) colorKinds_[static_cast<size_t>(k - 1)].number = k;
    defaultColor_.color = 0x808080;
    defaultColor_.contrast = 85;
    defaultColor_.frequency = 100;
}

// Meant to run once on a new object, since the readers append to its lists. NactiAnimace comes
// last because it resolves names against the components from NactiKomp; when the pack has no "ani"
// entry the frames stay undefined.
void TXichtTyp::Load() {
    NactiPoradiKresleni();
    NactiZavislosti();
    NactiKomp();
    NactiBarvy();
    if (core::ReadFacePakEntry(folder_ + "ani")) NactiAnimace();
}

void TXichtTyp::NactiPoradiKresleni() {
    const std::string fileName = folder_ + "dro";
    FaceFile face(fileName);
    core::tsoubor& file = face.file;
    if (core::ReadToken(file) != "DRAWORDER")
        throw FaceError("TXichtTyp.NactiPoradiKresleni: not draworder " + fileName);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_DRAWORDER") return;
        // Only the first character of the word counts. An empty word becomes a zero character,
        // which the next check rejects.
        const char letter = token.empty() ? '\0' : token[0];
        if (letter != 'C' && letter != 'N' && letter != 'O' && letter != 'M')
            RaiseXichtError("END_OF_DRAWORDER expected instead of " + token);
        if (drawOrder_.size() >= MaxFaceListEntries) RaiseTooMany(fileName);
        FaceDrawStep step;
        step.letter = letter;
        step.slot = SlotOfSection(core::ReadToken(file));
        // Unlike the other readers, this one accepts an unknown section name and lets the entry
        // fall to slot 1, the background.
        if (step.slot < 0) step.slot = 1;
        step.part = core::ReadInt(file);
        drawOrder_.push_back(step);
    }
}

void TXichtTyp::NactiZavislosti() {
    const std::string fileName = folder_ + "dep";
    FaceFile face(fileName);
    core::tsoubor& file = face.file;
    if (core::ReadToken(file) != "DEPENDENCIES") throw FaceError("TXichtTyp.NactiZavislosti: not deps " + fileName);
    for (;;) {
        const std::string first = core::ReadToken(file);
        if (first == "END_OF_DEPENDENCIES") return;
        const std::string second = core::ReadToken(file);
        const int32_t a = SlotOfSection(first);
        const int32_t b = SlotOfSection(second);
        if (a < 0 || b < 0) RaiseXichtError("Unknown DEPENDENCY " + first + ":" + second);
        // Records the link in both directions. The pair "KRKY OBLICEJE" adds 3 to the dependents
        // of slot 2 and sets dependsOn of slot 3 to 2.
        Slot(a).dependents.push_back(b);
        Slot(b).dependsOn = a;
    }
}

void TXichtTyp::NactiKomp() {
    const std::string fileName = folder_ + "cmp";
    FaceFile face(fileName);
    core::tsoubor& file = face.file;
    if (core::ReadToken(file) != "COMPONENTS")
        throw FaceError("TXichtTyp.NactiKomp: no components in " + fileName + ", giving up");
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_COMPONENTS") break;
        if (token != "TYP") RaiseXichtError("END_OF_COMPONENTS expected instead of " + token);
        const std::string sectionName = core::ReadToken(file);
        const int32_t s = SlotOfSection(sectionName);
        if (s < 0) RaiseXichtError("Unknown TYP " + sectionName);
        Slot(s).Read(file, fileName);
    }
    // Gives each slot left without components a placeholder, so that component 1 exists in all
    // slots after this reader. The placeholder has no parts, so acquiring it loads no picture.
    for (const std::unique_ptr<TXichtKompKontejner>& container : slots_) {
        if (!container->components.empty()) continue;
        container->bits = 16;
        // The slot may have had a TYP block with a PATH but no COMP, so the folder is put back to
        // the default.
        container->path = container->defaultFolder;
        auto none = std::make_unique<TXichtKomp>();
        none->slot = container->slot;
        none->container = container.get();
        none->name = NoComponentName;
        none->frequency = 100;
        container->components.push_back(std::move(none));
    }
}

void TXichtTyp::NactiBarvy() {
    const std::string fileName = folder_ + "col";
    FaceFile face(fileName);
    core::tsoubor& file = face.file;
    if (core::ReadToken(file) != "COLORS") throw FaceError("TXichtTyp.NactiBarvy: not colors " + fileName);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_COLORS") return;
        if (token != "COLOR_TYPE") RaiseXichtError("END_OF_COLORS expected instead of " + token);
        const int32_t k = core::ReadInt(file);
        // Checked before ColorKind, which indexes the array without a check of its own.
        if (k < 1 || k > FaceColorKindCount) RaiseXichtError("COLORS: Unknown COLOR type" + std::to_string(k));
        ColorKind(k).Read(file, fileName);
    }
}

// Opens the file unconditionally, so Load calls it only after finding the entry in the pack.
void TXichtTyp::NactiAnimace() {
    const std::string fileName = folder_ + "ani";
    FaceFile face(fileName);
    core::tsoubor& file = face.file;
    if (core::ReadToken(file) != "ANIMACE") throw FaceError("TXichtTyp.NactiAnimace: not animations " + fileName);
    for (;;) {
        const std::string token = core::ReadToken(file);
        if (token == "END_OF_ANIMACE") return;
        if (token != "TYP") RaiseXichtError("END_OF_ANIMACE expected instead of " + token);
        const std::string sectionName = core::ReadToken(file);
        const int32_t s = SlotOfSection(sectionName);
        if (s < 0) RaiseXichtError("NactiAnimace: Unknown TYP " + sectionName);
        Slot(s).NactiAnimace(file);
    }
}

namespace {

// A function-local static is built on first call, so the table is ready whenever it is first
// needed. Entry i belongs to FaceTypeNames[i].
std::array<std::unique_ptr<TXichtTyp>, FaceTypeNames.size()>& FaceTypes() {
    static std::array<std::unique_ptr<TXichtTyp>, FaceTypeNames.size()> types;
    return types;
}

}  // namespace

TXichtTyp& GetFaceType(std::string_view name) {
    for (size_t i = 0; i < FaceTypeNames.size(); ++i) {
        if (FaceTypeNames[i] != name) continue;
        std::unique_ptr<TXichtTyp>& slot = FaceTypes()[i];
        if (!slot) {
            auto type = std::make_unique<TXichtTyp>(name);
            type->Load();
            // Stored only after Load has returned. If Load throws, the half-read type is
            // destroyed, the table entry stays empty and the next request tries again.
            slot = std::move(type);
        }
        return *slot;
    }
    RaiseXichtError("XichtPortret: Unavailable facetype " + std::string(name));
}

// References returned by GetFaceType dangle after this call. The table itself remains, so a later
// request loads the type anew.
void FreeFaceTypes() {
    for (std::unique_ptr<TXichtTyp>& type : FaceTypes()) type.reset();
}

}  // namespace render
