// The help viewer: the game's help book in a collapsible tree of numbered sections beside the page of the selected
// section, with back, forward and done buttons and links inside the pages. The book is one UTF-16 text of the game
// pack, a section per line: its key ("1.", "1.2.", "1.2.3.") before the first "<", its mark-up (help_layout.h) from
// there on. The game screen runs the viewer modally in the menu screen mode; meanwhile the viewer keeps calling the
// game screen's tick, so a multiplayer game goes on.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ingame/dialogs/help_layout.h"
#include "shell/dx_control.h"

namespace engine {
class TDXFont;
class TSurf;
}  // namespace engine
namespace shell {
class TDXImage2;
class TDXImageButton;
class TDXImageFrame;
class TDXImageListBox;
}  // namespace shell

namespace ingame {

// The buttons' captions and commands.
inline constexpr int32_t HelpBackCommand = 704;
inline constexpr int32_t HelpForwardCommand = 705;
inline constexpr int32_t HelpDoneCommand = 706;
// The book in the game pack, in the language's copy LocalizeGamePakName picks.
inline constexpr std::string_view HelpBookFile = "Interface\\Help\\Help.wri";
// The colour names of the six styles, in style order.
inline constexpr const char* HelpStyleColourNames[HelpStyleCount] = {"Help normal text", "Help nadpis text",
                                                                     "Help target text", "Help bold text",
                                                                     "Help italic text", "Help caption text"};

// The number of "." of a key: 1 for a chapter.
int32_t HelpKeyDepth(std::u16string_view key);

// The sections of the book and what the tree shows of them.
class HelpBook {
public:
    struct TreeRow {
        std::u16string item;  // "{" + key + "} #" + (depth x 20 - 20) + " " + title
        std::u16string key;
    };

    // Each line split at its first "<"; a line without one is a key with an empty mark-up; a key given twice keeps
    // its first line. Then every key whose key + "1." is not a section is a leaf.
    void Load(const std::vector<std::u16string>& lines);
    bool IsSection(std::u16string_view key) const;
    bool IsLeaf(std::u16string_view key) const;
    // Empty for a key that is not a section.
    const std::u16string& Markup(std::u16string_view key) const;
    // The text between the first "<H>" and the first "</H>" without everything up to and including its first ". ".
    const std::u16string& Title(std::u16string_view key) const;
    // Titles that repeat share one flag.
    bool Expanded(std::u16string_view title) const;
    void SetExpanded(std::u16string_view title, bool expanded);
    // The chapters 1., 2., ... while they exist, each followed by its children when its title is expanded.
    std::vector<TreeRow> BuildTree() const;
    // A page below depth 3: the section's mark-up and links to its children; from depth 3 on: the depth-3
    // ancestor's mark-up and those of all its children.
    std::u16string PageMarkup(std::u16string_view key) const;
    // The deepest section among the target's prefixes up to each "." (stopping at the first that is not a
    // section), each one above it marked expanded, and it too unless it is the whole target; none for "0." and for
    // a target whose first prefix is not a section.
    std::optional<std::u16string> Resolve(std::u16string_view target);

private:
    struct Section {
        std::u16string markup;
        std::u16string title;
        bool leaf = false;
    };
    const Section* Find(std::u16string_view key) const;

    std::map<std::u16string, Section, std::less<>> sections_;
    std::map<std::u16string, bool, std::less<>> expanded_;  // by title
};

// The pages shown, with the position of the one in view.
struct HelpHistory {
    // Empties the list, hides both buttons, recording on.
    void Clear();
    // While recording, unless the key is the last entry: forward hides, back shows when there was an entry, the key
    // is appended and becomes the position.
    void Record(std::u16string_view key);
    // The entry one before or after the position, which becomes the position; none at the ends.
    std::optional<std::u16string> Back();
    std::optional<std::u16string> Forward();

    std::vector<std::u16string> entries;
    int32_t position = -1;
    bool recording = true;
    bool backShown = false;
    bool forwardShown = false;
};

class THelpForm;

// The page box: the laid-out page on its own surface, shown by the picture with both scroll bars; a press on a link
// goes to its section.
class THelpBox : public shell::TDXControl {
public:
    void Init() override;
    void Done() override;
    bool HandleEvent(shell::TDXEvent& event) override;
    // The picture fills the box.
    void Realign() override;

    THelpForm* form = nullptr;
    std::vector<TOdkaz> links;
    shell::TDXImage2* image = nullptr;
    std::unique_ptr<engine::TSurf> surface;  // "PlochaImSurf", the whole page

protected:
    ~THelpBox() override;
};

class THelpForm : public shell::TDXForm {
public:
    // The whole screen in colour 0, then the controls.
    void Draw() override;
    // The game screen's tick, so the game goes on while the form is open.
    void Tick() override;
    // The menu screen mode, the controls, the book (read once; an absent book is an empty one), the tree.
    void FormCreate() override;
    void FormShow() override;
    // 704 back, 705 forward, 706 done.
    void Command(int32_t id) override;
    void Done() override;

    // Opens the tree down to the section the target names (HelpBook::Resolve) and shows its page.
    void GoToSection(std::u16string_view target);
    // Shows the page of the selected tree item, unless it is the page in view.
    void ShowSelectedPage();
    // Flips the selected section's expanded flag (not for a leaf), rebuilds the tree and selects the same item.
    void ToggleSelected();

    HelpBook book;
    std::vector<HelpBook::TreeRow> treeRows;
    HelpHistory history;
    std::u16string currentPage;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageListBox* tree = nullptr;
    shell::TDXImageButton* doneButton = nullptr;
    shell::TDXImageButton* backButton = nullptr;
    shell::TDXImageButton* forwardButton = nullptr;
    THelpBox* box = nullptr;
    std::array<engine::TDXFont*, HelpStyleCount> fonts{};
    std::array<int32_t, HelpStyleCount> colours{};
    int32_t lineHeight = 0;
    int32_t pageWidth = 100;
    int32_t pageHeight = 100;
    int32_t lastLayout = -1;
    // Where a page starts: L0, the first line's y and the right limit.
    int32_t pageLeft = 0;
    int32_t pageTop = 0;
    int32_t pageRight = 0;

protected:
    ~THelpForm() override = default;

private:
    class Metrics;
    class Pictures;
    void Layout();
    void RebuildTree();
    void ShowPage(const std::u16string& key);
    void SizePage(int32_t width, int32_t height);
    void DrawPage(const HelpPage& page);
    void ShowHistoryButtons();

    // The pictures the pages asked for, from the interface's surface cache, given back at Done.
    std::map<std::pair<std::string, int32_t>, engine::TSurf*> pictures_;
};

}  // namespace ingame
