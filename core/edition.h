// The two editions of the game, built from one source. They differ only in the size of the hex cell and in what
// follows from it, so every such value lives in one constants table per edition. A game program fixes its edition
// first thing at start; tests switch between the two to exercise both.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

enum class EditionKind : uint8_t { Small, Full };

struct EditionConstants {
    EditionKind kind;
    std::string_view name;  // "small" or "full", for logs
    // The small edition draws from the reduced-size graphics and marks its saved games as its own.
    bool small;

    // The hex cell as drawn, in pixels.
    int32_t cellWidth;   // 18 | 28
    int32_t cellHeight;  // 16 | 24
    // Hex centres: columnStep apart along a row, rowStep apart from row to row; each row down shifts the centres
    // left by halfWidth (the grid is axial).
    int32_t columnStep;  // 18 | 28
    int32_t rowStep;     // 12 | 18
    int32_t halfWidth;   // 9 | 14; also the x step of one node column
    // Corners above and below the centre: the side corners lie cornerRise up or down, the top and bottom corners
    // cornerTip (which is also the y step of one node row).
    int32_t cornerRise;  // 4 | 6
    int32_t cornerTip;   // 8 | 12

    // Appended to the name of every graphics folder the game reads ("people" + suffix): "_small" | "".
    std::string_view graphicsSuffix;
    // The cursor pictures' hot spot, in pixels from their top-left corner along both axes: 22 | 17.
    int32_t cursorHotSpot;

    // Vehicle pictures: a multi-turret chassis stands this many pixels above its shadow (3 | 5); the crane's
    // picture (weapon 13) lies this far below its weapon point (26 | 40); the sway of a vehicle at work swings over
    // this many ticks' halves (26 | 40).
    int32_t multiTurretLift;
    int32_t craneDrop;
    int32_t swayPeriod;
};

const EditionConstants& EditionConstantsOf(EditionKind kind);

// The edition in use; the small one until SetEdition says otherwise.
const EditionConstants& CurrentEdition();
void SetEdition(EditionKind kind);
// Back to the small edition (the state of a fresh process).
void ResetEdition();

// Sets an edition for the lifetime of the object and puts the previous one back afterwards (tests).
class ScopedEdition {
public:
    explicit ScopedEdition(EditionKind kind) : previous_(CurrentEdition().kind) { SetEdition(kind); }
    ~ScopedEdition() { SetEdition(previous_); }
    ScopedEdition(const ScopedEdition&) = delete;
    ScopedEdition& operator=(const ScopedEdition&) = delete;

private:
    EditionKind previous_;
};

}  // namespace core
