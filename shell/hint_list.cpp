/*
 * Keeps the timed hints in one list, oldest first, and fills the table that says how each kind of
 * hint looks. AddHint appends with a start time, and UpdateHints works out every position afresh
 * from the clock and the list order, so no movement is stored between frames. LoadHintDefinitions
 * is separate from the list: it empties the table and reads it again for the current look and
 * screen width.
 */
#include "shell/hint_list.h"

#include <algorithm>
#include <limits>

#include "core/keyword_reader.h"
#include "engine/display_cells.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "shell/ui_templates.h"

namespace shell {

std::vector<THint> HintList;
int32_t HintListWidth = 0;
std::array<THintDefinition, HintDefinitionSlots> HintDefinitionTable;

void AddHint(std::u16string_view text, int32_t life, int32_t kind, int32_t targetX, int32_t targetY) {
    if (engine::SoundUnitStarted()) engine::SoundSystem().Play(HintSoundName, false, engine::EffectsVolume, false);
    THint hint;
    hint.text = text;
    hint.startTime = platform::GetTickCount();
    hint.life = life;
    hint.kind = kind;
    hint.targetX = targetX;
    hint.targetY = targetY;
    // Appending keeps the oldest hint first, which UpdateHints relies on when it stops each hint
    // against the one before it.
    HintList.push_back(std::move(hint));
}

void UpdateHints() {
    const uint32_t now = platform::GetTickCount();
    const int32_t width = engine::DisplayState.screenWidth;
    const int64_t step = (width == 1024 || width == 800) ? 22 : 19;
    bool removed = true;
    // Erasing makes the iterator invalid, so the pass starts again after each removal. The last
    // pass removes nothing and places every hint that is left.
    while (removed) {
        removed = false;
        int64_t end = 0;
        for (auto it = HintList.begin(); it != HintList.end(); ++it) {
            // Signed: a start the game screen moved past now (while the game stood) lies in the future.
            const int64_t elapsed = static_cast<int32_t>(now - it->startTime);
            // A hint with life 5000 is still there at 5000 ms and goes at 5001.
            if (it->life != 0 && elapsed > it->life) {
                HintList.erase(it);
                removed = true;
                break;
            }
            // With a panel 300 wide, a hint 100 ms old lies at 200; at 400 ms the sum is -100, and
            // the first hint is held at 0. A start still in the future puts it beyond the right
            // edge.
            int64_t x = int64_t{HintListWidth} - platform::RoundHalfEven(static_cast<double>(elapsed));
            x = std::max(x, end);
            it->place = static_cast<int32_t>(std::min<int64_t>(x, std::numeric_limits<int32_t>::max()));
            end = x + step;
        }
    }
}

void ClearHints() {
    HintList.clear();
}

namespace {

// An end mark is shown as an empty word, so the reader's own marker does not get into the message.
[[noreturn]] void HintDefinitionFault(const core::tsoubor& file, std::string_view expected, std::string_view found) {
    throw core::EReadException("\"" + std::string(expected) + "\" expected, but \"" +
                               std::string(core::IsEndMark(found) ? std::string_view() : found) + "\" found at line " +
                               std::to_string(file.lineNumber));
}

void ExpectKeyword(core::tsoubor& file, std::string_view keyword) {
    const std::string word = core::ReadToken(file);
    if (!platform::EqualsFolded(word, keyword)) HintDefinitionFault(file, keyword, word);
}

std::string LookFolder() {
    std::string side;
    GetInterfaceSide(side);
    return side;
}

}  // namespace

std::string HintDefinitionFileName() {
    return "Interface\\HintDef" + LookFolder() + ".txt";
}

void LoadHintDefinitions() {
    // Assigning a fresh slot also frees its surface, so no picture of the former look stays
    // behind.
    for (THintDefinition& slot : HintDefinitionTable) slot = THintDefinition{};
    const std::string pictureFolder =
        LookFolder() + "\\" + std::to_string(engine::DisplayState.screenWidth) + "\\GameScreen\\";
    core::tsoubor file;
    core::OpenTextFile(file, HintDefinitionFileName());
    ExpectKeyword(file, "fileformat");
    // The number is read to step over it and is not compared with anything.
    core::ReadInt(file);
    for (;;) {
        const std::string word = core::ReadToken(file);
        if (core::IsEndMark(word)) break;
        if (!platform::EqualsFolded(word, "id")) HintDefinitionFault(file, "id", word);
        const std::string idText = core::ReadToken(file);
        const int32_t id = core::IntFromText(idText);
        // The table has 256 slots; any other id would write past them.
        if (id < 0 || static_cast<size_t>(id) >= HintDefinitionSlots) HintDefinitionFault(file, "id 0..255", idText);
        THintDefinition& slot = HintDefinitionTable[static_cast<size_t>(id)];
        ExpectKeyword(file, "filename");
        const std::string name = core::ReadToken(file);
        // Without this check the end mark would be taken for a picture name.
        if (core::IsEndMark(name)) HintDefinitionFault(file, "file name", name);
        slot.fileName = pictureFolder + name;
        ExpectKeyword(file, "animcount");
        slot.frameCount = core::ReadInt(file);
        ExpectKeyword(file, "speed");
        slot.speed = core::ReadInt(file);
        ExpectKeyword(file, "loop");
        slot.loop = core::ReadInt(file);
    }
    core::CloseTextFile(file);
}

}  // namespace shell
