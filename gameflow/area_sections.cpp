/*
 * Writes and reads the map areas and the temporary seeing places as keyword sections. An area's
 * items arrive one by one, while world::NewArea wants them together, so ReadAreas gathers them in
 * a PendingArea and makes the area when the next AREA or the end of the section shows that it is
 * complete. Work that needs the finished areas, their bounds and the painting, follows after the
 * loop. Seeing places need no such holding back: each stands on one line and is made at once.
 */
#include "gameflow/area_sections.h"

#include <optional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "world/map_areas.h"
#include "world/seeing_places.h"

namespace flow {

// ReadAreas doesn't reset these two, so a section without ACTIVE or LAST leaves the earlier values
// standing.
int32_t AreaListActive = 0;
int32_t AreaListLast = 0;

namespace {

constexpr char AreaHexIn = '+';
// The range of a signed 16-bit number, used for the column, the row and the radius alike.
constexpr int32_t SeeingPlaceMinPosition = -32768;
constexpr int32_t SeeingPlaceMaxPosition = 32767;
constexpr char AreaHexOut = '-';

// An area while its items are read.
struct PendingArea {
    // The starting values below are what an area gets when the file leaves an item out, so they
    // must agree with what WriteAreas omits: shown colour 0, not visible, no shortcut.
    std::string name;
    int32_t colour = 0;
    uint8_t shownColour = 0;
    bool visible = false;
    char shortcut = world::NoAreaShortcut;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;  // width x height, row by row; empty for an empty bitmap
};

// The bitmap's four values. A width or height below 1 leaves the bitmap empty; one larger than the largest map is
// refused before anything is read for it.
void ReadAreaBitmapHeader(GsReader& r, PendingArea& area, uint8_t keyword) {
    area.x0 = r.ReadInt();
    area.y0 = r.ReadInt();
    const int32_t width = r.ReadInt();
    const int32_t height = r.ReadInt();
    // Only the upper limits are enforced here, and they must come before the allocation below,
    // which they bound. Zero and negative sizes pass and are raised to 0 next.
    GsCheckNumber(r, width, INT32_MIN, world::MaxAreaWidth, keyword);
    GsCheckNumber(r, height, INT32_MIN, world::MaxAreaHeight, keyword);
    area.width = std::max(width, 0);
    area.height = std::max(height, 0);
    // Every hex starts outside the area, which is why a short string needs no filling up. The
    // buffer holds exactly width x height bytes, and the fill functions rely on that size.
    area.bytes.assign(static_cast<size_t>(area.width) * static_cast<size_t>(area.height), 0);
}

// The characters of a string from the byte `first` on, "+" a hex of the area; a short string leaves the rest out.
void FillAreaHexes(PendingArea& area, const std::string& text, size_t first, size_t count) {
    // Characters beyond count are ignored, and anything but "+" counts as outside. In an area 4
    // wide, the string "+-+" for row 1 starts at byte 4 and sets bytes 4 and 6; byte 7 stays 0.
    for (size_t i = 0; i < count && i < text.size(); ++i) area.bytes[first + i] = text[i] == AreaHexIn ? 1 : 0;
}

void ReadAreaLines(GsReader& r, PendingArea& area) {
    ReadAreaBitmapHeader(r, area, kw::LINES);
    const size_t width = static_cast<size_t>(area.width);
    // One string is read per row even when the width is 0, since the writer puts a "-" there; with
    // a count of 0 nothing of it is stored.
    for (int32_t j = 0; j < area.height; ++j) {
        const std::string row = r.ReadString();
        FillAreaHexes(area, row, static_cast<size_t>(j) * width, width);
    }
}

void ReadAreaData(GsReader& r, PendingArea& area) {
    ReadAreaBitmapHeader(r, area, kw::DATA);
    // The single string runs over the row ends: with width 4, its sixth character is column 1 of
    // row 1.
    FillAreaHexes(area, r.ReadString(), 0, area.bytes.size());
}

void MakePendingArea(const GsReader& r, const PendingArea& pending) {
    int32_t n = 0;
    try {
        n = world::NewArea(pending.name, pending.colour, pending.visible, pending.shortcut, pending.x0, pending.y0,
                           pending.width, pending.height);
    } catch (const world::AreaError& e) {
        // A refusal by the area list becomes a load error of this reader. The lines below count on
        // Fatal not returning, as n would still be 0.
        r.Fatal(e.what());
    }
    world::tarea& area = *world::AreaAt(n);
    // NewArea takes neither the minimap colour nor the hexes, so both are filled in afterwards.
    // The bytes fit because the same width and height went into NewArea.
    area.shownColour = pending.shownColour;
    area.hexes.bytes = pending.bytes;
}

void WriteAreaBitmap(GsWriter& w, const world::AreaBitmap& bitmap) {
    w.WriteKeyword(kw::LINES);
    w.WriteInt(bitmap.x0);
    w.WriteInt(bitmap.y0);
    w.WriteInt(bitmap.width);
    w.WriteInt(bitmap.height);
    w.NewLine();
    w.Indent();
    for (int32_t j = 0; j < bitmap.height; ++j) {
        std::string row;
        // Only the lowest bit of a byte is saved: 3 is written as "+" and 2 as "-", and they come
        // back as 1 and 0.
        for (int32_t i = 0; i < bitmap.width; ++i) row += (bitmap.At(i, j) & 1) != 0 ? AreaHexIn : AreaHexOut;
        w.WriteString(row.empty() ? std::string(1, AreaHexOut) : row);
        w.NewLine();
    }
    w.Unindent();
}

}  // namespace

void WriteAreas(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::AREAS);
    w.Indent();
    w.WriteKeyword(kw::ACTIVE);
    w.WriteInt(AreaListActive);
    w.NewLine();
    w.WriteKeyword(kw::LAST);
    w.WriteInt(AreaListLast);
    w.NewLine();
    // Areas go out numbered from 1 without gaps, the only numbering ReadAreas accepts.
    for (int32_t n = 1; n <= world::AreaCount(); ++n) {
        const world::tarea& area = *world::AreaAt(n);
        w.WriteKeyword(kw::AREA);
        w.WriteInt(n);
        w.NewLine();
        w.Indent();
        w.WriteKeyword(kw::NAME);
        w.WriteString(area.name);
        w.NewLine();
        w.WriteKeyword(kw::COLOR);
        w.WriteHex(area.colour, 6);
        w.NewLine();
        if (area.shownColour != 0) {
            w.WriteKeyword(kw::COLOR_MINIMAP);
            w.WriteInt(area.shownColour);
            w.NewLine();
        }
        if (area.visible) w.WriteKeywordLine(kw::VISIBLE);
        if (area.shortcut != world::NoAreaShortcut) {
            w.WriteKeyword(kw::SHORTCUT);
            w.WriteString(std::string(1, area.shortcut));
            w.NewLine();
        }
        WriteAreaBitmap(w, area.hexes);
        w.Unindent();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_AREAS);
}

void ReadAreas(GsLoadContext& c) {
    GsReader& r = c.reader;
    world::AreaByShortcut.Fill(0);
    std::optional<PendingArea> pending;
    // Gives the area being read, and refuses an area item that comes before the first AREA.
    auto items = [&](uint8_t k) -> PendingArea& {
        if (!pending) r.UnexpectedKeyword(k);
        return *pending;
    };
    for (uint8_t k = GsNextItem(r, kw::END_OF_AREAS); k != kw::END_OF_AREAS; k = GsNextItem(r, kw::END_OF_AREAS)) {
        switch (k) {
            case kw::ACTIVE: AreaListActive = r.ReadInt(); break;
            case kw::LAST: AreaListLast = r.ReadInt(); break;
            case kw::AREA: {
                const int32_t n = r.ReadInt();
                // The previous area must be made before the number is checked, because the check
                // goes by AreaCount. At "AREA 2", area 1 is made first, the count becomes 1 and
                // only 2 is accepted.
                if (pending) MakePendingArea(r, *pending);
                if (n > world::MaxAreas) GsTooMany(r, "areas", kw::AREAS, world::MaxAreas);
                GsCheckNumber(r, n, world::AreaCount() + 1, world::AreaCount() + 1, kw::AREA);
                pending.emplace();
                break;
            }
            case kw::NAME: items(k).name = r.ReadString(); break;
            case kw::COLOR: items(k).colour = r.ReadHex(); break;
            case kw::COLOR_MINIMAP: {
                PendingArea& area = items(k);
                // The check to 0..10 comes before the cast, so no larger number can wrap into the
                // byte.
                area.shownColour = static_cast<uint8_t>(GsCheckRange(r, r.ReadInt(), 0, 10, kw::COLOR_MINIMAP));
                break;
            }
            case kw::VISIBLE: items(k).visible = true; break;
            case kw::SHORTCUT: {
                PendingArea& area = items(k);
                area.shortcut = r.ReadChar();
                break;
            }
            case kw::LINES: ReadAreaLines(r, items(k)); break;
            case kw::DATA: ReadAreaData(r, items(k)); break;
            default: r.UnexpectedKeyword(k);
        }
    }
    // The last area has no AREA after it to complete it.
    if (pending) MakePendingArea(r, *pending);
    core::LoadRandomStream();
    // Waits until here because MakePendingArea copies the hexes in only after NewArea.
    for (int32_t n = 1; n <= world::AreaCount(); ++n) world::ComputeAreaBounds(n);
    world::PaintAllAreas();
}

void WriteSeeingPlaces(GsWriteContext& c) {
    if (world::SeeingPlaceList.empty()) return;
    std::vector<const world::SeeingPlace*> oldestFirst;
    // Inserting at the front turns the order round: a list C, B, A is written A, B, C, and the
    // reader, putting each at the head, ends with C, B, A again. The pointers hold because the
    // list isn't changed meanwhile.
    for (const world::SeeingPlace& place : world::SeeingPlaceList) oldestFirst.insert(oldestFirst.begin(), &place);
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::SEE_AREA);
    w.Indent();
    for (const world::SeeingPlace* place : oldestFirst) {
        w.WriteKeyword(kw::AREA);
        w.WriteInt(place->side);
        w.WriteInt(place->x);
        w.WriteInt(place->y);
        w.WriteInt(place->radius);
        w.WriteInt(place->time);
        w.NewLine();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_SEE_AREA);
}

void ReadSeeingPlaces(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_SEE_AREA); k != kw::END_OF_SEE_AREA;
         k = GsNextItem(r, kw::END_OF_SEE_AREA)) {
        if (k != kw::AREA) r.UnexpectedKeyword(k);
        const int32_t side = r.ReadInt();
        // A hex, in the 16 bits of the positions the game keeps, and a radius in as many: the sight given around it
        // steps from them.
        const int32_t x = GsCheckRange(r, r.ReadInt(), SeeingPlaceMinPosition, SeeingPlaceMaxPosition, kw::AREA);
        const int32_t y = GsCheckRange(r, r.ReadInt(), SeeingPlaceMinPosition, SeeingPlaceMaxPosition, kw::AREA);
        const int32_t radius = GsCheckRange(r, r.ReadInt(), SeeingPlaceMinPosition, SeeingPlaceMaxPosition, kw::AREA);
        const int32_t time = r.ReadInt();
        world::NewSeeingPlace(side, x, y, radius, time);
    }
}

}  // namespace flow
