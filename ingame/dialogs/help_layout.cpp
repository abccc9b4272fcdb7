/*
 * Turns the mark-up of one help page into text pieces, pictures and link rectangles with their
 * places on the page. The mark-up is read once from start to end: characters collect in a run, and
 * tags or a full line put that run down at the pen. Pen, margins and style are shared by all the
 * steps, so each tag acts on what the earlier ones left; floats and table cells narrow the margins
 * and later restore them. The drawing flag adds output but never moves the pen, so a measuring and
 * a drawing pass with the same limits break lines alike.
 */
#include "ingame/dialogs/help_layout.h"

#include <algorithm>
#include <cstdlib>

#include "core/text_table.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace ingame {

namespace {

// An icon or a cursor with text flowing beside it: the margins it moved and where the text below it may start.
struct HelpSideFloat {
    bool pending = false;
    int32_t savedLeft = 0;
    int32_t savedRight = 0;
    int32_t bottom = 0;
};

// There is one such state for the whole page, so a table begun inside a cell would overwrite the
// outer one's.
struct HelpTableState {
    bool inTable = false;
    std::vector<int32_t> widths;
    size_t column = 0;
    int32_t left = 0;
    int32_t rowTop = 0;
    int32_t rowBottom = 0;
    // The right limit from before the table; column percentages are taken of it.
    int32_t savedRight = 0;
    int32_t columnWidth = 0;
    int32_t rowUsed = 0;  // the widths of this row's columns so far
};

// Holds the request, metrics and picture finder by reference, so they must outlive it. Run moves
// the page out, so an object serves for one run.
class HelpPageLayout {
public:
    HelpPageLayout(const HelpPageRequest& request, const HelpTextMetrics& metrics, HelpPictures& pictures)
        : request_(request), metrics_(metrics), pictures_(pictures) {
        // The tallest of the six fonts sets the height of each line, so a change of style within a
        // line does not alter the spacing.
        for (int32_t style = 1; style <= HelpStyleCount; ++style)
            lineHeight_ = std::max(lineHeight_, metrics.FontHeight(style));
        left0_ = request.left;
        left_ = x_ = request.left;
        y_ = request.top;
        right_ = request.right;
    }

    HelpPage Run() {
        const std::u16string_view text = request_.markup;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == u'<') {
                const size_t close = text.find(u'>', i);
                // A "<" with no ">" after it is not a tag and goes on as an ordinary character.
                if (close != std::u16string_view::npos) {
                    Tag(text.substr(i, close - i + 1), text.substr(close + 1));
                    i = close + 1;
                    continue;
                }
            }
            i = Character(text, i);
        }
        DrawRun(inLink_);
        page_.width = right_;
        page_.height = y_;
        return std::move(page_);
    }

private:
    int32_t Width(std::u16string_view text) const { return metrics_.TextWidth(style_, text); }
    int32_t WidthWithM(std::u16string_view text) const { return Width(std::u16string(text) + u"M"); }
    // The room is counted from left0_, not left_, because a float moves both margins. With left0_
    // 10 and right_ 300 a line has 290 pixels; a gap of 40 makes left_ 50 and right_ 260, and the
    // remaining 250 pixels from 50 still end at 300. In a table cell right_ holds the column's
    // width instead of a position.
    bool LineFull() const { return WidthWithM(run_) + (x_ - left_) > right_ - left0_; }

    void Push(int32_t style) {
        stack_.push_back(style);
        style_ = style;
    }
    void Pop() {
        if (!stack_.empty()) stack_.pop_back();
        style_ = stack_.empty() ? HelpNormalStyle : stack_.back();
    }

    // Draws a piece of text where the pen is (when it fits the page) and moves the pen past it and an "M".
    void DrawPiece(std::u16string_view piece, bool underline) {
        if (piece.empty()) return;
        // A piece that does not fit is left out, but the pen still moves, so what follows keeps
        // its place. Subtracting the style's own font height lines up the bottoms of small and
        // large fonts.
        if (request_.drawing && x_ + Width(piece) <= request_.pageWidth && y_ + lineHeight_ <= request_.pageHeight) {
            page_.texts.push_back(
                {std::u16string(piece), x_, y_ + lineHeight_ - metrics_.FontHeight(style_), style_, underline});
        }
        x_ += WidthWithM(piece);
    }
    void DrawRun(bool underline) {
        DrawPiece(run_, underline);
        run_.clear();
    }

    void NewLine(int32_t lines) {
        y_ += lines * (lineHeight_ + 2);
        // Only a cursor's margins end here, as soon as a line starts below the picture; an icon's
        // last until EndLine or </TD>. They must be restored before x_ takes left_.
        if (cursor_.pending && y_ > cursor_.bottom) {
            cursor_.pending = false;
            right_ = cursor_.savedRight;
            left_ = cursor_.savedLeft;
        }
        x_ = left_;
    }

    // A new line inside a wrap: a link being drawn closes its rectangle at the line's end and goes on at the start
    // of the next line.
    void WrapLine() {
        const bool splitLink = request_.drawing && inLink_ && !page_.links.empty();
        // The rectangle's width comes from x_, so it has to be closed before NewLine moves the pen
        // back to the margin.
        if (splitLink) CloseLink();
        NewLine(1);
        if (splitLink) page_.links.push_back({page_.links.back().target, x_, y_, 0, 0});
    }
    void CloseLink() {
        TOdkaz& link = page_.links.back();
        link.width = std::abs(x_ - link.x);
        link.height = lineHeight_;
    }

    // The run no longer fits the line.
    void Wrap(bool nextIsBlank) {
        if (!nextIsBlank) {
            // The last word may still be growing, so it moves to the next line and the blank
            // before it is dropped: "go to the cas" puts down "go to the" and keeps "cas".
            const size_t blank = run_.rfind(u' ');
            if (blank != std::u16string::npos) {
                const std::u16string rest = run_.substr(blank + 1);
                DrawPiece(std::u16string_view(run_).substr(0, blank), inLink_);
                run_ = rest;
                WrapLine();
                return;
            }
        }
        // A run too wide even for an empty line is drawn and so cut here; one that is only short
        // of room after earlier pieces stays in run_ and starts the next line.
        if (WidthWithM(run_) > right_ - left0_) {
            DrawRun(inLink_);
            WrapLine();
        } else {
            WrapLine();
        }
    }

    // Adds the character at `i` to the run; returns the index of the next one to read.
    size_t Character(std::u16string_view text, size_t i) {
        const char16_t c = text[i];
        // No run starts with a blank: the "M" that DrawPiece adds already separates it from the
        // piece before.
        if (c == u' ' && run_.empty()) return i + 1;
        run_ += c;
        if (!LineFull()) return i + 1;
        const bool nextIsBlank = i + 1 < text.size() && text[i + 1] == u' ';
        Wrap(nextIsBlank);
        // When the line breaks right before a blank, that blank is skipped too.
        return nextIsBlank ? i + 2 : i + 1;
    }

    void EndSideFloat(HelpSideFloat& side) {
        if (!side.pending) return;
        side.pending = false;
        left_ = side.savedLeft;
        right_ = side.savedRight;
        y_ = std::max(y_, side.bottom);
        x_ = left_;
    }

    // <BR>, </P> and </H>.
    void EndLine(bool extraLine) {
        if (!run_.empty() && LineFull()) Wrap(false);
        DrawRun(inLink_);
        NewLine(1);
        // After NewLine, so that the next text starts below both this line and the icon, whichever
        // reaches lower.
        EndSideFloat(icon_);
        if (extraLine) NewLine(1);
        // The style is popped after the run is drawn in it. <BR> pops one as well, so text after a
        // <BR> inside <B> is no longer bold.
        Pop();
    }

    struct Placed {
        HelpPicturePiece piece;
        bool found = false;
    };
    Placed FindPicture(std::u16string_view name, int32_t colourKey) {
        Placed placed;
        placed.piece.colourKey = colourKey;
        placed.piece.file = std::string(HelpImageFolder) + platform::Utf16ToUtf8(name) + ".tga";
        std::optional<HelpPictureSize> size = pictures_.Find(placed.piece.file, colourKey);
        // If the substitute picture is absent too, the size stays 0 by 0 and nothing is placed.
        if (!size) {
            placed.piece.file = std::string(HelpMissingImage);
            size = pictures_.Find(placed.piece.file, colourKey);
        }
        if (size) {
            placed.found = true;
            placed.piece.width = size->width;
            placed.piece.height = size->height;
        }
        return placed;
    }
    // Copied onto the page only when it fits entirely.
    void PlacePicture(Placed& placed) {
        placed.piece.x = left_;
        placed.piece.y = y_;
        if (request_.drawing && placed.found && left_ + placed.piece.width <= request_.pageWidth &&
            y_ + placed.piece.height <= request_.pageHeight)
            page_.pictures.push_back(placed.piece);
    }
    void StartPicture() {
        if (!run_.empty()) {
            DrawRun(inLink_);
            NewLine(1);
        }
        x_ = left_;
    }
    void Image(std::u16string_view name) {
        StartPicture();
        Placed placed = FindPicture(name, HelpImageColourKey);
        PlacePicture(placed);
        // Rounds up past the picture: with a line height of 14 a line takes 16 pixels, so a height
        // of 40 gives 40 / 16 + 1 = 3 lines, or 48 pixels.
        NewLine(placed.piece.height / (lineHeight_ + 2) + 1);
    }
    void Float(std::u16string_view name, HelpSideFloat& side) {
        StartPicture();
        Placed placed = FindPicture(name, HelpIconColourKey);
        side.pending = true;
        side.savedLeft = left_;
        // Must come before the margins move, as the picture is placed at left_.
        PlacePicture(placed);
        side.savedRight = right_;
        const int32_t gap = metrics_.OwnTextWidth(u"M") + placed.piece.width;
        right_ -= gap;
        left_ += gap;
        x_ = left_;
        // Rounded down to whole lines, because NewLine waits until y_ is greater: at 16 pixels a
        // line, a cursor of height 40 placed at y 0 has bottom 32, so the lines at 0, 16 and 32
        // run beside it and the one at 48 is free.
        side.bottom = y_ + (placed.piece.height / (lineHeight_ + 2)) * (lineHeight_ + 2);
    }

    // The parameter of a tag "<KEYWORD: xname>": from the second character after the keyword up to the ">".
    static std::u16string_view NameAfter(std::u16string_view tag, size_t keywordLength) {
        // For "<IMAGE: xmap>" the keyword length is 8, so the name starts at 9 and is "map". The
        // size check keeps the subtraction below from wrapping around on a tag without a
        // parameter.
        const size_t start = keywordLength + 1;
        if (tag.size() < start + 1) return {};
        return tag.substr(start, tag.size() - 1 - start);
    }

    void Tag(std::u16string_view tag, std::u16string_view after) {
        const std::u16string upper = core::WideUpperCase(tag);
        const auto is = [&](std::u16string_view name) { return upper == name; };
        const auto begins = [&](std::u16string_view name) { return upper.starts_with(name); };
        if (is(u"<P>")) {
            DrawRun(inLink_);
            style_ = HelpNormalStyle;
        } else if (is(u"<H>")) {
            DrawRun(inLink_);
            style_ = HelpNormalStyle;
            // The blank after the key keeps "2.7." from matching the heading "2.7.1. ...".
            if (!request_.requestedKey.empty() && after.starts_with(request_.requestedKey + u" ")) page_.scrollTo = y_;
            Push(HelpHeadingStyle);
        } else if (is(u"<B>") || is(u"<I>") || is(u"<CAPTION>")) {
            DrawRun(inLink_);
            style_ = HelpNormalStyle;
            Push(is(u"<B>") ? HelpBoldStyle : is(u"<I>") ? HelpItalicStyle : HelpCaptionStyle);
        } else if (is(u"</B>") || is(u"</I>") || is(u"</CAPTION>")) {
            DrawRun(inLink_);
            style_ = HelpNormalStyle;
            Pop();
        } else if (is(u"<BR>") || is(u"</P>")) {
            EndLine(false);
        } else if (is(u"</H>")) {
            // Written in capitals, a heading ends with an empty line below it.
            EndLine(tag == u"</H>");
        } else if (begins(u"<GOTO ")) {
            // Cuts off the six characters of "<GOTO " and the closing ">": "<GOTO 2.7.>" gives
            // "2.7.".
            if (request_.drawing) page_.links.push_back({std::u16string(tag.substr(6, tag.size() - 7)), x_, y_, 0, 0});
            DrawRun(false);
            Push(HelpTargetStyle);
            inLink_ = true;
        } else if (is(u"</GOTO>")) {
            DrawRun(true);
            if (request_.drawing && !page_.links.empty()) CloseLink();
            Pop();
            inLink_ = false;
        } else if (begins(u"<IMAGE: ")) {
            Image(NameAfter(tag, 8));
        } else if (begins(u"<ICON: ")) {
            Float(NameAfter(tag, 7), icon_);
        } else if (begins(u"<CURSOR: ")) {
            Float(NameAfter(tag, 9), cursor_);
        } else if (begins(u"<TABWIDTH: ")) {
            table_.widths = HelpTabWidths(tag.substr(11));
        } else if (begins(u"<TABLE")) {
            DrawRun(inLink_);
            NewLine(1);
            table_.inTable = true;
            table_.left = left_;
            table_.rowTop = table_.rowBottom = y_;
            table_.savedRight = right_;
            table_.rowUsed = 0;
            right_ = table_.columnWidth;
        } else if (is(u"<TD>")) {
            // A column the width list does not name takes what is left of the row.
            if (table_.column < table_.widths.size()) {
                // With a saved limit of 400 and widths 25 and 50, the columns get 100 and 200
                // pixels; a third, unnamed one gets the remaining 100, and a fourth gets 0.
                table_.columnWidth = platform::RoundHalfEven32(static_cast<double>(table_.widths[table_.column]) *
                                                               table_.savedRight / 100.0);
            } else {
                table_.columnWidth = std::max(0, table_.savedRight - table_.rowUsed);
            }
            table_.rowUsed += table_.columnWidth;
            right_ = table_.columnWidth;
            ++table_.column;
        } else if (is(u"</TD>")) {
            DrawRun(inLink_);
            // Floats end first: they restore the cell's own left margin, which the next line moves
            // to the next column, and lower y_ to the picture's bottom, which counts for the row's
            // height.
            EndSideFloat(cursor_);
            EndSideFloat(icon_);
            left_ += table_.columnWidth;
            table_.rowBottom = std::max(table_.rowBottom, y_);
            y_ = table_.rowTop;
            x_ = left_;
        } else if (is(u"</TR>")) {
            table_.column = 0;
            table_.rowUsed = 0;
            // The row goes on from its tallest cell. Drawing text leaves y_ at the top of its
            // line, so the NewLine is needed to get past the last one. rowBottom needs no reset,
            // since later rows lie lower.
            y_ = table_.rowBottom;
            NewLine(1);
            table_.rowTop = y_;
            left_ = table_.left;
            x_ = left_;
        } else if (is(u"</TABLE>")) {
            // Outside a table there is no saved limit to go back to.
            if (!table_.inTable) return;
            table_.inTable = false;
            right_ = table_.savedRight;
            left_ = table_.left;
            NewLine(1);
            // The widths serve one table; the next needs its own <TABWIDTH: ...>.
            table_.widths.clear();
        }
        // <TR> and every other tag: nothing.
    }

    const HelpPageRequest& request_;
    const HelpTextMetrics& metrics_;
    HelpPictures& pictures_;
    HelpPage page_;
    int32_t lineHeight_ = 0;
    int32_t left0_ = 0;
    int32_t left_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t right_ = 0;
    std::u16string run_;
    int32_t style_ = HelpNormalStyle;
    std::vector<int32_t> stack_;
    bool inLink_ = false;
    HelpSideFloat icon_;
    HelpSideFloat cursor_;
    HelpTableState table_;
};

}  // namespace

// "30 70>" gives 30 and 70, while "30% 70>" gives only 70, as a number ended by any other
// character is dropped. One that runs to the end of the text is dropped too, so the caller leaves
// the ">" in.
std::vector<int32_t> HelpTabWidths(std::u16string_view parameter) {
    std::vector<int32_t> widths;
    int64_t value = 0;
    bool digits = false;
    for (const char16_t c : parameter) {
        if (c >= u'0' && c <= u'9') {
            // The cap keeps a long row of digits from overflowing.
            value = std::min<int64_t>(value * 10 + (c - u'0'), 1000000);
            digits = true;
        } else {
            if (digits && (c == u' ' || c == u'>')) widths.push_back(static_cast<int32_t>(value));
            value = 0;
            digits = false;
        }
    }
    return widths;
}

// Each call starts with a new object, so no margin, style or table state passes from one pass to
// the next.
HelpPage LayoutHelpPage(const HelpPageRequest& request, const HelpTextMetrics& metrics, HelpPictures& pictures) {
    return HelpPageLayout(request, metrics, pictures).Run();
}

}  // namespace ingame
