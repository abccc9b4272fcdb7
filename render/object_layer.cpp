/*
 * Builds the list of object pictures and repaints the changed parts of the object layer from it.
 * BuildObjectLayer has the sprite makers prepare the pictures, and RegisterObjectPic keeps those
 * that meet the view and queues rectangles for redrawing. RedrawObjectLayer then scrolls the
 * layer, merges the queued rectangles and, in each, copies the ground and calls DrawObjectsInRect.
 * The draw list borrows its pictures, so after a picture is released the list must be rebuilt
 * before the next painting.
 */
#include "render/object_layer.h"

#include <algorithm>
#include <vector>

#include "engine/drawing_state.h"
#include "engine/layer_blit.h"
#include "engine/redraw_rects.h"
#include "render/face_gallery.h"
#include "render/face_portrait.h"
#include "render/ground_spots.h"
#include "render/reg_pic.h"
#include "render/smoke.h"
#include "render/sprite_makers.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace render {

namespace {

// Owned here: null before CreateObjectLayer and after FreeObjectLayer. ObjectLayer lends it out,
// and the pointer ends with the next recreation.
engine::TLayer* gObjectLayer = nullptr;

// The cast relies on the handle holding a TRegPic, as CreateRegPic makes it.
TRegPic* Pic(const world::RegisteredPic& handle) {
    return static_cast<TRegPic*>(handle.get());
}

// An empty handle, where the sprite maker left no picture, is passed over.
void RegisterHandle(const world::RegisteredPic& handle, int32_t kind) {
    if (TRegPic* pic = Pic(handle)) RegisterObjectPic(pic, kind);
}

void NewObjectLayer() {
    gObjectLayer = engine::create_layer_zbuffer(ViewWidth, ViewHeight, "obj");
    engine::clear_layer_zbuffer(gObjectLayer, 0);
}

bool HexSeen(int32_t x, int32_t y) {
    return world::GetHexFog(x, y) == 0;
}

int32_t PlayerTeam() {
    return world::SideTeam[world::PlayerSide];
}

}  // namespace

ObjectDrawList& ObjectDraws() {
    static ObjectDrawList list;
    return list;
}

void CreateObjectLayer() {
    // The grass palettes are set up by their own stage.
    if (gObjectLayer == nullptr) NewObjectLayer();
    InitSpots();
}

// Unlike CreateObjectLayer this replaces an existing layer, and it leaves the spots alone. The
// redraw groups are reset to the new layer's size.
void RecreateObjectLayer() {
    FreeObjectLayer();
    NewObjectLayer();
    engine::ResetRedrawGroups(gObjectLayer->width, gObjectLayer->height);
}

engine::TLayer* ObjectLayer() {
    return gObjectLayer;
}

void FreeObjectLayer() {
    if (gObjectLayer != nullptr) engine::free_layer(gObjectLayer);
    // Null again, so a second call does nothing, CreateObjectLayer builds anew and
    // RedrawObjectLayer stops before painting.
    gObjectLayer = nullptr;
}

uint8_t ObjectDrawMode(const world::tmapobject& object) {
    if (world::RevealAll != 0) return DrawSeen;
    const int32_t team = PlayerTeam();
    // The team indexes seenBy, so a team outside 0..8 sees nothing instead of reading past the
    // array.
    if (team >= 0 && team <= 8 && object.seenBy[team] != 0) return DrawSeen;
    return DrawNotSeen;
}

void ObjectAnimTick() {
    ViewStageHooks& s = ViewStages();
    for (world::tmapobject& object : world::TableObjects()) {
        if (!object.placed) continue;
        // The kind decides the cast: an object marked Human must be a tclovek, and one marked
        // Vehicle a tvehicle.
        if (object.kind == world::ObjectKind::Human) s.animateHuman(static_cast<world::tclovek&>(object));
        if (object.kind == world::ObjectKind::Vehicle) s.animateVehicle(static_cast<world::tvehicle&>(object));
    }
}

void RegisterObjectPic(TRegPic* pic, int32_t kind) {
    ObjectDrawList& list = ObjectDraws();
    const core::Rectangle dirty = pic->DirtyRect();
    // A picture turned away here adds no redraw rectangle either. The test against the list size
    // also keeps one free entry for the insertion below.
    if (core::IsUnsetRect(dirty) || !core::RectsIntersect(dirty, world::GetViewRect()) ||
        list.count >= ObjectDrawListSize)
        return;
    if (pic->redraw) engine::AddOrRect(dirty);
    // The sort key is the negated bottom edge, so falling keys mean rising bottoms: bottoms 100,
    // 140 and 120 are listed as 100, 120, 140, and a picture lower on the screen is drawn later,
    // over those behind it.
    const ObjectDrawEntry entry{!pic->redraw, pic->zCount, kind, -dirty.bottom, pic};
    ObjectDrawEntry* begin = list.entries.data();
    ObjectDrawEntry* end = begin + list.count;
    ++list.count;
    if (list.sorting) {
        // The sorted entries stand in falling keys. The new one is carried down the list and changes places with
        // every entry of a lower key than the one it carries: it stops before the first entry of a lower key, and of
        // each group of equal keys after it the first entry moves to the group's end. The same done with one move
        // of the entries after it and a turn of each group of more than one.
        ObjectDrawEntry* at =
            std::partition_point(begin, end, [&entry](const ObjectDrawEntry& e) { return e.sortKey >= entry.sortKey; });
        // The new entry goes behind those of an equal key. Moving from the back keeps the
        // overlapping ranges intact.
        std::move_backward(at, end, end + 1);
        *at = entry;
        for (ObjectDrawEntry* group = at + 1; group < end + 1;) {
            ObjectDrawEntry* next = group + 1;
            while (next < end + 1 && next->sortKey == group->sortKey) ++next;
            // Keys -100, -120 (A), -120 (B) with a new -110 become -100, -110, -120 (B), -120 (A).
            if (next - group > 1) std::rotate(group, group + 1, next);
            group = next;
        }
        return;
    }
    *end = entry;
}

void BuildObjectLayer() {
    ViewStageHooks& s = ViewStages();
    ObjectDrawList& list = ObjectDraws();
    list.count = 0;
    // Sorting starts with an empty list, which gives the binary search its ordered range. It
    // covers the table objects alone; what is registered later is appended behind them in the
    // order of the calls.
    list.sorting = true;
    for (world::tmapobject& object : world::TableObjects()) {
        if (!object.placed) continue;
        switch (object.kind) {
            case world::ObjectKind::Human: {
                s.updateObjectScreenPos(object);
                auto& human = static_cast<world::tclovek&>(object);
                uint8_t mode = ObjectDrawMode(human);
                // A human inside a breastwork is shown when the breastwork is seen, whatever his
                // own state; inside any other container he is hidden.
                if (world::tmapobject* home = human.container.get()) {
                    if (world::ObjectBuildingKind(home) == world::BuildingKind::Breastwork)
                        mode = ObjectDrawMode(*home);
                    else
                        mode = DrawNotSeen;
                }
                s.makeHumanSprite(human, mode);
                break;
            }
            case world::ObjectKind::Vehicle:
                s.updateObjectScreenPos(object);
                s.makeVehicleSprite(static_cast<world::tvehicle&>(object), ObjectDrawMode(object));
                break;
            case world::ObjectKind::Building:
                s.updateObjectScreenPos(object);
                s.makeBuildingSprite(static_cast<world::tbuilding&>(object), ObjectDrawMode(object));
                break;
            default: continue;
        }
        // Reached by the three kinds above; the default case goes on to the next object without
        // registering.
        RegisterHandle(object.pic1, ThingObject);
    }
    list.sorting = false;

    // Registered after sorting ends, so the spots stand behind the table objects in the list.
    s.groundSpotPictures([](TRegPic* pic) { RegisterObjectPic(pic, ThingSpot); });

    const bool revealed = world::RevealAll != 0;
    for (int32_t i = 1; i <= world::EnvElementCount(); ++i) {
        world::tenvelement* element = world::EnvElementAt(i);
        if (element == nullptr || !world::IsHexOnMap(element->x, element->y)) continue;
        // The hex's fog value itself is the mode here, with 0 standing for a revealed map.
        const auto mode = static_cast<uint8_t>(revealed ? 0 : world::GetHexFog(element->x, element->y));
        s.makeEnvironmentSprite(*element, mode);
        RegisterHandle(element->pic1, ThingEnvironment);
    }
    for (world::tmapobject* crate : world::OffTableObjects()) {
        if (crate->kind != world::ObjectKind::Crate || !crate->placed) continue;
        // An unseen crate is skipped entirely, which is why its sprite is made with DrawSeen;
        // corpses and flags go to their makers even when unseen.
        if (!revealed && !HexSeen(crate->x, crate->y)) continue;
        s.makeCrateSprite(*crate, DrawSeen);
        RegisterHandle(crate->pic1, ThingObject);
    }
    for (const auto& corpse : world::CorpseList()) {
        if (!world::IsHexOnMap(corpse->x, corpse->y)) continue;
        s.makeCorpseSprite(*corpse, !revealed && !HexSeen(corpse->x, corpse->y) ? DrawNotSeen : DrawSeen);
        RegisterHandle(corpse->pic1, ThingCorpse);
    }
    for (int32_t i = 1; i <= world::BattleFlagCount; ++i) {
        world::tbattleflag& flag = world::BattleFlagTable[i];
        if (!world::IsHexOnMap(flag.x, flag.y)) continue;
        // The player's own flags are seen in fog too. Another flag on a fogged hex is still seen
        // when it stands on a building that is itself seen.
        bool seen = revealed || HexSeen(flag.x, flag.y) || flag.side == world::PlayerSide;
        if (!seen) {
            const world::tmapobject* occupant = world::MapCell(flag.x, flag.y).occupant;
            seen = occupant != nullptr && occupant->kind == world::ObjectKind::Building &&
                   ObjectDrawMode(*occupant) == DrawSeen;
        }
        s.makeFlagSprite(flag, seen ? DrawSeen : DrawNotSeen);
        RegisterHandle(flag.pic1, ThingFlag);
    }
    s.fogMemoryPictures([](TRegPic* pic) { RegisterObjectPic(pic, ThingObject); });

    world::ClearObjectChangedFlags();
    RedrawObjectLayer();
}

void RedrawObjectLayer() {
    ViewStageHooks& s = ViewStages();
    engine::TLayer* layer = gObjectLayer;
    const core::Rectangle view = world::GetViewRect();
    // The sectors are drained even without a layer, so they do not pile up; those outside the view
    // are dropped.
    for (core::Rectangle sector; s.popDirtySector(sector);)
        if (core::RectsIntersect(sector, view)) engine::AddOrRect(sector);
    if (layer == nullptr) return;
    int32_t dx = 0;
    int32_t dy = 0;
    // Scrolling moves the pixels already painted before the queued rectangles are repainted on
    // top.
    if (engine::GetViewScroll(dx, dy)) engine::layer_scroll(layer, dx, dy);
    engine::MergeOrRects(view);
    const core::Rectangle whole{0, 0, layer->width, layer->height};
    for (core::Rectangle r; engine::PopOrRect(r);) {
        if (core::IsWildRect(r)) continue;
        // Queued rectangles are in world coordinates and the layer in view coordinates: with the
        // view's corner at (100, 50), world (130, 70) becomes (30, 20). Clipping to the layer can
        // leave nothing to paint.
        core::Rectangle v = core::WorldRectToView(r, view.left, view.top);
        core::ClipRect(v, whole);
        if (v.right > v.left && v.bottom > v.top) {
            engine::set_new_cliper_r(layer, v);
            // The ground goes in first, wiping the old pictures; the objects are then drawn over
            // it.
            s.copyGroundToObjectLayer(layer, v);
            DrawObjectsInRect(v);
        }
        engine::kill_old_cliper(layer);
    }
}

void DrawObjectsInRect(const core::Rectangle& viewRect) {
    engine::AddRedrawRect(viewRect);
    engine::TLayer* layer = gObjectLayer;
    const core::Rectangle view = world::GetViewRect();
    // Back to world coordinates, in which the pictures' dirty rectangles are kept.
    const core::Rectangle area = core::ViewRectToWorld(viewRect, view.left, view.top);
    const bool corpses = engine::ExtraOptions[engine::EoColdMeats] != 0;
    ObjectDrawList& list = ObjectDraws();
    // The pictures that meet the rectangle, in list order, found once for the three passes: a frame repaints many
    // small rectangles, and each would otherwise ask every picture of the list three times.
    static std::vector<const ObjectDrawEntry*> meeting;
    // The vector is static to keep its memory between calls. Its pointers lead into the draw list,
    // which must not change until the passes are done.
    meeting.clear();
    for (int32_t i = 0; i < list.count; ++i) {
        const ObjectDrawEntry& e = list.entries[static_cast<size_t>(i)];
        // Corpses are registered regardless and filtered only here, so the option takes effect at
        // the next repaint.
        if (e.kind == ThingCorpse && !corpses) continue;
        if (core::RectsIntersect(e.pic->DirtyRect(), area)) meeting.push_back(&e);
    }
    for (int pass = 1; pass <= 3; ++pass) {
        for (const ObjectDrawEntry* e : meeting) {
            // An entry with zCount false is drawn in pass 1 alone; one with zCount true is drawn
            // plainly in pass 2 and dithered in pass 3, after all of the first group.
            if ((pass == 1) == e->zCount) continue;
            if (pass < 3)
                DrawObjectPicture(layer, *e->pic);
            else
                DrawObjectPictureDither(layer, *e->pic);
        }
    }
}

world::RegisteredPic CreateRegPic(std::string_view name) {
    return world::RegisteredPic(new TRegPic(name));
}

void ReleasePicPair(world::RegisteredPic& a, world::RegisteredPic& b) {
    if (a && b) {
        // The rectangles must be read before the pictures are deleted. The union makes the place
        // they covered be repainted; with just one picture of the pair present, nothing is queued.
        const core::Rectangle r = core::RectUnion(Pic(a)->DirtyRect(), Pic(b)->DirtyRect());
        if (!core::IsUnsetRect(r)) engine::AddOrRect(r);
    }
    // release() empties the handle first, so its own clean-up does not free the picture a second
    // time; deleting null does nothing.
    delete static_cast<TRegPic*>(a.release());
    delete static_cast<TRegPic*>(b.release());
}

void ReleaseObjectPics(world::tmapobject& object) {
    ReleasePicPair(object.pic1, object.pic2);
}
void ReleaseFlagPics(world::tbattleflag& flag) {
    ReleasePicPair(flag.pic1, flag.pic2);
}
void ReleaseCorpsePics(world::tcorpse& corpse) {
    ReleasePicPair(corpse.pic1, corpse.pic2);
}
void ReleaseEnvironmentPics(world::tenvelement& element) {
    ReleasePicPair(element.pic1, element.pic2);
}

// The kind must match what the pointer really is, since it alone picks the way of freeing. No
// redraw is queued here, unlike in ReleasePicPair.
void ReleaseRenderResource(world::RenderResource kind, void* resource) {
    if (kind == world::RenderResource::RegisteredPicture) delete static_cast<TRegPic*>(resource);
    if (kind == world::RenderResource::SmokeEmitter) ReleaseSmokeEmitter(resource);
    if (kind == world::RenderResource::FacePortrait) DestroyPortrait(resource);
    if (kind == world::RenderResource::FaceGallery) DestroyGallery(resource);
}

}  // namespace render
