/*
 * Turns the catalogue text into a list of patterns with their settings and looks set names up in
 * it. ReadSetCatalogue keeps the lines in file order, and MatchSetCatalogue returns the first that
 * fits, so a special pattern has to stand before a general one. Both lookups take the small
 * edition's mark out of the name, then compare it whole against the pattern.
 */
#include "tools/art/art_set_catalogue.h"

#include <charconv>
#include <sstream>

#include "platform/text.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

// The whole text must be the number: "12x", "+5" and an empty text are refused. An out-of-range
// number is refused too, but has by then been stored in value.
bool ReadNumber(std::string_view text, int32_t low, int32_t high, int32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::string WithoutSmallMark(std::string_view name) {
    std::string text(name);
    constexpr std::string_view Mark = "_small";
    // The search restarts from the front after each cut, so a mark formed by the joined ends goes
    // too: "_sm_smallall" ends up empty.
    for (size_t at; (at = text.find(Mark)) != std::string::npos;) text.erase(at, Mark.size());
    return text;
}

bool Matches(std::string_view pattern, std::string_view name) {
    // Greedy walk with one point to go back to after the last "*".
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || platform::FoldUpper(pattern[p]) == platform::FoldUpper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Let the last "*" take one more character and try again. For "a*b" against "acbb" it
            // first takes nothing, then "c", then "cb", where the final "b" fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<SetCatalogueLine> ReadSetCatalogue(std::string_view text, const std::string& fileName) {
    std::vector<SetCatalogueLine> lines;
    std::istringstream in{std::string(text)};
    std::string raw;
    // Blank and comment lines count as well, so a fault names the line as an editor shows it.
    for (int number = 1; std::getline(in, raw); ++number) {
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        SetCatalogueLine line;
        line.line = number;
        if (!(words >> line.pattern)) continue;
        auto fault = [&](const std::string& what) {
            return EArtError(fileName + ":" + std::to_string(number) + ": " + what);
        };
        bool framesGiven = false;
        for (std::string word; words >> word;) {
            // A bare "frames" without "=" falls through to the unknown parameter fault.
            const size_t equals = word.find('=');
            const std::string key = word.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
            if (key == "frames" && equals != std::string::npos) {
                if (framesGiven) throw fault("frames given twice");
                framesGiven = true;
                if (value == "rules")
                    line.framesByRules = true;
                else if (!ReadNumber(value, 1, 32767, line.frames))
                    throw fault("bad frames '" + value + "' (1 to 32767, or rules)");
            } else if (key == "hotspots" && equals != std::string::npos) {
                if (line.hotSpotsGiven) throw fault("hotspots given twice");
                line.hotSpotsGiven = true;
                // An empty item, as in "1,,2", is a fault, while a comma at the very end adds no
                // item.
                std::istringstream values(value);
                for (std::string item; std::getline(values, item, ',');) {
                    int32_t v = 0;
                    if (!ReadNumber(item, -32768, 32767, v)) throw fault("bad hot-spot value '" + item + "'");
                    line.hotSpots.push_back(int16_t(v));
                }
                if (line.hotSpots.empty()) throw fault("hotspots without a value");
            } else {
                throw fault("unknown parameter '" + word + "'");
            }
        }
        if (!framesGiven) throw fault(line.pattern + " has no frames");
        lines.push_back(std::move(line));
    }
    return lines;
}

bool MatchesSetPattern(std::string_view pattern, std::string_view name) {
    return Matches(pattern, WithoutSmallMark(name));
}

// The pointer leads into lines and is good as long as that vector is neither changed nor
// destroyed.
const SetCatalogueLine* MatchSetCatalogue(const std::vector<SetCatalogueLine>& lines, std::string_view setName) {
    const std::string name = WithoutSmallMark(setName);
    for (const SetCatalogueLine& line : lines)
        if (Matches(line.pattern, name)) return &line;
    return nullptr;
}

}  // namespace art
