// Wildcard masks: "*" stands for any run of characters, "?" for one character. Pack listings and disk listings
// match names with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Matches a name against one mask, characters compared as they are (callers fold case first). An empty mask matches
// nothing. Each piece of the mask between stars is taken at the first place where it fits, so the mask "*.TXT" does
// not match "A.TXT.TXT": its piece fits first at the first ".TXT" and characters are left over.
bool MatchWildcard(std::string_view name, std::string_view mask);

// A list of masks, each kept in upper case.
class TMaska {
public:
    TMaska() = default;
    explicit TMaska(std::string_view masks) { SetMasks(masks); }

    // Empties the list, then adds every piece of the text between ";" in upper case. An empty piece is a mask that
    // matches nothing.
    void SetMasks(std::string_view masks);

    // The name in upper case, with "." appended when it has none, against each mask in turn: true at the first match.
    bool Matches(std::string_view name) const;

    const std::vector<std::string>& Masks() const { return masks_; }

private:
    std::vector<std::string> masks_;
};

}  // namespace core
