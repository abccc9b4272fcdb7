/*
 * Writes and reads the map grid's share of a game-state file, either as packed rows for hexes and
 * nodes or as references to side files. The writers walk the row spans of world::MapGrid and put
 * out a LINE header with one packed row per cell; the readers take keywords up to the end keyword,
 * check the header against the grid and fill its cells in place. The grid must therefore exist
 * before a table is read, and its shape does not change here. A field letter is shared by a row
 * writer and its row reader, so the two have to change together.
 */
#include "gameflow/map_sections.h"

#include <string>

#include "core/text_sources.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_row.h"
#include "gameflow/node_file.h"
#include "world/map_grid.h"

namespace flow {
namespace {

constexpr std::string_view SectorFileName = "sectors.bin";
constexpr int32_t SectorLoadingStatus = 427;

// The numbers after LINE in both tables; first and last are both included. They are raw input
// until the caller has compared them with the grid.
struct RowLine {
    int32_t row;
    int32_t first;
    int32_t last;
};

// Separate statements keep the reads in file order; as arguments of one call their order of
// evaluation would be open.
RowLine ReadRowLine(GsReader& r) {
    RowLine line;
    line.row = r.ReadInt();
    line.first = r.ReadInt();
    line.last = r.ReadInt();
    return line;
}

// Does not return, so the loops after the check in ReadHexes and ReadNodes index the grid with a
// line that passed it.
[[noreturn]] void LineOutsideMap(const GsReader& r, const RowLine& line) {
    r.Fatal("LINE " + std::to_string(line.row) + " " + std::to_string(line.first) + " " + std::to_string(line.last) +
            " lies outside the map");
}

[[noreturn]] void UnknownField(const GsReader& r, char letter, uint8_t section) {
    r.Fatal(std::string("Unknown field '") + letter + "' in " + GsKeywordText(section));
}

// Fields may come in any order, and a repeated letter leaves its last value. The cell's marker
// index is not touched.
void ReadHexRow(GsReader& r, world::tmapcell& cell) {
    GsRow row;
    row.Read(r);
    // The fields left out are at their defaults.
    cell.borderClass = 1;
    // These defaults must equal the values WriteHexRow compares with: it leaves out a field at its
    // default, and without the reset the cell's old value would survive. A row without fields
    // gives border class 1, ground 1 and 0 in the other five.
    cell.ground = 1;
    cell.heightLevel = 0;
    cell.slope = 0;
    cell.topLevel = 0;
    cell.explored = 0;
    cell.blocked = 0;
    while (!row.AtEnd()) {
        const char letter = row.NextChar();
        switch (letter) {
            case 't': cell.borderClass = row.NextValue(); break;
            case 'r':
                // Checked before it is stored, since the ground type has to stay within the
                // movement tables: 20 passes, 21 is refused.
                cell.ground = static_cast<uint8_t>(GsCheckRange(r, row.NextValue(), 0, MaxHexGround, kw::HEXES));
                break;
            case 'v': cell.heightLevel = row.NextValue(); break;
            case 's': cell.slope = row.NextValue(); break;
            case 'h': cell.topLevel = row.NextValue(); break;
            case 'f': cell.explored = row.NextValue(); break;
            case 'u': cell.blocked = row.NextValue(); break;
            case 'S': break;  // the marker list sets the marker indexes
            // The value has to be taken even though it is dropped, or the loop would go on in the
            // middle of the field.
            case 'p': row.NextValue(); break;
            default: UnknownField(r, letter, kw::HEXES);
        }
    }
}

void WriteHexRow(GsWriter& w, const world::tmapcell& cell) {
    GsRow row;
    if (cell.borderClass != 1) row.PutField('t', cell.borderClass);
    if (cell.ground != 1) row.PutField('r', cell.ground);
    if (cell.heightLevel != 0) row.PutField('v', cell.heightLevel);
    if (cell.slope != 0) row.PutField('s', cell.slope);
    if (cell.topLevel != 0) row.PutField('h', cell.topLevel);
    if (cell.explored != 0) row.PutField('f', cell.explored);
    if (cell.blocked != 0) row.PutField('u', cell.blocked);
    // S stands alone; ReadHexRow takes no value after it, so adding one here would put the reader
    // out of step.
    if (cell.markerIndex != 0) row.PutChar('S');
    row.Write(w);
}

// Unlike ReadHexRow this sets no defaults first: a field left out keeps what the node already
// holds. That matches what WriteNodeRow omits as long as the node is still in its fresh state.
void ReadNodeRow(GsReader& r, world::tmapnode& node) {
    GsRow row;
    row.Read(r);
    while (!row.AtEnd()) {
        const char letter = row.NextChar();
        switch (letter) {
            case 'v': node.height = row.NextValue(); break;
            // Signed values travel as unsigned bytes: a shade of -3 is written as 253 and the cast
            // turns it back into -3.
            case 'c': node.shade = static_cast<int8_t>(row.NextValue()); break;
            case 'h': node.relief = static_cast<int8_t>(row.NextValue()); break;
            case 't': node.cover = node.rememberedCover = row.NextValue(); break;
            // The top two bits are set whatever the file holds: 0x05 becomes 0xC5, and 0xC5 stays
            // as it is.
            case '~': node.growth = node.rememberedGrowth = static_cast<uint8_t>(row.NextValue() | 0xC0); break;
            // Bit 0 is masked here and in the writer, so a redraw request does not pass through a
            // file: 0x07 is stored as 0x06.
            case 'o': node.flags = static_cast<uint8_t>(row.NextValue() & ~1u); break;
            case 'x': node.spare[1] = row.NextValue(); break;
            default: UnknownField(r, letter, kw::NODES);
        }
    }
}

// The defaults come from a default-constructed node. Changing them in world::tmapnode also changes
// what files already written mean, because the omitted fields are not recorded in them.
void WriteNodeRow(GsWriter& w, const world::tmapnode& node) {
    const world::tmapnode fresh;
    GsRow row;
    if (node.height != fresh.height) row.PutField('v', node.height);
    if (node.shade != fresh.shade) row.PutField('c', static_cast<uint8_t>(node.shade));
    row.PutField('h', static_cast<uint8_t>(node.relief));
    if (node.cover != fresh.cover) row.PutField('t', node.cover);
    if (node.growth != fresh.growth) row.PutField('~', node.growth);
    // Masked before the test, so a node with nothing but bit 0 set writes no field o.
    const uint8_t flags = static_cast<uint8_t>(node.flags & ~1u);
    if (flags != 0) row.PutField('o', flags);
    if (node.spare[1] != 0) row.PutField('x', node.spare[1]);
    row.Write(w);
}

}  // namespace

// Without a grid the whole section is left out, its keywords included.
void WriteHexes(GsWriteContext& c) {
    const world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) return;
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::HEXES);
    w.Indent();
    for (int32_t y = g->firstRow; y <= g->lastRow; ++y) {
        w.WriteKeyword(kw::LINE);
        w.WriteInt(y);
        w.WriteInt(g->rowFirstColumn[y]);
        w.WriteInt(g->rowLastColumn[y]);
        w.NewLine();
        w.Indent();
        for (int32_t x = g->rowFirstColumn[y]; x <= g->rowLastColumn[y]; ++x) WriteHexRow(w, g->Cell(x, y));
        w.NewLine();
        w.Unindent();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_HEXES);
}

// The row number in LINE picks the target, so rows may come in any order, and a map row without a
// LINE keeps its hexes as they are.
void ReadHexes(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = r.ReadKeyword(); k != kw::END_OF_HEXES; k = r.ReadKeyword()) {
        if (k == GsEndOfFile) r.KeywordExpected("END_OF_HEXES");
        if (k == GsNotKeyword) r.UnknownKeyword();
        if (k != kw::LINE) r.UnexpectedKeyword(k);
        const RowLine line = ReadRowLine(r);
        world::tmapgrid* g = world::MapGrid;
        // The whole line must lie on the map (which the main definitions made) before a hex of it is touched.
        if (g == nullptr || line.first > line.last || !g->HasHex(line.first, line.row) ||
            !g->HasHex(line.last, line.row))
            LineOutsideMap(r, line);
        // The packed rows carry no column; it follows from their order. With first 3 and last 5,
        // three packed rows are read, for columns 3, 4 and 5.
        for (int32_t x = line.first; x <= line.last; ++x) ReadHexRow(r, g->Cell(x, line.row));
    }
}

void WriteNodes(GsWriteContext& c) {
    const world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) return;
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::NODES);
    w.Indent();
    for (int32_t ny = g->firstNodeRow; ny <= g->lastNodeRow; ++ny) {
        // ReadNodes refuses a line whose first node lies after its last, so a node row without
        // nodes must not get a LINE.
        if (g->nodeRowFirst[ny] > g->nodeRowLast[ny]) continue;
        w.WriteKeyword(kw::LINE);
        w.WriteInt(ny);
        w.WriteInt(g->nodeRowFirst[ny]);
        w.WriteInt(g->nodeRowLast[ny]);
        w.NewLine();
        w.Indent();
        for (int32_t nx = g->nodeRowFirst[ny]; nx <= g->nodeRowLast[ny]; ++nx) WriteNodeRow(w, g->Node(nx, ny));
        w.NewLine();
        w.Unindent();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_NODES);
}

void ReadNodes(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = r.ReadKeyword(); k != kw::END_OF_NODES; k = r.ReadKeyword()) {
        if (k == GsEndOfFile) r.KeywordExpected("END_OF_NODES");
        if (k == GsNotKeyword) r.UnknownKeyword();
        if (k != kw::LINE) r.UnexpectedKeyword(k);
        const RowLine line = ReadRowLine(r);
        world::tmapgrid* g = world::MapGrid;
        // Testing the two ends covers the nodes between them, because a node row is one unbroken
        // span. The null test has to stand first, as the others go through the grid.
        if (g == nullptr || line.first > line.last || !g->HasNode(line.first, line.row) ||
            !g->HasNode(line.last, line.row))
            LineOutsideMap(r, line);
        for (int32_t nx = line.first; nx <= line.last; ++nx) ReadNodeRow(r, g->Node(nx, line.row));
    }
}

void WriteExternalNodes(GsWriteContext& c) {
    if (world::MapGrid == nullptr) return;
    // The nodes go into the caller's buffer when there is one, and otherwise into a file in the
    // folder. The state file gets the same reference in both cases.
    if (c.nodeFile != nullptr) {
        WriteNodeBytes(*c.nodeFile);
    } else {
        WriteNodeFile(c.folder);
    }
    c.writer.WriteKeyword(kw::EXTERNAL_NODES);
    c.writer.WriteString(NodeFileName);
    c.writer.NewLine();
}

void ReadExternalNodes(GsLoadContext& c) {
    const std::string name = GsReadDataName(c.reader, kw::EXTERNAL_NODES);
    bool read = false;
    // A saved game read from its pack (no folder) has the node file in the pack, beside the state file.
    if (c.folder.empty() && c.kind == GsFileKind::SavedGame) {
        // An entry that is present but does not fit the map is fatal at once. A missing entry
        // falls through to the file read below, where the empty folder leaves the bare name as the
        // path.
        if (core::EntryBytes bytes = core::ReadGamePakEntry(name)) {
            read = ReadNodeBytes(*bytes, c.smallFile);
            if (!read) c.reader.Fatal("The node file " + name + " does not hold the nodes of the map");
            return;
        }
    }
    read = ReadNodeFile(c.folder + name, c.smallFile);
    // A mission's map may do without (its nodes come from its hexes); a saved game wrote its own.
    if (!read && c.kind == GsFileKind::SavedGame) {
        c.reader.Fatal("The node file " + name + " does not hold the nodes of the map");
    }
}

void WriteExternalSectors(GsWriteContext& c) {
    CurrentScreenSectorHooks().SaveSectors(c.folder + std::string(SectorFileName));
    c.writer.WriteKeyword(kw::EXTERNAL_SECTORS);
    c.writer.WriteString(SectorFileName);
    c.writer.NewLine();
}

void ReadExternalSectors(GsLoadContext& c) {
    ShowLoadingStatus(SectorLoadingStatus);
    const std::string name = GsReadDataName(c.reader, kw::EXTERNAL_SECTORS);
    ScreenSectorHooks& sectors = CurrentScreenSectorHooks();
    sectors.LoadSectors(c.folder + name);
    // Sectors that are not ready after the load are reset here instead of being reported as an
    // error of the state file.
    if (!sectors.SectorsReady()) sectors.FreeSectorsAndReset();
}

}  // namespace flow
