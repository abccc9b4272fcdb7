// The credits roll: a full-screen form that scrolls the game's credits upward over a fixed background picture. The
// credits are pictures, not text: every line is pre-rendered in "Titles\tit1.bin" (one 44-byte record a line) and
// "Titles\tit2.bin" (the weights of its pixels), in one rendition or two (one for the lower and one for the upper part
// of the screen, cross-faded between them). Lines fade in at the bottom edge and out at the top edge; the roll moves
// one pixel every 14 ms and stands still once only the closing lines are left on the screen. A left click, Esc or
// Enter returns to the main menu.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace frontend {

// The credits files of the game pack, each looked for in the language folder first.
inline constexpr const char* CreditRecordsFile = "Titles\\tit1.bin";
inline constexpr const char* CreditPixelsFile = "Titles\\tit2.bin";
// The background picture, below the interface folder.
inline constexpr const char* CreditBackgroundPicture = "CreditsBk.tga";
inline constexpr const char* CreditBackgroundSurface = "CreditBkImage";

inline constexpr size_t CreditRecordSize = 44;
inline constexpr size_t MaxCreditLines = 250;
// The type bytes of the styled lines; 0 ends the list.
inline constexpr uint8_t CreditBlankType = ' ';
inline constexpr uint8_t CreditClosingType = '/';
// The roll: one pixel every 14 ms, from 600 below the top; it may stop only once more than 1000 pixels have passed.
inline constexpr int32_t CreditMsPerPixel = 14;
inline constexpr int32_t CreditStartPosition = -600;
inline constexpr int32_t CreditEndAfter = 1000;
inline constexpr uint32_t CreditWaitMs = 10;
// The record (the 18th of the file, blank lines counted) that blushes as it passes the middle of the screen.
inline constexpr int32_t CreditBlushingLine = 18;

// One record of tit1.bin as the roll reads it. Widths, heights and offsets are signed as the file stores them.
struct CreditRecord {
    uint8_t type = 0;
    bool singleRendition = false;  // only rendition 1
    int32_t width1 = 0;
    int32_t width2 = 0;
    int32_t height1 = 0;
    int32_t height2 = 0;
    int32_t offset1 = 0;  // bytes into tit2.bin
    int32_t offset2 = 0;
};

struct CreditLineStyle {
    int32_t above = 0;    // space above the line
    int32_t advance = 0;  // from the line's top to the next line's space
};

// The credits as the roll holds them for the whole run.
struct TCreditLines {
    std::vector<CreditRecord> records;  // the line count is its size
    std::vector<uint8_t> pixels;        // tit2.bin: per pixel the background weight K, then the text weight T
    std::array<CreditLineStyle, 256> styles{};
    int32_t lastDrawn = 0;  // the scroll position drawn last
    // True while every row drawn in the current frame belongs to a closing line.
    bool onlyClosingLines = false;
};
extern TCreditLines CreditLines;

// The records (at most 250, up to the first of type 0; a file without one ends at its last whole record) and the
// pixels. A missing file raises "Cannot load " + its name.
void LoadCredits(const std::string& recordsFile, const std::string& pixelsFile);
// The six styles: blank (0, 16), "*" (32, 64), "+" (32, 48), "-" (12, 36), "/" (0, 24), "a" (0, 24); the others
// (0, 0).
void InitCreditStyles();

// What one weighted pixel makes of the text colour and the background pixel under it (rule 1 of the roll): T = 255
// the colour; 0 < T < 255 per channel C x T div 255, plus B x K div 255 when K > 0; T = 0 and K = 0 black; T = 0 and
// 0 < K < 255 B x K div 255; T = 0 and K = 255 the screen pixel as it is.
uint16_t BlendCreditPixel(uint8_t text, uint8_t background, uint32_t colour, uint16_t backgroundPixel,
                          uint16_t screenPixel);

// Draws every line at scroll position s into the locked screen bitmap, blending with the background copy at the
// same positions: the first line's space begins at -s. Clears CreditLines.onlyClosingLines for a drawn row of a line
// that is not a closing one.
void DrawCredits(engine::TLayer& screen, const engine::TLayer& background, int32_t scroll);
// Line k (0-based) with its top at y, in `colour` (0xRRGGBB; line 18 blushes while its top lies between 380 and
// 420). A rendition that lies outside tit2.bin or has a negative size is not drawn; a row is cut to the screen.
void DrawCreditLine(engine::TLayer& screen, const engine::TLayer& background, size_t k, int32_t y, uint32_t colour);

class TTitleForm : public shell::TDXForm {
public:
    // The scroll position of now; waits in 10 ms steps until it differs from the one drawn last. Then the background,
    // the lines blended into the screen, and the end of the roll fixed at the first frame past 1000 with only
    // closing lines.
    void Draw() override;
    // A left click, Esc or Enter hides the form.
    bool HandleEvent(shell::TDXEvent& event) override;
    // Drawn every frame.
    void Tick() override;
    // The menu screen mode; the background twice, the copy in system memory.
    void FormCreate() override;
    // The credits read on the first show; the roll starts again from -600.
    void FormShow() override;
    // The background let go; the menu picture and the main menu (the test menu without a main menu) again.
    void FormHide() override;

    // The fields, in the order of the definition.
    engine::TSurf* background = nullptr;
    engine::TSurf* backgroundCopy = nullptr;
    uint32_t startTime = 0;
    bool loaded = false;
    int32_t endPosition = 0;  // 0 while the roll runs

protected:
    ~TTitleForm() override;

private:
    std::unique_ptr<engine::TSurf> ownBackground_;
    std::unique_ptr<engine::TSurf> ownBackgroundCopy_;
};

}  // namespace frontend
