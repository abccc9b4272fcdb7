/*
 * Saves and loads the task table as keyword-led records. Saving goes over the slots twice and
 * passes each live one to McSaveTask; loading finds the slot from the handle itself, stores the
 * kind, and only then calls McLoadTask, because the kind selects the row that says which lists
 * exist and who reads the block. The shared forms below come in write and read pairs whose values
 * carry no names, so both halves must keep the same order.
 */
#include "ai/task_persistence.h"

#include <algorithm>

#include "ai/task_table.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// The integer list's form puts a line break before the 20th, 40th, ... value.
constexpr int32_t ValuesPerLine = 19;
constexpr int32_t ListBreakAbove = 4;

// A free slot with a kept handle gets the IDENT line alone, with no LAST after it. LoadMcCommands
// matches this by reading a task only for a kind above 0.
void WriteIdent(flow::GsWriter& out, int32_t slot) {
    const McTaskSlot& s = McSlotAt(slot);
    if (s.kind == McKind::Free && s.handle <= 0) return;
    out.WriteKeyword(kw::IDENT);
    out.WriteInt(s.handle);
    out.WriteInt(static_cast<int32_t>(s.kind));
    out.NewLine();
    if (s.kind != McKind::Free) McSaveTask(slot, out);
}

void WriteUnitList(flow::GsWriter& out, uint8_t keyword, const std::unique_ptr<McUnitArray>& list, int16_t count) {
    if (count <= 0 || list == nullptr) return;
    out.WriteKeyword(keyword);
    out.WriteInt(count);
    out.NewLine();
    for (int32_t k = 0; k < std::min<int32_t>(count, McListCapacity); ++k)
        out.WriteInt((*list)[static_cast<size_t>(k)]);
    out.NewLine();
}

// A UNITS or REMEMBER list: the count is checked against the room the other list leaves before an entry is read.
void ReadUnitList(flow::GsReader& in, uint8_t keyword, std::unique_ptr<McUnitArray>& list, int16_t& count,
                  int16_t otherCount) {
    // McLoadTask allocates the lists the kind keeps, so a null one means the keyword does not
    // belong to this kind. The store below writes through the pointer and relies on this call not
    // returning.
    if (list == nullptr) in.UnexpectedKeyword(keyword);
    // Only the other list's count is subtracted: with 30 entries remembered, UNITS may hold 170 of
    // the 200. A repeated keyword replaces its own earlier list and is not counted against it.
    const int32_t n = flow::GsCheckNumber(in, in.ReadInt(), 0, McListCapacity - otherCount, keyword);
    // Filled aside first, so a bad number halfway leaves the slot's list and count as they were.
    McUnitArray entries{};
    for (int32_t k = 0; k < n; ++k)
        entries[static_cast<size_t>(k)] =
            static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), -32768, 32767, keyword));
    *list = entries;
    count = static_cast<int16_t>(n);
}

// Whether the kind has state to write between SPECS and END_OF_SPECS.
bool HasBlock(int32_t slot, const McKindRow& row) {
    if (!row.writeBlock) return false;
    // The row's own answer replaces the state test, so a kind can write a block without having a
    // state object.
    if (row.hasBlock) return row.hasBlock(slot);
    return McSlotAt(slot).state != nullptr;
}

}  // namespace

// The section ------------------------------------------------------------------------------------------------------

void SaveMcCommands(flow::GsWriter& out) {
    out.WriteKeywordLine(kw::MC_COMMANDS);
    out.Indent();
    for (int32_t slot = 0; slot < McSlotCount; ++slot) {
        if (McSlotAt(slot).kind == McKind::Registry) WriteIdent(out, slot);
    }
    // Leaves out what the first pass wrote, so no slot appears twice. The file is therefore not in
    // overall slot order, which loading tolerates because each handle names its slot.
    for (int32_t slot = 0; slot < McSlotCount; ++slot) {
        if (McSlotAt(slot).kind != McKind::Registry) WriteIdent(out, slot);
    }
    out.Unindent();
    out.WriteKeywordLine(kw::END_OF_MC_COMMANDS);
}

void LoadMcCommands(flow::GsReader& in) {
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_MC_COMMANDS); k != kw::END_OF_MC_COMMANDS;
         k = flow::GsNextItem(in, kw::END_OF_MC_COMMANDS)) {
        if (k != kw::IDENT) in.UnexpectedKeyword(k);
        const int32_t handle = in.ReadInt();
        // Handle 517 is 2 x 256 + 5 and names slot 5; 456 leaves 200 and is refused. The test for
        // 0 or below is needed as well, since a negative remainder would pass the second test and
        // index before the table.
        if (handle <= 0 || handle % McHandleStep >= McSlotCount) flow::GsBadNumber(in, handle, kw::IDENT);
        const int32_t kind = flow::GsCheckNumber(in, in.ReadInt(), 0, McKindCount - 1, kw::IDENT);
        const int32_t slot = handle % McHandleStep;
        McTaskSlot& s = McSlotAt(slot);
        // Clears whatever an earlier IDENT for the same slot left, since the keywords that follow
        // may be absent and would not overwrite it.
        s = McTaskSlot{};
        s.handle = handle;
        s.kind = static_cast<McKind>(kind);
        McTasks.highWater = std::max(McTasks.highWater, slot + 1);
        if (kind > 0) McLoadTask(slot, in);
    }
}

// One task ---------------------------------------------------------------------------------------------------------

void McSaveTask(int32_t slot, flow::GsWriter& out) {
    const McTaskSlot& s = McSlotAt(slot);
    if (s.priority != 0) {
        out.WriteKeyword(kw::IMPORTANCE);
        out.WriteInt(s.priority);
        out.NewLine();
    }
    WriteUnitList(out, kw::UNITS, s.members, s.memberCount);
    WriteUnitList(out, kw::REMEMBER, s.remembered, s.rememberedCount);
    // Options are stored by position, so gaps are written and only trailing zeros dropped: with
    // options 1 and 4 set, the count is 4 and the values of 2 and 3 go out as 0.
    int32_t highest = 0;
    for (int32_t n = 1; n <= McOptionCount; ++n) {
        if (s.options[static_cast<size_t>(n - 1)] != 0) highest = n;
    }
    if (highest > 0) {
        out.WriteKeyword(kw::PARAMS);
        out.WriteInt(highest);
        out.NewLine();
        for (int32_t n = 1; n <= highest; ++n) out.WriteInt(s.options[static_cast<size_t>(n - 1)]);
        out.NewLine();
    }
    const McKindRow& row = McKindRowOf(s.kind);
    // Written after the lists and options, so the kind's reader finds them already in the slot.
    if (HasBlock(slot, row)) {
        out.WriteKeywordLine(kw::SPECS);
        out.Indent();
        row.writeBlock(slot, out);
        out.Unindent();
        out.WriteKeywordLine(kw::END_OF_SPECS);
    }
    out.WriteKeywordLine(kw::LAST);
}

void McLoadTask(int32_t slot, flow::GsReader& in) {
    McTaskSlot& s = McSlotAt(slot);
    const McKindRow& row = McKindRowOf(s.kind);
    // Allocated before any keyword is read because empty lists are not written: a task without
    // members must still come back with its list.
    if (row.members != McMembers::None) s.members = std::make_unique<McUnitArray>();
    if (row.members == McMembers::Taken) s.remembered = std::make_unique<McUnitArray>();
    for (uint8_t k = flow::GsNextItem(in, kw::LAST); k != kw::LAST; k = flow::GsNextItem(in, kw::LAST)) {
        switch (k) {
            case kw::UNITS: ReadUnitList(in, k, s.members, s.memberCount, s.rememberedCount); break;
            case kw::REMEMBER: ReadUnitList(in, k, s.remembered, s.rememberedCount, s.memberCount); break;
            case kw::PARAMS: {
                const int32_t n = flow::GsCheckNumber(in, in.ReadInt(), 0, McOptionCount, k);
                // Starts at zero, so options beyond the stored count are cleared when the whole
                // array is assigned.
                std::array<int8_t, McOptionCount> options{};
                for (int32_t i = 0; i < n; ++i)
                    options[static_cast<size_t>(i)] =
                        static_cast<int8_t>(flow::GsCheckNumber(in, in.ReadInt(), -128, 127, k));
                s.options = options;
                break;
            }
            case kw::IMPORTANCE:
                s.priority = static_cast<int8_t>(flow::GsCheckNumber(in, in.ReadInt(), -128, 127, k));
                break;
            case kw::SPECS:
                if (!row.readBlock) in.UnexpectedKeyword(k);
                // The kind's reader must consume END_OF_SPECS too; left in the stream, it would
                // reach this switch as an unexpected keyword.
                row.readBlock(slot, in);
                break;
            default: in.UnexpectedKeyword(k);
        }
    }
}

// Shared written forms ------------------------------------------------------------------------------------------

void McWriteListValues(flow::GsWriter& out, std::span<const int32_t> values) {
    if (values.size() > static_cast<size_t>(ListBreakAbove)) out.NewLine();
    for (size_t k = 0; k < values.size(); ++k) {
        // The index counts from 0, so breaks come at 19, 38 and 57: before the 20th, 39th and 58th
        // value.
        if (k > 0 && k % ValuesPerLine == 0) out.NewLine();
        out.WriteInt(values[k]);
    }
    out.NewLine();
}

void McWriteIntList(flow::GsWriter& out, std::span<const int32_t> values) {
    out.WriteInt(static_cast<int32_t>(values.size()));
    McWriteListValues(out, values);
}

McIntList McReadIntList(flow::GsReader& in, uint8_t keyword, int32_t most) {
    // Checked before the reserve, so a damaged count cannot request a huge allocation. The values
    // themselves are not range-checked here; that is left to the caller.
    const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, most, keyword);
    McIntList list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) list.push_back(in.ReadInt());
    return list;
}

void McWriteIdArray(flow::GsWriter& out, const McIdArray& array) {
    // Clamping keeps the written count equal to the number of values that follow, even if the
    // stored count is out of range.
    const int32_t count = std::clamp<int32_t>(array.count, 0, McIdArrayCapacity);
    McWriteIntList(out, std::span<const int32_t>(array.ids.data(), static_cast<size_t>(count)));
}

void McReadIdArray(flow::GsReader& in, McIdArray& array, uint8_t keyword) {
    const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, McIdArrayCapacity, keyword);
    McIdArray read;
    for (int32_t k = 0; k < count; ++k) read.ids[static_cast<size_t>(k)] = in.ReadInt();
    read.count = count;
    array = read;
}

// Id 0 counts as an id: it is written as 1 0, while -1 becomes a single 0.
void McWriteOptionalId(flow::GsWriter& out, int32_t id) {
    if (id < 0) {
        out.WriteInt(0);
        return;
    }
    out.WriteInt(1);
    out.WriteInt(id);
}

int32_t McReadOptionalId(flow::GsReader& in) {
    // The second number is read only after a marker of 1; otherwise it belongs to the next field.
    return in.ReadInt() == 1 ? in.ReadInt() : -1;
}

// Ends without a line break, so the caller decides what follows on the line.
void McWritePlace(flow::GsWriter& out, const zorl::McPlace& place) {
    out.WriteInt(static_cast<int32_t>(place.kind));
    switch (place.kind) {
        case zorl::McPlace::Kind::None: break;
        case zorl::McPlace::Kind::Area: out.WriteInt(place.area); break;
        case zorl::McPlace::Kind::Circle:
            out.WriteInt(place.x);
            out.WriteInt(place.y);
            out.WriteInt(place.radius);
            break;
    }
}

void McWritePlaceKeyword(flow::GsWriter& out, uint8_t keyword, const zorl::McPlace& place) {
    out.WriteKeyword(keyword);
    McWritePlace(out, place);
}

zorl::McPlace McReadPlace(flow::GsReader& in, uint8_t keyword) {
    zorl::McPlace place;
    // The range check comes before the cast, so the kind is one of the three that McWritePlace
    // handles.
    place.kind = static_cast<zorl::McPlace::Kind>(flow::GsCheckNumber(in, in.ReadInt(), 0, 2, keyword));
    if (place.kind == zorl::McPlace::Kind::Area) {
        place.area = in.ReadInt();
    } else if (place.kind == zorl::McPlace::Kind::Circle) {
        place.x = in.ReadInt();
        place.y = in.ReadInt();
        place.radius = in.ReadInt();
    }
    return place;
}

void McWriteStrength(flow::GsWriter& out, const McStrength& strength) {
    out.WriteKeywordLine(kw::STRENGTH);
    out.Indent();
    out.WriteKeyword(kw::REFF);
    out.Indent();
    out.NewLine();
    // The table's dimensions are not written. The reader takes as many numbers as its own arrays
    // hold, so resizing them changes the saved form.
    for (const auto& row : strength.reff) {
        for (int32_t v : row) out.WriteInt(v);
        out.NewLine();
    }
    out.Unindent();
    out.WriteKeyword(kw::CEFF);
    for (int32_t v : strength.ceff) out.WriteInt(v);
    out.NewLine();
    out.WriteKeyword(kw::SUM);
    out.WriteInt(strength.sum);
    out.NewLine();
    out.Unindent();
    out.WriteKeywordLine(kw::END_OF_DEFINITION);
}

// Values go straight into the caller's record, and a part whose keyword is absent keeps what it
// held before.
void McReadStrength(flow::GsReader& in, McStrength& strength) {
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_DEFINITION); k != kw::END_OF_DEFINITION;
         k = flow::GsNextItem(in, kw::END_OF_DEFINITION)) {
        switch (k) {
            case kw::CEFF:
                for (int32_t& v : strength.ceff) v = in.ReadInt();
                break;
            case kw::REFF:
                for (auto& row : strength.reff) {
                    for (int32_t& v : row) v = in.ReadInt();
                }
                break;
            case kw::SUM: strength.sum = in.ReadInt(); break;
            default: break;  // passed over
        }
    }
}

}  // namespace ai
