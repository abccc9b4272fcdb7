// The help viewer's book (sections, tree, pages, the walk of a link) and its history, on small fixture books.
#include "ingame/dialogs/help_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace ingame {
namespace {

// Gives the tree as UTF-8 strings in row order, so one comparison covers which sections show,
// their order and their indent. A row is the key in braces, "#" with the indent, and the title: a
// key of depth 3 has 2 x 20, "#40".
std::vector<std::string> Items(const HelpBook& book) {
    std::vector<std::string> out;
    for (const HelpBook::TreeRow& row : book.BuildTree()) out.push_back(platform::Utf16ToUtf8(row.item));
    return out;
}

HelpBook Book(std::vector<std::u16string> lines) {
    HelpBook book;
    book.Load(lines);
    return book;
}

TEST(HelpBook, AnEmptyBookHasAnEmptyTree) {
    EXPECT_TRUE(Items(Book({})).empty());
    // A line without "<" is a key with an empty page; blank lines are no sections.
    const HelpBook book = Book({u"", u"1."});
    // The title is empty, so the item ends in the blank that stands before it.
    EXPECT_EQ(Items(book), std::vector<std::string>{"{1.} #0 "});
    EXPECT_EQ(book.Markup(u"1."), u"");
}

TEST(HelpBook, TheTreeStopsAtTheFirstGapAndShowsChildrenOfExpandedTitles) {
    // The lines are out of order on purpose: 1.2. comes after 1.4. and is still found. There is no
    // 1.3. and no 3., so the walk ends before 1.4. and before 4.
    HelpBook book =
        Book({u"1.<H>1. Playing</H>a", u"1.1.<H>1.1. Selecting</H>", u"1.4.<H>1.4. Never</H>",
              u"1.2.<H>1.2. Orders</H>", u"2.<H>2. Saving</H>", u"4.<H>4. Beyond</H>", u"1.2.1.<H>1.2.1. Deep</H>"});
    EXPECT_EQ(Items(book), (std::vector<std::string>{"{1.} #0 Playing", "{2.} #0 Saving"}));
    EXPECT_FALSE(book.IsLeaf(u"1."));
    EXPECT_TRUE(book.IsLeaf(u"2."));
    EXPECT_TRUE(book.IsLeaf(u"1.4.")) << "a leaf though the tree never reaches it";
    // Flags go by the title without its number, not by the key.
    book.SetExpanded(u"Playing", true);
    book.SetExpanded(u"Orders", true);
    EXPECT_EQ(Items(book), (std::vector<std::string>{"{1.} #0 Playing", "{1.1.} #20 Selecting", "{1.2.} #20 Orders",
                                                     "{1.2.1.} #40 Deep", "{2.} #0 Saving"}));
    // A double click on "Playing" flips its flag: its children go, the rest stays.
    book.SetExpanded(u"Playing", !book.Expanded(u"Playing"));
    // The rows of 1.2. and 1.2.1. go too, though the flag of "Orders" was not touched: a row needs
    // every section above it expanded.
    EXPECT_EQ(Items(book), (std::vector<std::string>{"{1.} #0 Playing", "{2.} #0 Saving"}));
}

TEST(HelpBook, TitlesDropTheirNumberAndRepeatedTitlesShareOneFlag) {
    HelpBook book = Book({u"1.<H>1. Units</H>", u"1.1.<h>1.1. Same</h>", u"2.<H>2. Same", u"2.1.<H>2.1. x</H>",
                          u"3.<P>no heading", u"1.<H>1. Second line of one key</H>"});
    EXPECT_EQ(book.Title(u"1."), u"Units") << "a key given twice keeps its first line";
    EXPECT_EQ(book.Title(u"1.1."), u"Same");
    EXPECT_EQ(book.Title(u"2."), u"Same") << "no </H>: the title runs to the end";
    EXPECT_EQ(book.Title(u"3."), u"");
    // This one call sets the flag for both 1.1. and 2. The tree shows the child of 2. but not
    // 1.1., whose parent "Units" is still closed.
    book.SetExpanded(u"Same", true);
    EXPECT_EQ(Items(book), (std::vector<std::string>{"{1.} #0 Units", "{2.} #0 Same", "{2.1.} #20 x", "{3.} #0 "}));
}

TEST(HelpBook, PagesBelowDepthThreeListTheirChildrenAndDeeperOnesShowTheirDepthThreeAncestor) {
    const HelpBook book =
        Book({u"1.<H>1. A</H>", u"1.1.<H>1.1. B</H>b", u"1.2.<H>1.2. C</H>", u"1.1.1.<H>1.1.1. D</H>d",
              u"1.1.1.1.<H>1.1.1.1. E</H>e", u"1.1.1.2.<H>1.1.1.2. F</H>f", u"1.1.1.2.1.<H>1.1.1.2.1. G</H>g"});
    // The section's own markup comes first, then a link for each direct child; 1.1.1. is a
    // grandchild and is not listed. The blank after the key belongs to the link.
    EXPECT_EQ(book.PageMarkup(u"1."), u"<H>1. A</H><BR><GOTO 1.1. >1.1. B</GOTO><BR><GOTO 1.2. >1.2. C</GOTO><BR>");
    // The break after the section's own markup is there even with no children to list.
    EXPECT_EQ(book.PageMarkup(u"1.2."), u"<H>1.2. C</H><BR>");
    // The section of depth three is joined to its direct children by two breaks. 1.1.1.2.1. is a
    // level further down, so its "g" is on no page here, not even the one asked for by its own
    // key.
    const std::u16string deep = u"<H>1.1.1. D</H>d<BR><BR><H>1.1.1.1. E</H>e<BR><BR><H>1.1.1.2. F</H>f";
    EXPECT_EQ(book.PageMarkup(u"1.1.1."), deep);
    EXPECT_EQ(book.PageMarkup(u"1.1.1.2."), deep);
    EXPECT_EQ(book.PageMarkup(u"1.1.1.2.1."), deep);
}

TEST(HelpBook, ALinkOpensTheDeepestSectionItNames) {
    // The tree is the one after the walk, since resolving a link also expands sections.
    struct Case {
        const char* name;
        std::u16string target;
        std::optional<std::u16string> opened;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        // Only "2." and "2.7." exist: 2.7. opens, and as it is not the whole target it is expanded too.
        {"DeepestAncestor",
         u"2.7.1. >",
         u"2.7.",
         {"{1.} #0 One", "{2.} #0 Two", "{2.1.} #20 First", "{2.2.} #20 Second", "{2.3.} #20 Third",
          "{2.4.} #20 Fourth", "{2.5.} #20 Fifth", "{2.6.} #20 Sixth", "{2.7.} #20 Seventh"}},
        {"NoSuchChapter", u"9.", std::nullopt, {"{1.} #0 One", "{2.} #0 Two"}},
        {"ZeroIgnored", u"0.", std::nullopt, {"{1.} #0 One", "{2.} #0 Two"}},
        // The whole target is not expanded itself.
        {"WholeTarget", u"2.", u"2.", {"{1.} #0 One", "{2.} #0 Two"}},
    };
    // Each case needs a new book, or the sections expanded by one case would still be open in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 2.7.2. has no 2.7.1. before it, so 2.7. shows no child row even when it is expanded.
        HelpBook book =
            Book({u"1.<H>1. One</H>", u"2.<H>2. Two</H>", u"2.1.<H>2.1. First</H>", u"2.2.<H>2.2. Second</H>",
                  u"2.3.<H>2.3. Third</H>", u"2.4.<H>2.4. Fourth</H>", u"2.5.<H>2.5. Fifth</H>",
                  u"2.6.<H>2.6. Sixth</H>", u"2.7.<H>2.7. Seventh</H>", u"2.7.2.<H>2.7.2. Not first</H>"});
        // This must run before the tree is read: it expands "Two" on the way to 2.7., and without
        // that the first case would show two rows instead of nine.
        EXPECT_EQ(book.Resolve(c.target), c.opened);
        EXPECT_EQ(Items(book), c.tree);
    }
}

TEST(HelpHistory, GoingBackThenOpeningAnotherPageAppendsIt) {
    HelpHistory history;
    history.Clear();
    history.Record(u"A");
    EXPECT_FALSE(history.backShown) << "nothing to go back to";
    history.Record(u"B");
    history.Record(u"C");
    history.Record(u"C");
    EXPECT_EQ(history.entries.size(), 3U) << "the page in view again is not a new entry";
    EXPECT_EQ(history.Back(), std::optional<std::u16string>(u"B"));
    EXPECT_TRUE(history.backShown);
    EXPECT_TRUE(history.forwardShown);
    EXPECT_EQ(history.Back(), std::optional<std::u16string>(u"A"));
    EXPECT_FALSE(history.backShown) << "hidden at the first entry";
    EXPECT_EQ(history.Back(), std::nullopt);
    // Recorded while at "A", the first entry: "B" and "C" are kept, "D" goes to the end and the
    // position jumps from 0 to 3.
    history.Record(u"D");
    EXPECT_EQ(history.entries, (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(history.position, 3);
    EXPECT_FALSE(history.forwardShown);
    EXPECT_TRUE(history.backShown);
    // Back follows the order of the entries, so it gives "C", although "A" was the page in view
    // before "D".
    EXPECT_EQ(history.Back(), std::optional<std::u16string>(u"C"));
    EXPECT_EQ(history.Forward(), std::optional<std::u16string>(u"D"));
    EXPECT_FALSE(history.forwardShown) << "hidden at the last entry";
    EXPECT_EQ(history.Forward(), std::nullopt);
    // Pages shown from the history itself are not recorded.
    history.recording = false;
    history.Record(u"E");
    // "E" differs from "D", the entry in view, so the rule about repeated pages would not have
    // kept it out; the flag did.
    EXPECT_EQ(history.entries.size(), 4U);
}

}  // namespace
}  // namespace ingame
