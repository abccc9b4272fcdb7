/*
 * Owns the mission text list; the accessor builds it on demand, so callers always get an object.
 */
#include "script/mission_texts.h"

namespace zorl {

std::unique_ptr<core::TUnicodeStringList> MissionTexts;

core::TUnicodeStringList& MissionTextList() {
    if (MissionTexts == nullptr) MissionTexts = std::make_unique<core::TUnicodeStringList>();
    return *MissionTexts;
}

}  // namespace zorl
