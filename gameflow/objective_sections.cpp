/*
 * Carries the global objective list to and from a game-state file. Writer and reader must keep the
 * same order of values, since only the leading count tells where the list ends. Reading the full
 * section refills the list directly; the older section goes through AddObjective without clearing
 * first. Both rebuild the display once, after the last entry.
 */
#include "gameflow/objective_sections.h"

#include <string>
#include <string_view>

#include "gameflow/gsformat/gs_keywords.h"
#include "script/objectives.h"

namespace flow {
namespace {

constexpr size_t LongestBinaryObjectiveText = 255;

// The text as the form can hold it: in the binary form at most 255 bytes, cut before a UTF-8 continuation byte.
std::string_view StorableObjectiveText(const GsWriter& w, std::string_view text) {
    if (w.Mode() != GsMode::Binary || text.size() <= LongestBinaryObjectiveText) return text;
    // text[length] is the first byte left out, in range because the text is longer than 255 bytes.
    // With a two-byte character at 254 and 255, text[255] is a continuation byte, so the cut moves
    // back to 254.
    size_t length = LongestBinaryObjectiveText;
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}

}  // namespace

void WriteObjectives(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeyword(kw::MISSION_OBJECTIVES_FULL);
    w.WriteInt(static_cast<int32_t>(zorl::ObjectiveList.size()));
    w.NewLine();
    w.Indent();
    for (const zorl::ObjectiveLine& line : zorl::ObjectiveList) {
        w.WriteString(StorableObjectiveText(w, line.text));
        w.WriteInt(line.params.type);
        w.WriteString(line.params.key);
        // One character as a string, which ReadObjectives takes back with ReadChar.
        w.WriteString(std::string(1, line.params.state));
        w.NewLine();
    }
    w.Unindent();
}

void ReadObjectives(GsLoadContext& c) {
    GsReader& r = c.reader;
    const int32_t count = r.ReadCount(kw::MISSION_OBJECTIVES_FULL, 4);
    zorl::ObjectiveList.clear();
    for (int32_t i = 0; i < count; ++i) {
        zorl::ObjectiveLine line;
        line.text = r.ReadString();
        line.params.type = r.ReadInt();
        line.params.key = r.ReadString();
        line.params.state = r.ReadChar();
        if (line.params.state == zorl::ObjectiveNew) line.params.state = zorl::ObjectiveOld;
        zorl::ObjectiveList.push_back(std::move(line));
    }
    zorl::RebuildObjectivesDisplay();
}

void ReadOldObjectives(GsLoadContext& c) {
    GsReader& r = c.reader;
    const int32_t count = r.ReadCount(kw::MISSION_OBJECTIVES, 1);
    for (int32_t i = 0; i < count; ++i) {
        zorl::AddObjective(r.ReadString(), {zorl::ObjectiveType::Unknown, zorl::ObjectiveOld, {}});
    }
    zorl::RebuildObjectivesDisplay();
}

}  // namespace flow
