// The scene the overlay pass's tests share: a flat map, a view with its object layer, the overlay register made by
// InitGameOverlays, and general picture sets made on request (numbered frames of one colour, so that an item's
// frame is seen in its set). Every stage and cell the tests touch is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/object_layer.h"
#include "render/overlay_marks.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/world_reset.h"

namespace render::testing {

class OverlayScene : public ::testing::Test {
protected:
    // The view at (x, y) of w x h pixels over a flat map of `columns` x `rows` hexes.
    void MakeScene(int32_t columns, int32_t rows, int32_t x, int32_t y, int32_t w, int32_t h) {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        engine::ResetLayerUnit();
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ExtraOptions.fill(1);
        engine::StartAssetTables();
        ResetViewStages();
        ResetViewFrame();
        ResetOverlayStages();
        fixtures::MakeFlatMapOf(columns, rows);
        world::ViewOrigin = {x, y, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
        ViewWidth = w;
        ViewHeight = h;
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
        engine::ChListReset(w, h);
        engine::ResetRedrawGroups(w, h);
        CreateObjectLayer();
        InitGameOverlays();
    }
    void TearDown() override {
        FreeGameOverlays();
        world::ClearObjectTable();
        FreeObjectLayer();
        engine::FreeAssetTables();
        ResetOverlayStages();
        ResetViewStages();
        ResetViewFrame();
        SetOverlayTextLayers(nullptr);
        OrderPathList = OrderPathState();
        MouseText = MouseTextState();
        engine::PlacementPreview = engine::TPlacementPreview();
        world::ResetWorldState();
        engine::SetViewGeometryHook(nullptr);
        engine::ResetRedrawRects();
        engine::ResetPicSetUnit();
        engine::ResetLayerUnit();
        engine::ScreenIs565 = false;
    }

    static engine::FramePicture Square(uint16_t size, uint8_t value) {
        engine::FramePicture pic(size, size);
        for (engine::FramePixel& p : pic.pixels) {
            p.opaque = true;
            p.level = 8;
            p.word = static_cast<uint16_t>(0x1000 + value);
            p.index = value;
        }
        return pic;
    }

    // A general 'A' set of `frames` 4 x 4 frames under its edition-free name ("misc\loga\logo_ropa").
    const engine::TPicSet* GeneralA(const std::string& editionFree, int32_t frames) {
        const std::string name = EditionName(editionFree);
        std::vector<fixtures::SetFrame> list;
        for (int32_t i = 0; i < frames; ++i)
            list.push_back({4, 4, -2, -2, {}, engine::EncodeFrame('A', Square(4, uint8_t(i)))});
        pack.files[name + ".gma"] = fixtures::SetFile('A', list);
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetA(name, slot.set, false);
        return slot.set.get();
    }
    // An 'X' set of `frames` 4 x 4 frames with a palette whose entry i is i (256 entries), at its pack name.
    void XSetFile(const std::string& name, int32_t frames) {
        std::vector<fixtures::SetFrame> list;
        for (int32_t i = 0; i < frames; ++i)
            list.push_back({4, 4, -2, -2, {}, engine::EncodeFrame('X', Square(4, uint8_t(10 + i)))});
        pack.files[name + ".gmx"] = fixtures::SetFile('X', list);
        std::vector<uint8_t> palette;
        for (int32_t i = 0; i < 256; ++i) fixtures::U16(palette, engine::RGBToPixel(uint8_t(i), uint8_t(i), 0));
        pack.files[name + ".p16"] = palette;
    }
    const engine::AssetSlot& GeneralX(const std::string& editionFree, int32_t frames) {
        const std::string name = EditionName(editionFree);
        XSetFile(name, frames);
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetX(name, slot.set, slot.palette);
        return slot;
    }
    static std::string EditionName(const std::string& editionFree) {
        const size_t slash = editionFree.find('\\');
        return engine::GraphicsFolder(editionFree.substr(0, slash)) + editionFree.substr(slash + 1);
    }

    // The items of the last pass drawn from the set.
    static std::vector<const TRegBackItem*> ItemsOf(const engine::TPicSet* set) {
        std::vector<const TRegBackItem*> items;
        for (const TRegBackItem* item : OverlayRegister()->Items())
            if (set != nullptr && item->set == set) items.push_back(item);
        return items;
    }
    static std::vector<const TRegBackItem*> ItemsOfKind(uint8_t kind) {
        std::vector<const TRegBackItem*> items;
        for (const TRegBackItem* item : OverlayRegister()->Items())
            if (item->kind == kind) items.push_back(item);
        return items;
    }

    // A placed human at the hex, side 1.
    static world::tclovek& Human(int32_t x, int32_t y) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->side = 1;
        h->unitSize = 1;
        h->x = x;
        h->y = y;
        h->placed = true;
        world::PlaceObjectOnMap(*h, false);
        return *h;
    }

    fixtures::MemoryPack pack;
};

}  // namespace render::testing
