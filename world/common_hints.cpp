/*
 * Shows a hint at most once by keeping a bit for it, in one mask for common hints and in an array
 * of words for weapon hints. Both entry points test the bit, set it, write it to the profile and
 * only then look for the text, so a hint whose key has no text still counts as shown. A text found
 * goes to the on-screen hints and to the message log.
 */
#include "world/common_hints.h"

#include <set>

#include "core/reg_tree.h"
#include "core/text_table.h"
#include "platform/text.h"
#include "world/message_log.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"

namespace world {

uint16_t CommonHintsShown = 0;
IndexedArray<uint16_t, 1, WeaponHintWords> WeaponHintsShown;
std::unique_ptr<core::TUnicodeStringList> HintTexts;

namespace {

constexpr std::u16string_view HintKeyPrefix = u"COMMON HINT X ";
constexpr std::string_view CommonHintsValue = "GO_CommonHints";
constexpr std::string_view WeaponHintsValue = "GO_WeaponHints";
// At 14 bits a word, weapon 200 falls in word 200 / 14 + 1 = 15, the last one of WeaponHintsShown.
constexpr int32_t WeaponHintBits = 14;
// Hints go to the message log as dialogue entries without a jump.
constexpr int32_t HintLogKind = 1;
constexpr int32_t HintLogJump = 4;
// A line break in a text the interface shows.
constexpr char16_t HintLineBreak = u'\r';

bool HintBlank(char16_t c) {
    return c <= u' ';
}

// Shown until removed, pointing at nothing, and kept in the log.
void ShowHintText(const std::u16string& text) {
    CurrentWorldHooks().AddHint(text, 0, 0, -1, -1);
    AddLogMessage(nullptr, text, HintLogKind, HintLogJump, 0, 0);
}

void ShowHintOfKey(const std::u16string& key) {
    if (const std::optional<std::u16string> text = LookUpHintText(key)) ShowHintText(*text);
}

}  // namespace

std::u16string HintKey(std::u16string_view line) {
    size_t first = 0;
    size_t last = line.size();
    while (first < last && HintBlank(line[first])) ++first;
    while (last > first && HintBlank(line[last - 1])) --last;
    return core::WideUpperCase(line.substr(first, last - first));
}

std::optional<std::u16string> LookUpHintText(std::u16string_view key) {
    if (HintTexts == nullptr) return std::nullopt;
    const core::TUnicodeStringList& lines = *HintTexts;
    // The key is taken as it is, so a caller has to pass it already trimmed and in capitals; only
    // file lines and references go through HintKey here.
    std::u16string wanted(key);
    std::set<std::u16string> keysMet;
    for (;;) {
        // Each pass looks up one key; meeting a key twice means the references form a loop, which
        // would otherwise never end.
        if (!keysMet.insert(wanted).second) return std::nullopt;
        int32_t at = -1;
        for (int32_t i = 0; i < lines.Count() && at < 0; ++i) {
            if (HintKey(lines.Get(i)) == wanted) at = i;
        }
        if (at < 0) return std::nullopt;
        // Declared inside the loop, so following a reference starts again with an empty text.
        std::u16string text;
        int32_t appended = 0;
        bool referred = false;
        for (int32_t i = at + 1; i < lines.Count() && !referred; ++i) {
            const std::u16string& line = lines.Get(i);
            // Compared without trimming: a "---" with a blank after it is taken as text and does
            // not end the hint.
            if (line == u"---") return text;
            if (line.empty()) {
                text += u' ';
            } else if (line.starts_with(u"//")) {
                // The min keeps substr within a line shorter than six characters, which then gives
                // an empty key.
                wanted = HintKey(std::u16string_view(line).substr(std::min<size_t>(6, line.size())));
                referred = true;
            } else if (line[0] != u'[' && line[0] != u'$') {
                // Lines A, B and C give break A, break break B, break C: only the second gets the
                // extra break.
                if (appended == 1) text += HintLineBreak;
                text += HintLineBreak;
                text += line;
                ++appended;
            }
        }
        if (!referred) return std::nullopt;
    }
}

void ShowCommonHintOnce(int32_t n) {
    if (HintTexts == nullptr || n < 1 || n > CommonHintCount) return;
    while (n < CommonHintCount && CommonHintTable[static_cast<size_t>(n - 1)].name.starts_with('+')) ++n;
    // The names beginning with "+" have been passed over: n = 3 moves on to 5, so LowPower and its
    // mask 16 are used.
    const CommonHint& hint = CommonHintTable[static_cast<size_t>(n - 1)];
    if ((CommonHintsShown & hint.mask) != 0 || hint.name.starts_with('-')) return;
    CommonHintsShown = static_cast<uint16_t>(CommonHintsShown | hint.mask);
    core::ProfileSettings().WriteInt(CommonHintsValue, CommonHintsShown);
    ShowHintOfKey(core::WideUpperCase(std::u16string(HintKeyPrefix) + platform::Utf8ToUtf16(hint.name)));
}

void ShowWeaponHintOnce(int32_t weapon) {
    if (weapon < 1 || weapon > MaxWeapon) return;
    const int32_t word = weapon / WeaponHintBits + 1;
    // Weapon 30, for example, has word 30 / 14 + 1 = 3 and bit 30 mod 14 = 2, which is mask 4.
    const uint16_t bit = static_cast<uint16_t>(1u << (weapon % WeaponHintBits));
    if ((WeaponHintsShown[word] & bit) != 0) return;
    WeaponHintsShown[word] = static_cast<uint16_t>(WeaponHintsShown[word] | bit);
    core::ProfileSettings().WriteInt(std::string(WeaponHintsValue) + std::to_string(word), WeaponHintsShown[word]);
    // Tested only after the bit is stored, so a weapon met while HintTexts is nil is not explained
    // later; ShowCommonHintOnce tests it first and leaves its mask unset.
    if (HintTexts == nullptr) return;
    const std::string& name = DefVehicles.weapon[static_cast<size_t>(weapon)].name;
    ShowHintOfKey(HintKey(std::u16string(HintKeyPrefix) + platform::Utf8ToUtf16(name)));
}

}  // namespace world
