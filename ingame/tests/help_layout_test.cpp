// The help page layout on a fixture font whose glyphs are all 6 pixels wide and 12 high, with L0 10, the first line
// at 8 and the right limit 70 unless a case says otherwise. The goldens are worked by hand: a line is 14 (12 + 2)
// high, a run moves the pen by its width and an "M" (6).
#include "ingame/dialogs/help_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/text.h"

namespace ingame {
namespace {

class FixtureMetrics : public HelpTextMetrics {
public:
    int32_t TextWidth(int32_t, std::u16string_view text) const override {
        return 6 * static_cast<int32_t>(text.size());
    }
    int32_t FontHeight(int32_t) const override { return 12; }
    int32_t OwnTextWidth(std::u16string_view text) const override { return 6 * static_cast<int32_t>(text.size()); }
};

class FixturePictures : public HelpPictures {
public:
    std::optional<HelpPictureSize> Find(const std::string& file, int32_t colourKey) override {
        asked.push_back({file, colourKey});
        const auto found = files.find(file);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    std::map<std::string, HelpPictureSize> files;
    std::vector<std::pair<std::string, int32_t>> asked;
};

struct Piece {
    std::string text;
    int32_t x, y, style;
    bool operator==(const Piece&) const = default;
};
void PrintTo(const Piece& p, std::ostream* os) {
    *os << "(\"" << p.text << "\", " << p.x << ", " << p.y << ", " << p.style << ")";
}

std::vector<Piece> Pieces(const HelpPage& page) {
    std::vector<Piece> out;
    for (const HelpTextPiece& t : page.texts) out.push_back({platform::Utf16ToUtf8(t.text), t.x, t.y, t.style});
    return out;
}

struct Laid {
    HelpPage measured;
    HelpPage drawn;
};

// Both passes, as the help form runs them: measure, then draw into a page of the measured size (or the size given).
Laid Lay(std::u16string_view markup, FixturePictures& pictures, int32_t right = 70, int32_t pageWidth = 0,
         std::u16string requested = {}) {
    FixtureMetrics metrics;
    HelpPageRequest request;
    request.markup = markup;
    request.left = 10;
    request.top = 8;
    request.right = right;
    request.requestedKey = requested;
    Laid laid;
    laid.measured = LayoutHelpPage(request, metrics, pictures);
    request.drawing = true;
    request.pageWidth = pageWidth > 0 ? pageWidth : laid.measured.width;
    request.pageHeight = laid.measured.height;
    laid.drawn = LayoutHelpPage(request, metrics, pictures);
    return laid;
}
Laid Lay(std::u16string_view markup, int32_t right = 70, int32_t pageWidth = 0) {
    FixturePictures pictures;
    return Lay(markup, pictures, right, pageWidth);
}

TEST(HelpLayout, TextAfterTheLastBreakIsBelowTheMeasuredPage) {
    const Laid laid = Lay(u"<P>aaaa bbbb cc");
    EXPECT_EQ(laid.measured.width, 70);
    EXPECT_EQ(laid.measured.height, 22);
    EXPECT_EQ(Pieces(laid.drawn), (std::vector<Piece>{{"aaaa bbbb", 10, 8, 1}}));
}

TEST(HelpLayout, ALinkWrappedOverTwoLinesGivesTwoRectanglesOfOneTarget) {
    // "go " is drawn at the tag (the pen goes 10 -> 34); beside it "bbbb c" no longer fits 60: "bbbb" ends the
    // first line (the pen at 64), "cccc dd" is on the second.
    const Laid laid = Lay(u"go <GOTO 2.1. >bbbb cccc dd</GOTO><BR>x");
    EXPECT_EQ(Pieces(laid.drawn), (std::vector<Piece>{{"go ", 10, 8, 1}, {"bbbb", 34, 8, 3}, {"cccc dd", 10, 22, 3}}));
    ASSERT_EQ(laid.drawn.links.size(), 2U);
    EXPECT_EQ(laid.drawn.links[0].target, u"2.1. ");
    EXPECT_EQ(laid.drawn.links[1].target, u"2.1. ");
    // The first rectangle starts where the pen stood at the tag, so the run before the tag is inside it.
    const auto rect = [](const TOdkaz& l) { return std::vector<int32_t>{l.x, l.y, l.width, l.height}; };
    EXPECT_EQ(rect(laid.drawn.links[0]), (std::vector<int32_t>{10, 8, 54, 12}));
    EXPECT_EQ(rect(laid.drawn.links[1]), (std::vector<int32_t>{10, 22, 48, 12}));
    for (const HelpTextPiece& t : laid.drawn.texts) EXPECT_EQ(t.underline, t.style == HelpTargetStyle);
    EXPECT_TRUE(laid.measured.links.empty()) << "only the drawing pass records links";
}

TEST(HelpLayout, AnIconMovesTheMarginsUntilTheLineBreak) {
    FixturePictures pictures;
    pictures.files["help\\Images\\attack.tga"] = {20, 20};
    // The icon at (10, 8); L and R move by "M" + 20 = 26; its bottom is 8 + 20 div 14 x 14 = 22.
    const Laid laid = Lay(u"<ICON: =attack>ab cd<BR>ef<BR>", pictures, 100);
    EXPECT_EQ(Pieces(laid.drawn), (std::vector<Piece>{{"ab cd", 36, 8, 1}, {"ef", 10, 22, 1}}));
    ASSERT_EQ(laid.drawn.pictures.size(), 1U);
    const HelpPicturePiece& icon = laid.drawn.pictures[0];
    EXPECT_EQ(icon.file, "help\\Images\\attack.tga");
    EXPECT_EQ(icon.colourKey, HelpIconColourKey);
    EXPECT_EQ((std::vector<int32_t>{icon.x, icon.y, icon.width, icon.height}), (std::vector<int32_t>{10, 8, 20, 20}));
    EXPECT_EQ(laid.measured.width, 100) << "R is back at its own value";
}

TEST(HelpLayout, ACursorEndsOnceTheLinesPassItsBottom) {
    FixturePictures pictures;
    pictures.files["help\\Images\\move.tga"] = {20, 20};
    // Beside the cursor the area is 100 - 26 - 10 = 64 wide: "aaaa bbbb" fits, "cccc" wraps to y 22, still beside
    // it; the wrap after that reaches y 36, below its bottom 22, and the text goes back to L.
    const Laid laid = Lay(u"<CURSOR: =move>aaaa bbbb cccc dddd eeee ffff<BR>", pictures, 100);
    EXPECT_EQ(Pieces(laid.drawn),
              (std::vector<Piece>{{"aaaa bbbb", 36, 8, 1}, {"cccc dddd", 36, 22, 1}, {"eeee ffff", 10, 36, 1}}));
    EXPECT_EQ(pictures.asked.front(), (std::pair<std::string, int32_t>{"help\\Images\\move.tga", HelpIconColourKey}));
}

TEST(HelpLayout, TableColumnsInPercentOfTheSavedLimit) {
    // R 90: 25 % is 22.5, to the even 22, so the second column starts at 10 + 22 (75 % is 67.5, to 68). A cell's
    // text wraps against its width less L0: "a b" takes two lines, so the next row starts at the row bottom 36 + 14.
    const Laid laid =
        Lay(u"<TABWIDTH: 25 75><TABLE><TR><TD>a b</TD><TD>cd</TD></TR><TR><TD>e</TD></TR></TABLE>z<BR>", 90);
    EXPECT_EQ(Pieces(laid.drawn),
              (std::vector<Piece>{
                  {"a", 10, 22, 1}, {"b", 10, 36, 1}, {"cd", 32, 22, 1}, {"e", 10, 50, 1}, {"z", 10, 78, 1}}));
    EXPECT_EQ(laid.measured.width, 90) << "the end of the table gives the saved limit back";
    EXPECT_EQ(laid.measured.height, 92);
}

TEST(HelpLayout, ACellBeyondTheListedWidthsTakesTheRestOfTheRow) {
    // 50 % of 70 is 35; the second cell has no width listed and takes 70 - 35: its text wraps against 35 - 10.
    const Laid laid = Lay(u"<TABWIDTH: 50><TABLE><TR><TD>a</TD><TD>bb cc dd</TD></TR></TABLE>", 70, 200);
    EXPECT_EQ(Pieces(laid.drawn),
              (std::vector<Piece>{{"a", 10, 22, 1}, {"bb", 45, 22, 1}, {"cc", 45, 36, 1}, {"dd", 45, 50, 1}}));
}

TEST(HelpLayout, AWordWiderThanTheAreaIsDrawnOnItsOwnLine) {
    // "ab" ends the first line at the blank; the long word fills the second line to the edge (with its "M" it is
    // past it) and its rest goes on below.
    const Laid laid = Lay(u"ab abcdefghijkl cd<BR>", 70, 200);
    EXPECT_EQ(Pieces(laid.drawn),
              (std::vector<Piece>{{"ab", 10, 8, 1}, {"abcdefghij", 10, 22, 1}, {"kl cd", 10, 36, 1}}));
    EXPECT_EQ(laid.measured.height, 50);
}

TEST(HelpLayout, TheHeadingOfTheRequestedSectionGivesTheScroll) {
    FixturePictures pictures;
    const Laid laid = Lay(u"<H>2.7. Outer</H><P>x<BR><H>2.7.1. Inner</H>y", pictures, 200, 0, u"2.7.1.");
    ASSERT_TRUE(laid.drawn.scrollTo.has_value());
    EXPECT_EQ(*laid.drawn.scrollTo, 8 + 3 * 14);
    const Laid none = Lay(u"<H>2.7. Outer</H>", pictures, 200, 0, u"2.7.1.");
    EXPECT_FALSE(none.drawn.scrollTo.has_value());
}

struct MarkupCase {
    const char* name;
    std::u16string markup;
    std::vector<Piece> drawn;
    int32_t height;
};

TEST(HelpLayout, MarkupTable) {
    const MarkupCase cases[] = {
        // Every line break pops the style stack: "c" is normal again.
        {"BreakEndsBold", u"<B>ab<BR>c<BR>", {{"ab", 10, 8, 4}, {"c", 10, 22, 1}}, 36},
        // A heading closed in capitals leaves an empty line, in lower case it does not.
        {"HeadingCapitals", u"<H>1. A</H>b<BR>", {{"1. A", 10, 8, 2}, {"b", 10, 36, 1}}, 50},
        {"HeadingLowerCase", u"<H>1. A</h>b<BR>", {{"1. A", 10, 8, 2}, {"b", 10, 22, 1}}, 36},
        // Tag names are matched without regard to case.
        {"LowerCaseTags", u"<i>ab</i><br>", {{"ab", 10, 8, 5}}, 22},
        // An unknown tag disappears and the text around it joins.
        {"UnknownTag", u"ab<U>cd<BR>", {{"abcd", 10, 8, 1}}, 22},
        // Blanks at the start of a run and after a tag that flushed it vanish.
        {"BlankRule", u"<B>  ab</B>  cd<BR>", {{"ab", 10, 8, 4}, {"cd", 28, 8, 1}}, 22},
        // <P> makes the style normal without touching the stack; the pop at the break reaches the bold below.
        {"ParagraphKeepsStack", u"<B><I>a<P>b</P>c<BR>", {{"a", 10, 8, 5}, {"b", 22, 8, 1}, {"c", 10, 22, 4}}, 36},
        // A caption's style.
        {"Caption", u"<CAPTION>ab</CAPTION>", {{"ab", 10, 8, 6}}, 8},
        // A "<" without its ">" is text.
        {"UnclosedTag", u"a<b", {{"a<b", 10, 8, 1}}, 8},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Laid laid = Lay(c.markup, 200, 200);
        EXPECT_EQ(laid.measured.height, c.height);
        // The drawing pass draws what lies above the page's end; pieces of the last line are below it.
        HelpPageRequest request;
        request.markup = c.markup;
        request.left = 10;
        request.top = 8;
        request.right = 200;
        request.drawing = true;
        request.pageWidth = 200;
        request.pageHeight = 1000;
        FixtureMetrics metrics;
        FixturePictures pictures;
        EXPECT_EQ(Pieces(LayoutHelpPage(request, metrics, pictures)), c.drawn);
    }
}

TEST(HelpLayout, PicturesAndTheirStandIn) {
    FixturePictures pictures;
    pictures.files["help\\Images\\NoImg.tga"] = {30, 30};
    pictures.files["help\\Images\\base.tga"] = {40, 28};
    // The character after "<IMAGE: " is skipped; the rest is the name as written. A picture 28 high takes
    // 28 div 14 + 1 = 3 lines.
    const Laid laid = Lay(u"ab<IMAGE: =base>c<IMAGE: =Nothing>", pictures, 100);
    ASSERT_EQ(laid.drawn.pictures.size(), 2U);
    EXPECT_EQ(laid.drawn.pictures[0].file, "help\\Images\\base.tga");
    EXPECT_EQ(laid.drawn.pictures[0].colourKey, HelpImageColourKey);
    EXPECT_EQ((std::vector<int32_t>{laid.drawn.pictures[0].x, laid.drawn.pictures[0].y}),
              (std::vector<int32_t>{10, 22}));
    EXPECT_EQ(laid.drawn.pictures[1].file, "help\\Images\\NoImg.tga") << "a missing picture draws the stand-in";
    EXPECT_EQ(laid.drawn.pictures[1].y, 78);
    EXPECT_EQ(Pieces(laid.drawn), (std::vector<Piece>{{"ab", 10, 8, 1}, {"c", 10, 64, 1}}));
    EXPECT_EQ(laid.measured.height, 78 + 3 * 14);
}

TEST(HelpLayout, APictureIsCopiedOnlyWhenItFitsThePage) {
    FixturePictures pictures;
    pictures.files["help\\Images\\wide.tga"] = {80, 10};
    EXPECT_TRUE(Lay(u"<IMAGE: =wide>", pictures, 70).drawn.pictures.empty()) << "10 + 80 is past the page width 70";
    EXPECT_EQ(Lay(u"<IMAGE: =wide>", pictures, 70, 90).drawn.pictures.size(), 1U);
    pictures.files.clear();
    EXPECT_TRUE(Lay(u"<IMAGE: =wide>", pictures, 70, 200).drawn.pictures.empty()) << "no picture and no stand-in";
}

TEST(HelpLayout, TabWidthsAreRunsOfDigitsEndedByABlankOrTheEnd) {
    EXPECT_EQ(HelpTabWidths(u"25 75>"), (std::vector<int32_t>{25, 75}));
    EXPECT_EQ(HelpTabWidths(u" 30  40 30>"), (std::vector<int32_t>{30, 40, 30}));
    EXPECT_EQ(HelpTabWidths(u"25% 75>"), (std::vector<int32_t>{75}));
    EXPECT_EQ(HelpTabWidths(u">"), (std::vector<int32_t>{}));
}

}  // namespace
}  // namespace ingame
