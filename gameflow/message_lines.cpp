/*
 * Turns the scripts' display_strings into the lines shown on the game screen. UpdateMessageLines
 * refills MessageLines from slot 0 on each call; MessageLineOf splits an element into text and
 * arguments, and a text with a leading # goes to CounterLine, which takes its pattern from
 * CounterTexts and fills it through Replacement. CounterTexts has to be loaded first, or counter
 * lines show nothing but their colour code.
 */
#include "gameflow/message_lines.h"

#include <cstdlib>
#include <vector>

#include "platform/text.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "simulation/sync_check.h"
#include "world/game_state.h"
#include "world/side_colour_code.h"

namespace flow {

MessageLineSet MessageLines;
core::TUnicodeStringList CounterTexts;

namespace {

constexpr int64_t TicksPerSecond = 35;
constexpr char16_t WhiteCode[] = u"^FFFFFF";

// Pads but does not cut: 7 gives 07, while 123 stays. The padding counts characters, so it suits
// values from 0 up.
std::string PaddedTwo(int64_t value) {
    std::string text = std::to_string(value);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

// Covers A to Z in both cases and nothing else, so a % before a digit or an accented letter is
// plain text.
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The pattern of a counter key: the line after the key, or the first line when the key is missing; less its first
// two characters.
std::u16string CounterPattern(std::string_view key) {
    const int32_t count = CounterTexts.Count();
    const int32_t found = CounterTexts.IndexOf(platform::Utf8ToUtf16(key));
    const int32_t line = found < 0 ? 0 : found + 1;
    if (line >= count) return {};
    const std::u16string& text = CounterTexts.Get(line);
    return text.size() > 2 ? text.substr(2) : std::u16string();
}

// One replacement of a "%" and its letter with the argument (nil: none).
std::u16string Replacement(char16_t letter, const zorl::tvar* argument, const std::u16string& previous) {
    const zorl::tvar none{};
    const zorl::tvar& value = argument != nullptr ? *argument : none;
    switch (letter) {
        case u'c':
            if (argument == nullptr) return WhiteCode;
            return world::SideColourCode(zorl::var_to_int(value));
        case u'd': return platform::Utf8ToUtf16(std::to_string(zorl::var_to_int(value)));
        case u'p': return platform::Utf8ToUtf16(world::SidePlayerNames(zorl::var_to_int(value)));
        case u's': return platform::Utf8ToUtf16(zorl::var_to_string(value));
        case u't': return platform::Utf8ToUtf16(TicksToClock(zorl::var_to_int(value)));
        // Letters are matched by case, so %D lands here and not at %d.
        default: return previous;
    }
}

// The pattern "Wave %d %t" with the arguments 3 and 2135 gives "^FFFFFFWave 3 1:01", as 2135 ticks
// are 61 seconds.
std::u16string CounterLine(std::string_view key, const std::vector<const zorl::tvar*>& arguments) {
    const std::u16string pattern = CounterPattern(key);
    std::u16string line = WhiteCode;
    std::u16string previous;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c != u'%') {
            line += c;
            continue;
        }
        if (i + 1 == pattern.size()) {
            line += c;
            break;
        }
        const char16_t letter = pattern[i + 1];
        if (!IsLetter(letter)) {
            // The character after the % is left for the next pass, so in "%%d" the first % stays
            // and the second starts a replacement.
            line += c;
            continue;
        }
        const zorl::tvar* argument = next < arguments.size() ? arguments[next] : nullptr;
        // Moves on for unknown letters as well, so "%x" uses up an argument although it repeats
        // the previous replacement.
        ++next;
        previous = Replacement(letter, argument, previous);
        line += previous;
        ++i;
    }
    return line;
}

// The shown line of one element of display_strings.
std::u16string MessageLineOf(const zorl::tvar& element) {
    const zorl::tvar* text = &element;
    // Points into the script's list without copying, so the list must stay unchanged until the
    // line is built.
    std::vector<const zorl::tvar*> arguments;
    if (element.kind == zorl::VarKind::List) {
        // An empty list still takes up a slot, as a blank line.
        if (element.first == nullptr) return {};
        text = &element.first->value;
        for (const zorl::ListNode* node = element.first->next; node != nullptr; node = node->next) {
            arguments.push_back(&node->value);
        }
    }
    const std::string bytes = zorl::var_to_string(*text);
    if (!bytes.empty() && bytes[0] == '#') return CounterLine(std::string_view(bytes).substr(1), arguments);
    return platform::Utf8ToUtf16(bytes);
}

}  // namespace

std::string TicksToClock(int32_t ticks) {
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t t = std::llabs(static_cast<int64_t>(ticks));
    // Part seconds are dropped: 128135 ticks are 3661 seconds and give "1:01:01", while -34 gives
    // "-0:00".
    const int64_t seconds = t / TicksPerSecond % 60;
    const int64_t minutes = t / (TicksPerSecond * 60) % 60;
    const int64_t hours = t / (TicksPerSecond * 3600);
    std::string text = ticks < 0 ? "-" : "";
    if (hours != 0) {
        text += std::to_string(hours) + ":" + PaddedTwo(minutes);
    } else {
        text += std::to_string(minutes);
    }
    return text + ":" + PaddedTwo(seconds);
}

void UpdateMessageLines() {
    int32_t count = 0;
    if (world::MultiplayerGame && sim::SyncFailure != nullptr) {
        MessageLines.lines[0] = SyncLostLine;
        count = 1;
    } else {
        const zorl::tvar& strings = zorl::ScriptGameState.displayStrings;
        if (strings.kind == zorl::VarKind::List) {
            for (const zorl::ListNode* node = strings.first; node != nullptr && count < MessageLineSlots;
                 node = node->next) {
                MessageLines.lines[static_cast<size_t>(count++)] = MessageLineOf(node->value);
            }
        } else if (strings.kind != zorl::VarKind::Empty) {
            MessageLines.lines[static_cast<size_t>(count++)] = MessageLineOf(strings);
        }
    }
    // Clears what a longer earlier set left behind, so no old text remains past the count.
    for (int32_t i = count; i < MessageLineSlots; ++i) MessageLines.lines[static_cast<size_t>(i)].clear();
    MessageLines.count = count;
}

void ClearMessageLines() {
    for (std::u16string& line : MessageLines.lines) line.clear();
    MessageLines.count = 0;
}

}  // namespace flow
