// The help viewer on the dialogs' headless display with the fixture font (6 high, so a line of a page is 8): its tree
// after double clicks, the walk of a link down to a section of depth 4, a press on a link of the page, and an absent
// book. The test look's "Help": the page box "current help" at (100, 10), 120 x 40, its text from "listbox image"
// (105, 14), 100 wide: L0 5, the first line at 4, R 100.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "core/unicode_string_list.h"
#include "engine/tga_pixels.h"
#include "ingame/dialogs/help_form.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_image2.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "tests/fixtures/bytes.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// The page of 1.1.1.1. is the one of 1.1.1. with it: its heading is at 4 + 5 x 8 = 44 (the heading of 1.1.1., its
// empty line, "c", and the two breaks between the sections), and the lines after it make the page taller than the
// box, so that the bar can go there.
constexpr const char16_t* FixtureBook =
    u"1.<H>1. A</H>x<BR><GOTO 2. >to E</GOTO>\r\n"
    u"1.1.<H>1.1. B</H>\r\n"
    u"1.1.1.<H>1.1.1. C</H>c<BR>\r\n"
    u"1.1.1.1.<H>1.1.1.1. D</H>d<BR><BR><BR><BR><BR><BR><BR><BR><BR>\r\n"
    u"2.<H>2. E</H>\r\n";

class HelpViewerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::vector<fixtures::LookColour> colours = {{"Label back", 0x000010}};
        int32_t value = 0x200000;
        for (const char* name : HelpStyleColourNames) colours.push_back({name, value += 0x010101});
        LoadColours(colours);
        fixtures::WidgetLook look = TestLook();
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 20;
        window.ny = 10;
        auto area = [](const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
            fixtures::LookElement e = Element("Area", name, x, y, "");
            e.width = width;
            e.height = height;
            return e;
        };
        look.Template("Help").elements = {window,
                                          area("listbox", 5, 5, 80, 60),
                                          area("current help", 100, 10, 120, 40),
                                          area("listbox image", 105, 14, 100, 30),
                                          Element("Button", "back", 5, 80, "qbtn"),
                                          Element("Button", "forward", 40, 80, "qbtn"),
                                          Element("Button", "done", 80, 80, "qbtn")};
        fixtures::LookElement strings = Element("Text", "strings", 2, 2, "");
        strings.colour = "Label text";
        strings.width = 80;
        strings.height = 60;
        look.Template("Help listbox").elements = {Element("FrameFlow", "window", 0, 0, "qwin"), strings,
                                                  Element("Scrollbar", "scroll", 0, 0, "vbar")};
        look.PutInto(pack_);
        LoadLook(1);
    }
    void TearDown() override {
        if (help) help->Destroy();
        DialogTest::TearDown();
    }
    // The viewer over the book (none: no book in the pack), shown as the game screen shows it.
    void Open(const char16_t* book) {
        if (book) pack_.Put(std::string(HelpBookFile), fixtures::WideFileBytes(book));
        help = shell::TDXControl::Create<THelpForm>(shell::WidgetState.desktop, 0, 0, 500, 500, "HelpForm");
        help->Show();
    }
    std::vector<std::string> Tree() const {
        std::vector<std::string> out;
        for (const std::u16string& item : help->tree->items) out.push_back(platform::Utf16ToUtf8(item));
        return out;
    }
    std::string Selected() const {
        const int32_t s = help->tree->selection;
        if (s < 0 || s >= static_cast<int32_t>(help->tree->items.size())) return "";
        return platform::Utf16ToUtf8(help->tree->items[static_cast<size_t>(s)]);
    }

    THelpForm* help = nullptr;
};

TEST_P(HelpViewerTest, AnAbsentBookGivesAnEmptyTreeAndPage) {
    Open(nullptr);
    EXPECT_TRUE(help->tree->items.empty());
    EXPECT_EQ(help->currentPage, u"");
    EXPECT_TRUE(help->box->links.empty());
    EXPECT_FALSE(help->backButton->visible);
    EXPECT_FALSE(help->forwardButton->visible);
}

TEST_P(HelpViewerTest, ADoubleClickTogglesASectionAndKeepsItsItemSelected) {
    Open(FixtureBook);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{2.} #0 E"}));
    EXPECT_EQ(help->currentPage, u"1.") << "the first page shows at once";
    help->tree->selection = 1;
    help->ToggleSelected();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{2.} #0 E"})) << "a leaf does not open";
    EXPECT_EQ(help->currentPage, u"2.");
    help->tree->selection = 0;
    help->ToggleSelected();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{1.1.} #20 B", "{2.} #0 E"}));
    EXPECT_EQ(Selected(), "{1.} #0 A");
    EXPECT_EQ(help->currentPage, u"1.");
    help->tree->selection = 1;
    help->ToggleSelected();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{1.1.} #20 B", "{1.1.1.} #40 C", "{2.} #0 E"}));
    EXPECT_EQ(Selected(), "{1.1.} #20 B");
    help->tree->selection = 0;
    help->ToggleSelected();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{2.} #0 E"}));
    EXPECT_EQ(Selected(), "{1.} #0 A");
}

TEST_P(HelpViewerTest, ADepthFourTargetOpensItsDepthThreeAncestorScrolledToItsHeading) {
    Open(FixtureBook);
    help->GoToSection(u"1.1.1.1. >");
    EXPECT_EQ(Tree(), (std::vector<std::string>{"{1.} #0 A", "{1.1.} #20 B", "{1.1.1.} #40 C", "{1.1.1.1.} #60 D",
                                                "{2.} #0 E"}));
    EXPECT_EQ(Selected(), "{1.1.1.1.} #60 D");
    EXPECT_EQ(help->currentPage, u"1.1.1.1.");
    ASSERT_NE(help->box->image->verticalBar, nullptr);
    EXPECT_EQ(help->box->image->verticalBar->position, 44);
    EXPECT_EQ(help->box->image->verticalPosition, 44);
    // A section whose first number does not exist changes nothing.
    help->GoToSection(u"9.");
    EXPECT_EQ(help->currentPage, u"1.1.1.1.");
    // Back and forward walk the pages shown.
    EXPECT_TRUE(help->backButton->visible);
    help->Command(HelpBackCommand);
    EXPECT_EQ(help->currentPage, u"1.");
    EXPECT_FALSE(help->backButton->visible);
    EXPECT_TRUE(help->forwardButton->visible);
    help->Command(HelpForwardCommand);
    EXPECT_EQ(help->currentPage, u"1.1.1.1.");
    EXPECT_FALSE(help->forwardButton->visible);
}

TEST_P(HelpViewerTest, APressOnALinkOpensItsPage) {
    Open(FixtureBook);
    // Page 1.: "1. A" and the empty line below it, "x", then the link on the line at 4 + 3 x 8 = 28, and the list
    // of the children: 44 high in a box 40 high, scrolled to its own heading at 4 (as far as the bar goes). A press
    // is in page pixels with the scroll added.
    ASSERT_FALSE(help->box->links.empty());
    const int32_t scrolled = help->box->image->verticalPosition;
    EXPECT_EQ(scrolled, 4);
    const TOdkaz link = help->box->links.front();
    EXPECT_EQ(link.target, u"2. ");
    EXPECT_EQ(link.y, 28);
    shell::TDXEvent press;
    press.kind = shell::EventLeftDown;
    press.isMouse = 1;
    press.inside = 1;
    press.x = link.x + 1;
    press.y = link.y - scrolled - 1;
    help->box->HandleEvent(press);
    EXPECT_EQ(help->currentPage, u"1.") << "just above the link";
    press.y = link.y - scrolled;
    help->box->HandleEvent(press);
    EXPECT_EQ(help->currentPage, u"2.");
    EXPECT_EQ(Selected(), "{2.} #0 E");
}

TEST_P(HelpViewerTest, ThePageBoxKeysScrollAndEscCloses) {
    Open(FixtureBook);
    help->GoToSection(u"1.1.1.1. >");
    shell::TDXImageScrollBar* bar = help->box->image->verticalBar;
    ASSERT_NE(bar, nullptr);
    struct Case {
        int32_t key;
        int32_t request;
    };
    const Case cases[] = {{platform::VkPrior, shell::ScrollRequestPageBack},
                          {platform::VkNext, shell::ScrollRequestPageForward},
                          {platform::VkUp, shell::ScrollRequestStepBack},
                          {platform::VkDown, shell::ScrollRequestStepForward}};
    shell::TDXControl::SetFocus(help->box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bar->pendingRequest = shell::ScrollRequestNone;
        shell::TDXEvent key;
        key.kind = shell::EventKeyDown;
        key.key = c.key;
        EXPECT_TRUE(help->box->HandleEvent(key));
        EXPECT_EQ(bar->pendingRequest, c.request);
    }
    EXPECT_EQ(bar->step, 6) << "a line of the styles' fonts";
    shell::TDXEvent escape;
    escape.kind = shell::EventKeyDown;
    escape.key = platform::VkEscape;
    help->box->HandleEvent(escape);
    EXPECT_FALSE(help->visible) << "done";
}

// The default book of the build's game pack: every section is in the tree once every title is open, the titles are
// all different (they name the sections in the tree's index), every link opens the section it names, and every
// picture it names is in the pack.
class HelpDefaultBook : public DialogTest {};

TEST_P(HelpDefaultBook, EverySectionIsReachableAndEveryLinkAndPictureIsThere) {
    UseDefaultLooks();
    core::TUnicodeStringList list;
    list.LoadFromFile(HelpBookFile);
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
    HelpBook book;
    book.Load(lines);
    std::set<std::u16string> keys, titles;
    std::vector<std::u16string> targets, pictures;
    for (const std::u16string& line : lines) {
        const std::u16string key = line.substr(0, line.find(u'<'));
        keys.insert(key);
        EXPECT_FALSE(book.Title(key).empty()) << platform::Utf16ToUtf8(key);
        EXPECT_TRUE(titles.insert(book.Title(key)).second) << platform::Utf16ToUtf8(book.Title(key));
        book.SetExpanded(book.Title(key), true);
        for (size_t at = line.find(u"<GOTO "); at != std::u16string::npos; at = line.find(u"<GOTO ", at + 1))
            targets.push_back(line.substr(at + 6, line.find(u'>', at) - at - 6));
        for (const char16_t* tag : {u"<IMAGE: ", u"<ICON: ", u"<CURSOR: "}) {
            const std::u16string_view t = tag;
            for (size_t at = line.find(t); at != std::u16string::npos; at = line.find(t, at + 1))
                pictures.push_back(line.substr(at + t.size() + 1, line.find(u'>', at) - at - t.size() - 1));
        }
    }
    EXPECT_GE(keys.size(), 2U);
    EXPECT_EQ(book.BuildTree().size(), keys.size()) << "a section past a gap or without its parent";
    bool deep = false;
    for (const std::u16string& key : keys) deep = deep || HelpKeyDepth(key) >= 4;
    EXPECT_TRUE(deep) << "a section of depth 4 shows on the page of its ancestor";
    EXPECT_FALSE(targets.empty());
    for (const std::u16string& target : targets) {
        SCOPED_TRACE(platform::Utf16ToUtf8(target));
        const std::optional<std::u16string> opened = book.Resolve(target);
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE(target.starts_with(*opened + u" ")) << "it opens the very section it names";
    }
    EXPECT_EQ(pictures.size(), 3U) << "an image, an icon and a cursor";
    pictures.push_back(u"NoImg");
    for (const std::u16string& name : pictures) {
        const std::string file =
            engine::ResolveImagePath(std::string(HelpImageFolder) + platform::Utf16ToUtf8(name) + ".tga");
        EXPECT_TRUE(core::GamePakHasEntry(file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, HelpViewerTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, HelpDefaultBook, ::testing::Values(true));

}  // namespace
}  // namespace ingame
