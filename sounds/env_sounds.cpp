/*
 * Plays random nature sounds around the view at a rate and with weights read for each map.
 * LoadEnvSounds fills EnvSounds, and PlayEnvSounds works out how many sounds a tick owes, draws a
 * hex for each, asks EnvSoundCategoryOfHex for its category and PickEnvSound for a name. An empty
 * name at the end of that chain means silence, so a hex without a category needs no special case.
 * The table has to be loaded first; until then its rate of 0 stops PlayEnvSounds at once.
 */
#include "sounds/env_sounds.h"

#include "core/edition.h"
#include "core/keyword_reader.h"
#include "core/random_streams.h"
#include "platform/text.h"
#include "sounds/plain_sounds.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/rules_environments.h"

namespace engine {

EnvSoundTable EnvSounds;

namespace {

// The element kind marked as a single tree in the rules.
constexpr uint8_t TreeElementType = 2;

int32_t CategoryOfKeyword(std::string_view word) {
    if (word == "WATER") return EnvSoundCategoryOf::Water;
    if (word == "SWAMP") return EnvSoundCategoryOf::Swamp;
    if (word == "GRASS") return EnvSoundCategoryOf::Grass;
    if (word == "TREE") return EnvSoundCategoryOf::Tree;
    return EnvSoundCategoryOf::None;
}

// The pairs of a category after its leading number, up to a negative weight.
void ReadCategory(core::tsoubor& file, EnvSoundCategory& category) {
    category.leading = core::ReadInt(file);
    for (;;) {
        const int32_t weight = core::ReadInt(file);
        if (weight < 0) return;
        std::string name = core::ReadToken(file);
        // The pair is already read at this point, so the file stays in step even when the list is
        // full. Left-out weights do not enter totalWeight, which must equal the sum of the stored
        // ones for PickEnvSound to work.
        if (category.count >= MaxEnvSoundsPerCategory) continue;
        category.weights[static_cast<size_t>(category.count)] = weight;
        category.names[static_cast<size_t>(category.count)] = std::move(name);
        category.totalWeight += weight;
        ++category.count;
    }
}

// Floor division by a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
    // Plain division rounds toward zero: -1 / 350 would give 0, while this gives -((1 + 349) /
    // 350) = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool IsTreeLike(const world::tenvelement* element) {
    if (element == nullptr || element->set < 1 || element->set > world::MaxEnvironment) return false;
    return world::DefEnvironments.element[element->set].type == TreeElementType;
}

}  // namespace

void LoadEnvSounds(std::string_view mapName) {
    // Clearing first leaves a rate of 0 when the map has no name or no section.
    EnvSounds = {};
    if (mapName.empty()) return;
    core::tsoubor file;
    core::OpenTextFile(file, EnvSoundsFile);
    for (;;) {
        const std::string word = core::ReadToken(file);
        if (core::IsEndMark(word)) {
            core::CloseTextFile(file);
            return;
        }
        if (word == "MAP" && platform::EqualsFolded(core::ReadToken(file), mapName)) break;
    }
    for (;;) {
        const std::string word = core::ReadToken(file);
        // The next MAP ends the section, so only the first one that matches the name is used.
        if (core::IsEndMark(word) || word == "MAP") break;
        if (word == "PER_10_SEC") {
            EnvSounds.perTenSeconds = core::ReadInt(file);
        } else if (const int32_t category = CategoryOfKeyword(word); category != EnvSoundCategoryOf::None) {
            ReadCategory(file, EnvSounds.categories[static_cast<size_t>(category)]);
        }
    }
    core::CloseTextFile(file);
}

std::string PickEnvSound(int32_t category) {
    if (category < 1 || category >= static_cast<int32_t>(EnvSounds.categories.size())) return {};
    const EnvSoundCategory& c = EnvSounds.categories[static_cast<size_t>(category)];
    if (c.totalWeight < 1) return {};
    // With weights 5, 3 and 2 a draw of 6 is not below 5, becomes 1, and is below 3: the second
    // name. A weight of 0 can never be picked.
    int32_t r = core::RandomStream18(c.totalWeight);
    for (int32_t i = 0; i < c.count; ++i) {
        const int32_t weight = c.weights[static_cast<size_t>(i)];
        if (r < weight) return c.names[static_cast<size_t>(i)];
        r -= weight;
    }
    return {};
}

int32_t HexElevation(int32_t x, int32_t y) {
    int32_t sum = 0;
    for (int32_t d = 0; d < 6; ++d) {
        const world::NodePos n = world::HexCornerNode(x, y, d);
        sum += world::MapNode(n.nx, n.ny).height;
    }
    const world::NodePos c = world::HexToNode(x, y);
    // The weights add up to nine, so level ground of height 3 gives 27 and stays below the grass
    // limit of 28, while height 4 gives 36.
    return sum + 3 * world::MapNode(c.nx, c.ny).height;
}

int32_t EnvSoundCategoryOfHex(int32_t x, int32_t y) {
    const world::tmapcell& cell = world::MapCell(x, y);
    if (IsTreeLike(cell.element)) return EnvSoundCategoryOf::Tree;
    if (cell.ground == 4 || cell.ground == 5) return EnvSoundCategoryOf::Water;
    if (cell.ground == 8) return EnvSoundCategoryOf::Swamp;
    const int32_t v = HexElevation(x, y);
    // The draw is made only at or above the limit. An elevation of 81 sounds in 81 of 405 cases,
    // one in five.
    if (v >= GrassSoundElevation && core::RandomStream18(GrassSoundRange) < v) return EnvSoundCategoryOf::Grass;
    return EnvSoundCategoryOf::None;
}

void PlayEnvSounds(int32_t tick) {
    const int64_t n = EnvSounds.perTenSeconds;
    if (n <= 0) return;
    // Subtracting the two floors spreads the sounds evenly without keeping a remainder. At rate 7,
    // tick 49 gives floor(350 / 350) - floor(343 / 350) = 1, and the next sound is due 50 ticks
    // later. The 64-bit products cannot overflow.
    const int64_t due =
        FloorDiv((int64_t{tick} + 1) * n, EnvSoundPeriodTicks) - FloorDiv(int64_t{tick} * n, EnvSoundPeriodTicks);
    const core::EditionConstants& edition = core::CurrentEdition();
    const int32_t columnStep = edition.columnStep, rowStep = edition.rowStep;
    const world::ViewState& view = world::ViewOrigin;
    for (int64_t i = 0; i < due; ++i) {
        // The row must be drawn first because the column's start shifts with it: row 3 moves it by
        // (3 + 1) / 2 = 2.
        const int32_t row = view.y / rowStep + core::RandomStream18(view.height2 / rowStep + 2);
        const int32_t column = view.x / columnStep + (row + 1) / 2 + core::RandomStream18(view.width2 / columnStep + 2);
        if (!world::IsHexOnMap(column, row)) continue;
        const std::string name = PickEnvSound(EnvSoundCategoryOfHex(column, row));
        if (name.empty()) continue;
        const world::ScreenPos at = world::HexToScreen(column, row);
        PlayEnvSound(at.x, at.y, std::string(EnvironmentFolder) + name + ".wav");
    }
}

}  // namespace engine
