/*
 * Turns each hook call into a line of text for tests to compare, and does little else. Almost
 * every override passes its arguments to Record, which formats them through the Show overloads and
 * appends the result to calls_; Calls then hands out copies of the texts. Calls that must return a
 * handle make a token in tokens_, whose name is what later records print when that handle comes
 * back. The remaining answers come from the public fields, which a test sets before it runs the
 * code. A few methods also run the base class's behaviour after recording.
 */
#include "world/tests/recording_world_hooks.h"

#include "platform/text.h"

namespace world::testing {

namespace {

// Record picks one of these overloads for each argument. They must stand above Record: ordinary
// lookup inside a template sees only what is declared before it, and argument-dependent lookup
// would not find them in this unnamed namespace.
std::string Show(int32_t v) {
    return std::to_string(v);
}
// Without this overload a bool would promote to int32_t and read as 1 or 0. A bare string literal
// would land here as well, because pointer to bool is a standard conversion and beats the
// conversion to string_view, so texts have to reach Record as string_view.
std::string Show(bool v) {
    return v ? "true" : "false";
}
// The number is read at the time of the call, so a later renumbering or release of the object does
// not change what was recorded.
std::string Show(const tmapobject* o) {
    return o == nullptr ? "nil" : "#" + std::to_string(o->id);
}
// Humans, vehicles and buildings passed by reference bind here as their base, so they read the
// same as when passed by pointer: object 12 is #12 either way.
std::string Show(const tmapobject& o) {
    return Show(&o);
}
std::string Show(const tcorpse& c) {
    return "corpse(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}
std::string Show(const tenvelement& e) {
    return "element(" + std::to_string(e.listIndex) + ")";
}
std::string Show(const tbattleflag& f) {
    return "flag(" + std::to_string(f.flagId) + ")";
}
// Quotes inside the text are not escaped; it is copied as it stands.
std::string Show(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
// Converted to UTF-8 so that wide texts land in the same plain strings as the rest and a test can
// compare them with ordinary literals.
std::string Show(std::u16string_view text) {
    return "\"" + platform::Utf16ToUtf8(text) + "\"";
}

}  // namespace

// Builds the name, the arguments in brackets and commas between them: hex 3, 4 gives
// MarkHexFogDirty(3, 4), and a call without arguments gives ClearFogObjects(). The template is
// defined in this source file, so only code here can instantiate it.
template <class... A>
void RecordingWorldHooks::Record(HookGroup group, std::string_view name, const A&... args) {
    std::string text(name);
    text += "(";
    // The fold below runs left to right over the comma operator, so the arguments appear in call
    // order. The flag leaves out the separator before the first one; with no arguments the fold
    // does nothing.
    bool first = true;
    ((text += (first ? "" : ", ") + Show(args), first = false), ...);
    text += ")";
    // Only finished text is kept, no pointer to an argument, so a record outlives the objects it
    // names.
    calls_.push_back({group, std::move(text)});
}

std::vector<std::string> RecordingWorldHooks::Calls() const {
    std::vector<std::string> out;
    for (const Call& call : calls_) out.push_back(call.text);
    return out;
}

// Calls of one group keep their relative order, but how they interleave with other groups shows
// only in the list of all calls.
std::vector<std::string> RecordingWorldHooks::Calls(HookGroup group) const {
    std::vector<std::string> out;
    for (const Call& call : calls_) {
        if (call.group == group) out.push_back(call.text);
    }
    return out;
}

// The returned address goes into a handle and must stay good. Appending to a deque leaves its
// existing elements in place, where a growing vector would move them, and no token is removed, so
// a handle can be read as long as this object lives.
void* RecordingWorldHooks::NewToken(std::string name, std::string gallery) {
    tokens_.push_back({std::move(name), std::move(gallery)});
    return &tokens_.back();
}

// The pointer is cast back without a check, so any non-null handle given to the fake must have
// come from its own NewToken.
std::string RecordingWorldHooks::NameOf(const void* token) {
    return token == nullptr ? "none" : static_cast<const Token*>(token)->name;
}

// ---- WorldHooks

void RecordingWorldHooks::RaiseScriptEvent(int32_t event, std::span<const int32_t> args) {
    // Built by hand because the number of arguments is known only at run time, while Record needs
    // a compile-time pack. Event 7 with 1 and 2 gives RaiseScriptEvent(7, 1, 2), the same form
    // Record makes.
    std::string text = "RaiseScriptEvent(" + std::to_string(event);
    for (int32_t a : args) text += ", " + std::to_string(a);
    calls_.push_back({HookGroup::Scripts, text + ")"});
}

// The object comes as a pointer, so an exclamation without one is recorded with nil in its place.
void RecordingWorldHooks::SayExclamation(int32_t category, tmapobject* object, int32_t code, int32_t a, int32_t b) {
    Record(HookGroup::Sound, "SayExclamation", category, object, code, a, b);
}
void RecordingWorldHooks::StopObjectSounds(tmapobject& object) {
    Record(HookGroup::Sound, "StopObjectSounds", object);
}
// The sprite loaders are filed under Sound, so a test that reads that group gets them mixed with
// the exclamations and the stopped sounds. Nothing is loaded.
void RecordingWorldHooks::LoadHumanSprites(tclovek& human) {
    Record(HookGroup::Sound, "LoadHumanSprites", human);
}
void RecordingWorldHooks::LoadVehicleSprites(tvehicle& vehicle) {
    Record(HookGroup::Sound, "LoadVehicleSprites", vehicle);
}
void RecordingWorldHooks::LoadBuildingSpriteSets(tbuilding& building) {
    Record(HookGroup::Sound, "LoadBuildingSpriteSets", building);
}
void RecordingWorldHooks::LoadWeaponSprites(int32_t weapon) {
    Record(HookGroup::Sound, "LoadWeaponSprites", weapon);
}
void RecordingWorldHooks::LoadCorpseSprites(tcorpse& corpse) {
    Record(HookGroup::Sound, "LoadCorpseSprites", corpse);
}
void RecordingWorldHooks::LoadEnvironmentSprites(tenvelement& element) {
    Record(HookGroup::Sound, "LoadEnvironmentSprites", element);
}

void RecordingWorldHooks::AddHint(std::u16string_view text, int32_t lifeMs, int32_t kind, int32_t value,
                                  int32_t value2) {
    Record(HookGroup::Shell, "AddHint", text, lifeMs, kind, value, value2);
}
// Just the two numbers are noted; the fake keeps no face images, so a move or a release of an
// unknown number passes like any other.
void RecordingWorldHooks::MoveObjectFace(int32_t oldNumber, int32_t newNumber) {
    Record(HookGroup::Shell, "MoveObjectFace", oldNumber, newNumber);
}
void RecordingWorldHooks::FreeFaceImage(int32_t number) {
    Record(HookGroup::Shell, "FreeFaceImage", number);
}

// The palette calls below allocate and free nothing. A test can check that preparing and freeing
// match only by comparing the records.
void RecordingWorldHooks::priprav_paletu_pro_cloveka(tclovek& human) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_cloveka", human);
}
void RecordingWorldHooks::priprav_paletu_pro_vozidlo(tvehicle& vehicle) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_vozidlo", vehicle);
}
void RecordingWorldHooks::priprav_paletu_pro_budovu(tbuilding& building) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_budovu", building);
}
void RecordingWorldHooks::priprav_paletu_pro_zbran_auta(tvehicle& vehicle) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_zbran_auta", vehicle);
}
void RecordingWorldHooks::priprav_paletu_pro_zbran_budovy(tbuilding& building) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_zbran_budovy", building);
}
void RecordingWorldHooks::priprav_paletu_pro_mrtvolu(tcorpse& corpse) {
    Record(HookGroup::Drawing, "priprav_paletu_pro_mrtvolu", corpse);
}
void RecordingWorldHooks::prepare_battle_flag_palette(tbattleflag& flag) {
    Record(HookGroup::Drawing, "prepare_battle_flag_palette", flag);
}
void RecordingWorldHooks::free_human_palettes(tclovek& human) {
    Record(HookGroup::Drawing, "free_human_palettes", human);
}
void RecordingWorldHooks::free_vehicle_palettes(tvehicle& vehicle) {
    Record(HookGroup::Drawing, "free_vehicle_palettes", vehicle);
}
void RecordingWorldHooks::free_building_palettes(tbuilding& building) {
    Record(HookGroup::Drawing, "free_building_palettes", building);
}
void RecordingWorldHooks::free_building_weapon_palette(tbuilding& building) {
    Record(HookGroup::Drawing, "free_building_weapon_palette", building);
}
void RecordingWorldHooks::free_corpse_palette(tcorpse& corpse) {
    Record(HookGroup::Drawing, "free_corpse_palette", corpse);
}
// Takes the flag's number and not the flag, so it reads as free_battle_flag_palette(3), while the
// matching prepare call reads as prepare_battle_flag_palette(flag(3)).
void RecordingWorldHooks::free_battle_flag_palette(int32_t flagNumber) {
    Record(HookGroup::Drawing, "free_battle_flag_palette", flagNumber);
}
void RecordingWorldHooks::recolor_object(tmapobject* object) {
    Record(HookGroup::Drawing, "recolor_object", object);
}
void RecordingWorldHooks::recolor_vehicle_palettes(tvehicle& vehicle) {
    Record(HookGroup::Drawing, "recolor_vehicle_palettes", vehicle);
}
void RecordingWorldHooks::recolor_building_palettes(tbuilding& building) {
    Record(HookGroup::Drawing, "recolor_building_palettes", building);
}
void RecordingWorldHooks::recolor_class_type6(tclovek& human) {
    Record(HookGroup::Drawing, "recolor_class_type6", human);
}
void RecordingWorldHooks::recolor_by_master_side(tclovek& human) {
    Record(HookGroup::Drawing, "recolor_by_master_side", human);
}
// The requested name shows only in the record; the handle gets the next counter name, pic1 for the
// first. Asking twice for one name gives two different handles. ClearCalls does not reset the
// counter, so numbering goes on across it.
RegisteredPic RecordingWorldHooks::CreateRegPic(std::string_view name) {
    Record(HookGroup::Drawing, "CreateRegPic", name);
    return RegisteredPic(NewToken("pic" + std::to_string(++picsMade_)));
}
// Recorded only: the object's picture handles are left as they are and their tokens stay alive.
// The same holds for the three releases below.
void RecordingWorldHooks::ReleaseObjectPics(tmapobject& object) {
    Record(HookGroup::Drawing, "ReleaseObjectPics", object);
}
void RecordingWorldHooks::ReleaseFlagPics(tbattleflag& flag) {
    Record(HookGroup::Drawing, "ReleaseFlagPics", flag);
}
void RecordingWorldHooks::ReleaseCorpsePics(tcorpse& corpse) {
    Record(HookGroup::Drawing, "ReleaseCorpsePics", corpse);
}
void RecordingWorldHooks::ReleaseEnvironmentPics(tenvelement& element) {
    Record(HookGroup::Drawing, "ReleaseEnvironmentPics", element);
}
void RecordingWorldHooks::RemoveAllSpots() {
    Record(HookGroup::Drawing, "RemoveAllSpots");
}
// Emitters have a counter of their own, so smoke1 can exist beside pic1.
SmokeHandle RecordingWorldHooks::InitSmokeEmitter(int32_t level, int32_t value) {
    Record(HookGroup::Drawing, "InitSmokeEmitter", level, value);
    return SmokeHandle(NewToken("smoke" + std::to_string(++smokesMade_)));
}
// The order of the two objects is kept, so a link from #2 to #3 and one from #3 to #2 are
// different records.
void RecordingWorldHooks::AddLinkLine(tmapobject& first, tmapobject& partner) {
    Record(HookGroup::Drawing, "AddLinkLine", first, partner);
}
void RecordingWorldHooks::RemoveLinkLine(tmapobject& first, tmapobject& second) {
    Record(HookGroup::Drawing, "RemoveLinkLine", first, second);
}
void RecordingWorldHooks::MarkHexGroundDirty(int32_t nx, int32_t ny) {
    Record(HookGroup::Drawing, "MarkHexGroundDirty", nx, ny);
}
void RecordingWorldHooks::MarkHexFogDirty(int32_t x, int32_t y) {
    Record(HookGroup::Drawing, "MarkHexFogDirty", x, y);
}
// The remember and forget calls do not touch fogObjects. After them FogCrateAt and FogObjectList
// still answer with what the test put in the list.
void RecordingWorldHooks::RememberFogBuilding(tbuilding& building) {
    Record(HookGroup::Drawing, "RememberFogBuilding", building);
}
void RecordingWorldHooks::RememberFogBuildingAt(tbuilding& building) {
    Record(HookGroup::Drawing, "RememberFogBuildingAt", building);
}
void RecordingWorldHooks::RememberFogCrate(tmapobject& crate) {
    Record(HookGroup::Drawing, "RememberFogCrate", crate);
}
void RecordingWorldHooks::RememberFogCrateAt(tmapobject& crate) {
    Record(HookGroup::Drawing, "RememberFogCrateAt", crate);
}
void RecordingWorldHooks::ForgetFogObjectsAt(int32_t x, int32_t y) {
    Record(HookGroup::Drawing, "ForgetFogObjectsAt", x, y);
}
void RecordingWorldHooks::ForgetFogObjectsUnder(tmapobject* object) {
    Record(HookGroup::Drawing, "ForgetFogObjectsUnder", object);
}
void RecordingWorldHooks::RefreshSpotsAt(int32_t x, int32_t y) {
    Record(HookGroup::Drawing, "RefreshSpotsAt", x, y);
}
// Leaves fogObjects filled; a test that needs an empty list afterwards has to clear it itself.
void RecordingWorldHooks::ClearFogObjects() {
    Record(HookGroup::Drawing, "ClearFogObjects");
}
// Returns the index in fogObjects of the first crate on that hex. With a building and then a crate
// both on 3, 4 the answer is 1, since the building is passed over. The index fits the list
// FogObjectList gives, until the test changes it.
std::optional<int32_t> RecordingWorldHooks::FogCrateAt(int32_t x, int32_t y) {
    Record(HookGroup::Drawing, "FogCrateAt", x, y);
    for (size_t i = 0; i < fogObjects.size(); ++i) {
        const FogObject& f = fogObjects[i];
        if (f.kind == FogObjectKind::Crate && f.x == x && f.y == y) return static_cast<int32_t>(i);
    }
    return std::nullopt;
}
// Not recorded. The span looks straight into the vector, so adding to fogObjects while it is in
// use can leave it dangling.
std::span<const FogObject> RecordingWorldHooks::FogObjectList() {
    return fogObjects;
}

// Recorded before the default runs, so any hook the default may call is listed after it. The call
// names WorldHooks explicitly; a plain virtual call would come back here without end.
void RecordingWorldHooks::SetObjectSelected(tmapobject* object, bool value) {
    Record(HookGroup::Interface, "SetObjectSelected", object, value);
    WorldHooks::SetObjectSelected(object, value);
}
void RecordingWorldHooks::SetContainerSelected(tmapobject* object, bool value) {
    Record(HookGroup::Interface, "SetContainerSelected", object, value);
    WorldHooks::SetContainerSelected(object, value);
}
void RecordingWorldHooks::SetOccupantSelected(tmapobject* object, bool value) {
    Record(HookGroup::Interface, "SetOccupantSelected", object, value);
    WorldHooks::SetOccupantSelected(object, value);
}
void RecordingWorldHooks::ClearSelection() {
    Record(HookGroup::Interface, "ClearSelection");
    WorldHooks::ClearSelection();
}
// Unlike the four calls above, this one and the leader choice below stop at the record and do not
// run the base version, so they change no selection.
void RecordingWorldHooks::PropagateSelection(tmapobject* object, bool flag1, bool flag2) {
    Record(HookGroup::Interface, "PropagateSelection", object, flag1, flag2);
}
void RecordingWorldHooks::PickLeaderOfSelection() {
    Record(HookGroup::Interface, "PickLeaderOfSelection");
}
void RecordingWorldHooks::RemovalHook(tmapobject& object) {
    Record(HookGroup::Interface, "RemovalHook", object);
}
// Not recorded, so a test cannot see how often the list was asked about. Starts out true, as
// markedObjects defaults to false.
bool RecordingWorldHooks::MarkedObjectListEmpty() {
    return !markedObjects;
}
// Dropping the flag makes the next MarkedObjectListEmpty answer true, as the caller expects after
// a clear.
void RecordingWorldHooks::ClearMarkedObjectList() {
    Record(HookGroup::Interface, "ClearMarkedObjectList");
    markedObjects = false;
}
void RecordingWorldHooks::InfoPanelLeaveMode() {
    Record(HookGroup::Interface, "InfoPanelLeaveMode");
}
// The labels are joined with a bar into one quoted argument, so buttons Yes and No are recorded as
// "Yes|No". Returns at once with queryAnswer, which stays the answer to every query until the test
// changes it.
int32_t RecordingWorldHooks::ShowQuery(std::u16string_view text, std::span<const std::u16string> buttons, bool flag) {
    std::string list;
    for (const std::u16string& b : buttons) list += (list.empty() ? "" : "|") + platform::Utf16ToUtf8(b);
    Record(HookGroup::Interface, "ShowQuery", text, std::string_view(list), flag);
    return queryAnswer;
}

// The one call filed under Tasks; the capturer comes first in the record.
void RecordingWorldHooks::McOnVehicleCaptured(tmapobject& capturer, tmapobject& object) {
    Record(HookGroup::Tasks, "McOnVehicleCaptured", capturer, object);
}

void RecordingWorldHooks::BeginStepActivity(tmapobject& unit) {
    Record(HookGroup::Simulation, "BeginStepActivity", unit);
}
// The command's text is noted but not carried out.
void RecordingWorldHooks::PostCommand(std::string_view text) {
    Record(HookGroup::Simulation, "PostCommand", text);
}
// Gives the same value for every mode and hex.
int32_t RecordingWorldHooks::PathSearchDebugValue(int32_t mode, int32_t x, int32_t y) {
    Record(HookGroup::Simulation, "PathSearchDebugValue", mode, x, y);
    return pathDebugValue;
}
// Recorded once, however many effects match, and also when none does. The visitor gets references
// into delayedEffects in list order, so it must not add to or remove from that vector.
void RecordingWorldHooks::ForEachDelayedEffect(int32_t kind,
                                               const std::function<void(const DelayedEffectView&)>& visit) {
    Record(HookGroup::Simulation, "ForEachDelayedEffect", kind);
    for (const DelayedEffect& e : delayedEffects) {
        if (e.kind == kind) visit(e.view);
    }
}

// ---- Portraits

GalleryHandle RecordingWorldHooks::CreateGallery(std::string_view fileName, std::string_view name) {
    // The token carries the gallery's name besides its own g number, because CopyPortret looks up
    // the size by that name. The file name shows only in the record.
    Record(HookGroup::Portraits, "CreateGallery", fileName, name);
    return GalleryHandle(NewToken("g" + std::to_string(++galleriesMade_), std::string(name)));
}
// The record holds the token's name in quotes, LoadGallery("g1"). CopyPortret does not check that
// this was called first.
void RecordingWorldHooks::LoadGallery(const GalleryHandle& gallery) {
    Record(HookGroup::Portraits, "LoadGallery", std::string_view(NameOf(gallery.get())));
}
// Portraits count from 1: with a size of 3, numbers 1 to 3 give a portrait, while 0, 4 and a
// gallery missing from gallerySizes give an empty handle. A refused copy is still recorded but
// uses up no p number.
PortraitHandle RecordingWorldHooks::CopyPortret(const GalleryHandle& gallery, int32_t n) {
    Record(HookGroup::Portraits, "CopyPortret", std::string_view(NameOf(gallery.get())), n);
    // Has to come before the cast below, which reads the token.
    if (gallery.get() == nullptr) return {};
    const auto size = gallerySizes.find(static_cast<const Token*>(gallery.get())->gallery);
    if (size == gallerySizes.end() || n < 1 || n > size->second) return {};
    return PortraitHandle(NewToken("p" + std::to_string(++portraitsMade_)));
}
// The real lookup of the base class answers here, so tests see true face types. The qualified name
// keeps the call from recursing.
int32_t RecordingWorldHooks::GetFaceType(std::string_view name) {
    Record(HookGroup::Portraits, "GetFaceType", name);
    return Portraits::GetFaceType(name);
}
// Copies, new portraits and clones share one counter, so the p numbers follow the order of making
// across all three.
PortraitHandle RecordingWorldHooks::CreatePortret(int32_t faceType) {
    Record(HookGroup::Portraits, "CreatePortret", faceType);
    return PortraitHandle(NewToken("p" + std::to_string(++portraitsMade_)));
}
// A clone is a fresh token with the next number; nothing ties it to its source but the record.
PortraitHandle RecordingWorldHooks::ClonePortret(const PortraitHandle& portrait) {
    Record(HookGroup::Portraits, "ClonePortret", std::string_view(NameOf(portrait.get())));
    if (portrait.get() == nullptr) return {};
    return PortraitHandle(NewToken("p" + std::to_string(++portraitsMade_)));
}

// Works only in a method whose parameter is called portrait. The name is turned into text, and the
// ## drops the comma when no further arguments follow. For portrait p1, SetNation with 2 becomes
// SetNation("p1", 2).
#define TREV_RECORD_PORTRAIT(name, ...) \
    Record(HookGroup::Portraits, #name, std::string_view(NameOf(portrait.get())), ##__VA_ARGS__)

void RecordingWorldHooks::SetNation(const PortraitHandle& portrait, int32_t nation) {
    TREV_RECORD_PORTRAIT(SetNation, nation);
}
void RecordingWorldHooks::PickRandomComponents(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(PickRandomComponents);
}
void RecordingWorldHooks::PickRandomColors(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(PickRandomColors);
}
void RecordingWorldHooks::PickClothing(const PortraitHandle& portrait, std::string_view filter) {
    TREV_RECORD_PORTRAIT(PickClothing, filter);
}
void RecordingWorldHooks::SetTeamColor(const PortraitHandle& portrait, int32_t colour) {
    TREV_RECORD_PORTRAIT(SetTeamColor, colour);
}
void RecordingWorldHooks::SetParam(const PortraitHandle& portrait, int32_t value, int32_t flag, int32_t n) {
    TREV_RECORD_PORTRAIT(SetParam, value, flag, n);
}
void RecordingWorldHooks::SetComponentByName(const PortraitHandle& portrait, int32_t slot, std::string_view name) {
    TREV_RECORD_PORTRAIT(SetComponentByName, slot, name);
}
// Acquiring and releasing are not counted or paired here; an unmatched call shows up only in the
// records.
void RecordingWorldHooks::AcquirePictures(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(AcquirePictures);
}
void RecordingWorldHooks::AcquireAnimPictures(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(AcquireAnimPictures);
}
void RecordingWorldHooks::AcquireSlotPictures(const PortraitHandle& portrait, int32_t slot) {
    TREV_RECORD_PORTRAIT(AcquireSlotPictures, slot);
}
void RecordingWorldHooks::AcquireSlotAnimPictures(const PortraitHandle& portrait, int32_t slot) {
    TREV_RECORD_PORTRAIT(AcquireSlotAnimPictures, slot);
}
void RecordingWorldHooks::ReleaseSlotPictures(const PortraitHandle& portrait, int32_t slot) {
    TREV_RECORD_PORTRAIT(ReleaseSlotPictures, slot);
}
void RecordingWorldHooks::ReleaseSlotAnimPictures(const PortraitHandle& portrait, int32_t slot) {
    TREV_RECORD_PORTRAIT(ReleaseSlotAnimPictures, slot);
}
void RecordingWorldHooks::SetShaded(const PortraitHandle& portrait, bool shaded) {
    TREV_RECORD_PORTRAIT(SetShaded, shaded);
}
// The answer is the field as the test set it, whatever components or parameters the portrait was
// given before.
std::string RecordingWorldHooks::MakeHeadCode(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(MakeHeadCode);
    return headCode;
}
// The shade is recorded but does not alter the colour returned. The defaults for hair and skin
// differ, so a mix-up of the two shows in a test.
int32_t RecordingWorldHooks::HairColor(const PortraitHandle& portrait, int32_t shade) {
    TREV_RECORD_PORTRAIT(HairColor, shade);
    return hairColor;
}
int32_t RecordingWorldHooks::SkinColor(const PortraitHandle& portrait, int32_t shade) {
    TREV_RECORD_PORTRAIT(SkinColor, shade);
    return skinColor;
}
int32_t RecordingWorldHooks::Voice(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(Voice);
    return voice;
}
void RecordingWorldHooks::GenerateVariants(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(GenerateVariants);
}
void RecordingWorldHooks::GenerujPortret(const PortraitHandle& portrait) {
    TREV_RECORD_PORTRAIT(GenerujPortret);
}

#undef TREV_RECORD_PORTRAIT

}  // namespace world::testing
