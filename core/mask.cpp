/*
 * Tests names against wildcard masks by taking the pieces between stars from left to right, with
 * no backtracking. TMaska folds its masks once, when they are set, and the name at each test,
 * because MatchWildcard compares characters exactly.
 */
#include "core/mask.h"

#include "platform/text.h"

namespace core {

namespace {

// The piece matches the name at `at`, character by character ("?" matches any).
bool FitsAt(std::string_view name, size_t at, std::string_view piece) {
    if (at + piece.size() > name.size()) return false;
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '?' && piece[i] != name[at + i]) return false;
    }
    return true;
}

}  // namespace

bool MatchWildcard(std::string_view name, std::string_view mask) {
    if (mask.empty()) return false;
    size_t star = mask.find('*');
    std::string_view head = mask.substr(0, star);
    if (!FitsAt(name, 0, head)) return false;
    size_t position = head.size();
    if (star == std::string_view::npos) return position == name.size();

    std::string_view rest = mask.substr(star + 1);
    // "SOUND1.WAV" against "S*D?.*": the head "S" leaves position 1, the piece "D?." first fits at
    // 4 and moves position to 7, and the closing star accepts the leftover "WAV".
    while (!rest.empty()) {
        size_t next = rest.find('*');
        std::string_view piece = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        if (piece.empty()) continue;
        size_t at = position;
        while (at + piece.size() <= name.size() && !FitsAt(name, at, piece)) ++at;
        if (at + piece.size() > name.size()) return false;
        position = at + piece.size();
    }
    return mask.back() == '*' || position == name.size();
}

void TMaska::SetMasks(std::string_view masks) {
    masks_.clear();
    size_t start = 0;
    while (true) {
        size_t cut = masks.find(';', start);
        // For the last piece `cut` is npos, and npos - start still reaches the end of the text.
        masks_.push_back(platform::FoldUpper(masks.substr(start, cut - start)));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
}

bool TMaska::Matches(std::string_view name) const {
    std::string upper = platform::FoldUpper(name);
    // The added dot lets "*.*" match a name without an extension: "README" is tested as "README.".
    if (upper.find('.') == std::string::npos) upper += '.';
    for (const std::string& mask : masks_) {
        if (MatchWildcard(upper, mask)) return true;
    }
    return false;
}

}  // namespace core
