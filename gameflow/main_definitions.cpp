/*
 * Saves and restores a map's general settings: size, tick, player side, fog, ground picture and
 * scenery. Reading first puts optional settings back to their start values, then handles keywords
 * one at a time until the closing one, so an item left out of the file means its default. Most
 * items may come in any order, but the small-edition mark must come before anything that depends
 * on it. A ground picture also links its own data pack into the game pack, and the pack of the map
 * before it is released then.
 */
#include "gameflow/main_definitions.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/data_setup.h"
#include "core/edition.h"
#include "core/pak_link.h"
#include "engine/blit_depth.h"
#include "engine/pixel_format.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace flow {

// Empty means that no picture was read, and the writer then leaves MAP_GBI out.
std::string GroundPictureName;
// The pack linked at present, or empty. It is kept apart from the picture name because a
// multiplayer game sets the picture without linking a pack.
std::string GroundPakName;

namespace {

constexpr int32_t GroundPictureStatus = 424;
// Serves both as the number of sides and as the highest valid team number.
constexpr int32_t FogTeamCount = 8;

// The pack of a ground picture: its name without the last four characters (the extension), then "_data".
std::string GroundPakOf(const std::string& pictureName) {
    // "meadow.gbi" gives "meadow_data". The minimum keeps the subtraction from wrapping for names
    // shorter than four characters: "ab" gives "_data".
    return pictureName.substr(0, pictureName.size() - std::min<size_t>(4, pictureName.size())) + "_data";
}

void LinkGroundPak(const std::string& pictureName) {
    // A multiplayer game plays on the packs every machine already has. Without the data packs (tools, tests) there
    // is no game pack to link into.
    if (world::MultiplayerGame || !core::DataPaksOpen()) return;
    const std::string pak = GroundPakOf(pictureName);
    // If this throws, GroundPakName still names the old pack, which stays linked. The new name is
    // stored only after the release, because the release clears it.
    core::AddPakFile(core::GamePak(), pak);
    ReleaseGroundPak();  // the map's previous pack, once the new one is in
    GroundPakName = pak;
}

// The pack is linked before the scenery hook gets the picture's path, so the map's own data is
// already in place by then.
void ReadMapGroundPicture(GsLoadContext& c) {
    const std::string name = GsReadDataName(c.reader, kw::MAP_GBI);
    ShowLoadingStatus(GroundPictureStatus);
    LinkGroundPak(name);
    GroundPictureName = name;
    CurrentMapSceneryHooks().SetTerrain("groundbi\\" + name);
}

// A size the grid refuses is turned into a reader error, so it stops the load like other bad
// values in the section.
void ReadMapSize(GsLoadContext& c) {
    const int32_t w = c.reader.ReadInt();
    const int32_t h = c.reader.ReadInt();
    try {
        world::CreateMapGrid(w, h);
    } catch (const world::MapSizeError& e) {
        c.reader.Fatal(e.what());
    }
}

// Reads all eight numbers before checking any, and checks all before storing any.
void ReadFogSides(GsLoadContext& c) {
    std::array<int32_t, FogTeamCount> teams{};
    for (int32_t& team : teams) team = c.reader.ReadInt();
    // Vision counts teams 1..8 only; nothing changes unless every entry is one of them.
    for (int32_t team : teams) GsCheckRange(c.reader, team, 1, FogTeamCount, kw::FOGSIDES);
    // Sides count from 1 and the array from 0, so the first number in the file belongs to side 1.
    for (int32_t s = 1; s <= FogTeamCount; ++s) world::SideTeam[s] = teams[static_cast<size_t>(s - 1)];
}

void ReadAnimatedGround(GsLoadContext& c) {
    // An entry is a slot, a name and two values.
    const int32_t count = c.reader.ReadCount(kw::ANIMGROUND, 4);
    for (int32_t i = 0; i < count; ++i) {
        AnimatedGroundItem item;
        // The slot is checked before the entry reaches the scenery hook; a bad one stops the load,
        // though earlier entries have already been passed on.
        item.slot = GsCheckRange(c.reader, c.reader.ReadInt(), 0, AnimatedGroundSlotCount - 1, kw::ANIMGROUND);
        item.name = c.reader.ReadString();
        item.placeA = c.reader.ReadInt();
        item.placeB = c.reader.ReadInt();
        // Passes the edition flag along, so SMALL_VERSION has to stand before ANIMGROUND in the
        // file, as the writer puts it.
        CurrentMapSceneryHooks().SetAnimatedGround(item, c.smallFile);
    }
    // Catches a count smaller than the list, since the next value would then be a slot and not the
    // closing keyword.
    if (c.reader.ReadKeyword() != kw::END_OF_ANIMGROUND) c.reader.KeywordExpected("END_OF_ANIMGROUND");
}

// Values must be read in the order WriteMainDefinitions writes them. Nothing is applied until all
// five are in, so a failed read leaves the old colours.
void ReadWaterColours(GsLoadContext& c) {
    const uint32_t tint = static_cast<uint32_t>(c.reader.ReadHex());
    WaterColours colours;
    colours.value1 = c.reader.ReadInt();
    colours.colour2 = static_cast<uint32_t>(c.reader.ReadHex());
    colours.value2 = c.reader.ReadInt();
    colours.colour3 = static_cast<uint32_t>(c.reader.ReadHex());
    // Files hold a colour reference and the engine a pixel value; the writer converts the other
    // way.
    engine::WaterTintColor = engine::ColorRefToPixel(tint);
    CurrentMapSceneryHooks().SetWaterColours(colours);
}

// Needed because the writer omits items that are off or empty: without a MOUSE_TEXTS line, for
// example, the texts must end up disabled whatever the previous map had.
void SetMainDefinitionStartValues(GsLoadContext& c) {
    MapSceneryHooks& scenery = CurrentMapSceneryHooks();
    world::PlayerSide = 0;
    CurrentInterfaceStateHooks().SetMouseTextsEnabled(false);
    GroundPictureName.clear();
    scenery.SetWaveCount(0);
    world::RevealAll = 0;
    engine::WaterTintColor = engine::ColorRefToPixel(DefaultWaterTintRef);
    scenery.SetWaterColours(WaterColours{});
    scenery.SetInsectRect(core::Rectangle{});
    scenery.FreeAnimatedGround();
    c.smallFile = false;
}

// Small values are padded to four digits, so 0 is written as 0000; larger ones keep all their
// digits.
void WriteColour(GsWriter& w, uint32_t colourRef) {
    w.WriteHex(static_cast<int32_t>(colourRef), 4);
}

}  // namespace

// May be called repeatedly, since an empty name ends it at once. When the data packs are closed
// there is nothing to unlink and only the name is forgotten.
void ReleaseGroundPak() {
    if (GroundPakName.empty()) return;
    if (core::DataPaksOpen()) core::RemovePakFile(core::GamePak(), GroundPakName);
    GroundPakName.clear();
}

void WriteMainDefinitions(GsWriteContext& c) {
    GsWriter& w = c.writer;
    MapSceneryHooks& scenery = CurrentMapSceneryHooks();
    w.WriteKeywordLine(kw::MAIN_DEFINITIONS);
    w.Indent();
    // Comes first because the reader needs it before any item that depends on the edition.
    if (core::CurrentEdition().small) w.WriteKeywordLine(kw::SMALL_VERSION);
    if (const world::tmapgrid* g = world::MapGrid) {
        w.WriteKeyword(kw::SIZE);
        // The width is taken from the first row alone, with both ends included: columns 2 to 41
        // give 40.
        w.WriteInt(g->rowLastColumn[g->firstRow] - g->rowFirstColumn[g->firstRow] + 1);
        w.WriteInt(g->lastRow - g->firstRow + 1);
        w.NewLine();
    }
    w.WriteKeyword(kw::TICK);
    w.WriteInt(world::CurrentTick);
    w.NewLine();
    w.WriteKeyword(kw::PLAYER_NUMBER);
    w.WriteInt(world::PlayerSide);
    w.NewLine();
    w.WriteKeyword(kw::FOG_TYPE);
    w.WriteInt(world::RevealAll);
    w.NewLine();
    w.WriteKeyword(kw::FOGSIDES);
    for (int32_t s = 1; s <= FogTeamCount; ++s) w.WriteInt(world::SideTeam[s]);
    w.NewLine();
    const std::vector<AnimatedGroundItem> ground = scenery.AnimatedGround();
    // An empty list is left out altogether; the reader has already freed the old entries by then.
    if (!ground.empty()) {
        w.WriteKeyword(kw::ANIMGROUND);
        w.WriteInt(static_cast<int32_t>(ground.size()));
        w.NewLine();
        w.Indent();
        for (const AnimatedGroundItem& item : ground) {
            w.WriteInt(item.slot);
            w.WriteString(item.name);
            w.WriteInt(item.placeA);
            w.WriteInt(item.placeB);
            w.NewLine();
        }
        w.Unindent();
        w.WriteKeywordLine(kw::END_OF_ANIMGROUND);
    }
    // The keyword's presence is the whole value, so there is no form for "off".
    if (CurrentInterfaceStateHooks().MouseTextsEnabled()) w.WriteKeywordLine(kw::MOUSE_TEXTS);
    if (!GroundPictureName.empty()) {
        w.WriteKeyword(kw::MAP_GBI);
        w.WriteString(GroundPictureName);
        w.NewLine();
    }
    const core::Rectangle insects = scenery.InsectRect();
    w.WriteKeyword(kw::MUCHY_RECT);
    for (int32_t v : {insects.left, insects.top, insects.right, insects.bottom}) w.WriteInt(v);
    w.NewLine();
    const BirdsState birds = scenery.GetBirdsState();
    w.WriteKeyword(kw::EAGLES);
    w.WriteInt(birds.wanted);
    w.WriteInt(birds.secondKindPercent);
    w.NewLine();
    w.WriteKeyword(kw::WAVES);
    w.WriteInt(scenery.WaveCount());
    w.NewLine();
    const WaterColours water = scenery.GetWaterColours();
    w.WriteKeyword(kw::WATER_COLORS);
    WriteColour(w, engine::PixelToColorRef(engine::WaterTintColor));
    w.WriteInt(water.value1);
    WriteColour(w, water.colour2);
    w.WriteInt(water.value2);
    WriteColour(w, water.colour3);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_MAIN_DEFINITIONS);
}

void ReadMainDefinitions(GsLoadContext& c) {
    GsReader& r = c.reader;
    MapSceneryHooks& scenery = CurrentMapSceneryHooks();
    // Must run before the loop, as it would otherwise wipe out what the items have just set, the
    // small-edition flag included.
    SetMainDefinitionStartValues(c);
    for (uint8_t k = r.ReadKeyword(); k != kw::END_OF_MAIN_DEFINITIONS; k = r.ReadKeyword()) {
        switch (k) {
            case kw::SMALL_VERSION: c.smallFile = true; break;
            case kw::SIZE: ReadMapSize(c); break;
            // A negative tick stops the load.
            case kw::TICK: world::CurrentTick = GsCheckRange(r, r.ReadInt(), 0, INT32_MAX, kw::TICK); break;
            case kw::PLAYER_NUMBER:
                // The range check comes before the narrowing cast; without it 256 would turn into
                // side 0.
                world::PlayerSide = static_cast<uint8_t>(GsCheckRange(r, r.ReadInt(), 0, 8, kw::PLAYER_NUMBER));
                break;
            case kw::FOG_TYPE:
                world::RevealAll = static_cast<uint8_t>(GsCheckRange(r, r.ReadInt(), 0, 255, kw::FOG_TYPE));
                break;
            case kw::FOGSIDES: ReadFogSides(c); break;
            case kw::ANIMGROUND: ReadAnimatedGround(c); break;
            case kw::MOUSE_TEXTS: CurrentInterfaceStateHooks().SetMouseTextsEnabled(true); break;
            case kw::MAP_GBI: ReadMapGroundPicture(c); break;
            case kw::GROUND_BMP:
                ShowLoadingStatus(GroundPictureStatus);
                // The name is not used, but it has to be read so that the next read finds a
                // keyword.
                r.ReadString();
                break;
            case kw::MUCHY_RECT: {
                core::Rectangle rect;
                rect.left = r.ReadInt();
                rect.top = r.ReadInt();
                rect.right = r.ReadInt();
                rect.bottom = r.ReadInt();
                scenery.SetInsectRect(rect);
                break;
            }
            case kw::EAGLES: {
                BirdsState birds;
                birds.wanted = r.ReadInt();
                birds.secondKindPercent = r.ReadInt();
                scenery.SetBirdsState(birds);
                break;
            }
            case kw::WAVES: {
                const int32_t waves = r.ReadInt();
                // A negative count is an error, while one that is too large is quietly limited to
                // MaxShoreWaves.
                if (waves < 0) r.Fatal("Bad count " + std::to_string(waves) + " in WAVES");
                scenery.SetWaveCount(std::min(waves, MaxShoreWaves));
                break;
            }
            case kw::WATER_COLORS: ReadWaterColours(c); break;
            // Items of older maps, read and dropped.
            case kw::GRASS_COLOR: r.ReadHex(); break;
            case kw::WATER_BINIMAGE: r.ReadString(); break;
            case kw::WATERFALL:
                r.ReadInt();
                r.ReadInt();
                break;
            case kw::IS_LAKE: break;
            // The end of the file before the closing keyword is an error here. This case and the
            // next have no break because the calls end the load by throwing.
            case GsEndOfFile: r.KeywordExpected("END_OF_MAIN_DEFINITIONS");
            case GsNotKeyword: r.UnknownKeyword();
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow
