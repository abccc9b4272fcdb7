// A fake of the world hooks and the portraits that records every call with its arguments, in order, and answers
// from values a test sets: the fog-object list, the delayed effects, the query's answer, the marked list, the
// path-search value, and the portraits' colours, head code, voice and gallery sizes.
//
// A call is recorded as its name and arguments, "SayExclamation(6, #12, 27, 0, 0)": an object as "#" and its
// number (or "nil"), a corpse as "corpse(x, y)", an element as "element(n)", a flag as "flag(id)", a text in
// quotes, a portrait, gallery, picture or emitter handle as "p1", "g1", "pic1", "smoke1" (the order it was made in)
// or "none". The selection calls also do what the default does, so `selected` changes as in a real run.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "world/portraits.h"
#include "world/world_hooks.h"

namespace world::testing {

enum class HookGroup { Scripts, Sound, Shell, Drawing, Interface, Tasks, Simulation, Portraits };

class RecordingWorldHooks : public WorldHooks, public Portraits {
public:
    struct Call {
        HookGroup group;
        std::string text;
    };

    // Every call, and the calls of one group, in order.
    std::vector<std::string> Calls() const;
    std::vector<std::string> Calls(HookGroup group) const;
    void ClearCalls() { calls_.clear(); }

    // What the fake answers.
    std::vector<FogObject> fogObjects;
    struct DelayedEffect {
        int32_t kind = 0;
        DelayedEffectView view;
    };
    std::vector<DelayedEffect> delayedEffects;
    int32_t queryAnswer = 0;
    bool markedObjects = false;  // the marked list holds something; ClearMarkedObjectList empties it
    int32_t pathDebugValue = 0;
    int32_t skinColor = 0x112233;
    int32_t hairColor = 0x445566;
    std::string headCode = "312345678";
    int32_t voice = 0;
    std::map<std::string, int32_t> gallerySizes;  // portraits per gallery name; a name not listed holds none

    // WorldHooks
    void RaiseScriptEvent(int32_t event, std::span<const int32_t> args) override;
    void SayExclamation(int32_t category, tmapobject* object, int32_t code, int32_t a, int32_t b) override;
    void StopObjectSounds(tmapobject& object) override;
    void LoadHumanSprites(tclovek& human) override;
    void LoadVehicleSprites(tvehicle& vehicle) override;
    void LoadBuildingSpriteSets(tbuilding& building) override;
    void LoadWeaponSprites(int32_t weapon) override;
    void LoadCorpseSprites(tcorpse& corpse) override;
    void LoadEnvironmentSprites(tenvelement& element) override;
    void AddHint(std::u16string_view text, int32_t lifeMs, int32_t kind, int32_t value, int32_t value2) override;
    void MoveObjectFace(int32_t oldNumber, int32_t newNumber) override;
    void FreeFaceImage(int32_t number) override;
    void priprav_paletu_pro_cloveka(tclovek& human) override;
    void priprav_paletu_pro_vozidlo(tvehicle& vehicle) override;
    void priprav_paletu_pro_budovu(tbuilding& building) override;
    void priprav_paletu_pro_zbran_auta(tvehicle& vehicle) override;
    void priprav_paletu_pro_zbran_budovy(tbuilding& building) override;
    void priprav_paletu_pro_mrtvolu(tcorpse& corpse) override;
    void prepare_battle_flag_palette(tbattleflag& flag) override;
    void free_human_palettes(tclovek& human) override;
    void free_vehicle_palettes(tvehicle& vehicle) override;
    void free_building_palettes(tbuilding& building) override;
    void free_building_weapon_palette(tbuilding& building) override;
    void free_corpse_palette(tcorpse& corpse) override;
    void free_battle_flag_palette(int32_t flagNumber) override;
    void recolor_object(tmapobject* object) override;
    void recolor_vehicle_palettes(tvehicle& vehicle) override;
    void recolor_building_palettes(tbuilding& building) override;
    void recolor_class_type6(tclovek& human) override;
    void recolor_by_master_side(tclovek& human) override;
    RegisteredPic CreateRegPic(std::string_view name) override;
    void ReleaseObjectPics(tmapobject& object) override;
    void ReleaseFlagPics(tbattleflag& flag) override;
    void ReleaseCorpsePics(tcorpse& corpse) override;
    void ReleaseEnvironmentPics(tenvelement& element) override;
    void RemoveAllSpots() override;
    SmokeHandle InitSmokeEmitter(int32_t level, int32_t value) override;
    void AddLinkLine(tmapobject& first, tmapobject& partner) override;
    void RemoveLinkLine(tmapobject& first, tmapobject& second) override;
    void MarkHexGroundDirty(int32_t nx, int32_t ny) override;
    void MarkHexFogDirty(int32_t x, int32_t y) override;
    void RememberFogBuilding(tbuilding& building) override;
    void RememberFogBuildingAt(tbuilding& building) override;
    void RememberFogCrate(tmapobject& crate) override;
    void RememberFogCrateAt(tmapobject& crate) override;
    void ForgetFogObjectsAt(int32_t x, int32_t y) override;
    void ForgetFogObjectsUnder(tmapobject* object) override;
    void RefreshSpotsAt(int32_t x, int32_t y) override;
    void ClearFogObjects() override;
    std::optional<int32_t> FogCrateAt(int32_t x, int32_t y) override;
    std::span<const FogObject> FogObjectList() override;
    void SetObjectSelected(tmapobject* object, bool value) override;
    void SetContainerSelected(tmapobject* object, bool value) override;
    void SetOccupantSelected(tmapobject* object, bool value) override;
    void ClearSelection() override;
    void PropagateSelection(tmapobject* object, bool flag1, bool flag2) override;
    void PickLeaderOfSelection() override;
    void RemovalHook(tmapobject& object) override;
    bool MarkedObjectListEmpty() override;
    void ClearMarkedObjectList() override;
    void InfoPanelLeaveMode() override;
    int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> buttons, bool flag) override;
    void McOnVehicleCaptured(tmapobject& capturer, tmapobject& object) override;
    void BeginStepActivity(tmapobject& unit) override;
    void PostCommand(std::string_view text) override;
    int32_t PathSearchDebugValue(int32_t mode, int32_t x, int32_t y) override;
    void ForEachDelayedEffect(int32_t kind, const std::function<void(const DelayedEffectView&)>& visit) override;

    // Portraits
    GalleryHandle CreateGallery(std::string_view fileName, std::string_view name) override;
    void LoadGallery(const GalleryHandle& gallery) override;
    PortraitHandle CopyPortret(const GalleryHandle& gallery, int32_t n) override;
    int32_t GetFaceType(std::string_view name) override;
    PortraitHandle CreatePortret(int32_t faceType) override;
    PortraitHandle ClonePortret(const PortraitHandle& portrait) override;
    void SetNation(const PortraitHandle& portrait, int32_t nation) override;
    void PickRandomComponents(const PortraitHandle& portrait) override;
    void PickRandomColors(const PortraitHandle& portrait) override;
    void PickClothing(const PortraitHandle& portrait, std::string_view filter) override;
    void SetTeamColor(const PortraitHandle& portrait, int32_t colour) override;
    void SetParam(const PortraitHandle& portrait, int32_t value, int32_t flag, int32_t n) override;
    void SetComponentByName(const PortraitHandle& portrait, int32_t slot, std::string_view name) override;
    void AcquirePictures(const PortraitHandle& portrait) override;
    void AcquireAnimPictures(const PortraitHandle& portrait) override;
    void AcquireSlotPictures(const PortraitHandle& portrait, int32_t slot) override;
    void AcquireSlotAnimPictures(const PortraitHandle& portrait, int32_t slot) override;
    void ReleaseSlotPictures(const PortraitHandle& portrait, int32_t slot) override;
    void ReleaseSlotAnimPictures(const PortraitHandle& portrait, int32_t slot) override;
    void SetShaded(const PortraitHandle& portrait, bool shaded) override;
    std::string MakeHeadCode(const PortraitHandle& portrait) override;
    int32_t HairColor(const PortraitHandle& portrait, int32_t shade) override;
    int32_t SkinColor(const PortraitHandle& portrait, int32_t shade) override;
    int32_t Voice(const PortraitHandle& portrait) override;
    void GenerateVariants(const PortraitHandle& portrait) override;
    void GenerujPortret(const PortraitHandle& portrait) override;

private:
    // A handed-out handle points at one of these; its text is what the records show.
    struct Token {
        std::string name;
        std::string gallery;  // a gallery's name
    };
    void* NewToken(std::string name, std::string gallery = {});
    static std::string NameOf(const void* token);

    template <class... A>
    void Record(HookGroup group, std::string_view name, const A&... args);

    std::vector<Call> calls_;
    std::deque<Token> tokens_;  // stable addresses
    int32_t portraitsMade_ = 0;
    int32_t galleriesMade_ = 0;
    int32_t picsMade_ = 0;
    int32_t smokesMade_ = 0;
};

}  // namespace world::testing
