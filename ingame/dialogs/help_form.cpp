/*
 * Shows a help book of numbered sections as a folding tree beside a scrolling page. FormCreate
 * reads the text into HelpBook, whose BuildTree gives the rows of the list box; choosing a row
 * leads through ShowSelectedPage to ShowPage, which lays the page out, draws it on the box's
 * surface and hands the box its links. A click on a link returns through GoToSection, which
 * unfolds the tree and selects the target. The rows in treeRows and the items of the list box must
 * stay in the same order, since the selection indexes both. HelpHistory records the pages shown,
 * except while Back or Forward is moving through them.
 */
#include "ingame/dialogs/help_form.h"

#include <algorithm>

#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/unicode_string_list.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "engine/surf_cache.h"
#include "engine/tga_pixels.h"
#include "ingame/screen/game_screen.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/dx_image2.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"

namespace ingame {

using shell::TDXControl;

namespace {

// Markup and Title return a reference to this for an unknown key, so it has to outlive the calls.
const std::u16string HelpNoText;

std::u16string HelpDecimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// Every key ends with a dot: child 3 of "2.1." is "2.1.3.", and an empty key gives the top
// sections "1.", "2." and so on.
std::u16string HelpChildKey(std::u16string_view key, int32_t n) {
    return std::u16string(key) + HelpDecimal(n) + u".";
}

// The tags are sought in an upper case copy so that <h> works too, but the title is cut from the
// original to keep its letters; the offsets must therefore mean the same place in both. The text
// up to the first ". " is dropped as the number: "<H>2.1. Units</H>" gives "Units". Without a
// closing tag the title runs to the end, without an opening one it is empty.
std::u16string HelpTitleOf(std::u16string_view markup) {
    const std::u16string upper = core::WideUpperCase(markup);
    const size_t open = upper.find(u"<H>");
    if (open == std::u16string::npos) return {};
    const size_t start = open + 3;
    const size_t close = upper.find(u"</H>", start);
    std::u16string title(markup.substr(start, close == std::u16string::npos ? std::u16string::npos : close - start));
    const size_t number = title.find(u". ");
    if (number != std::u16string::npos) title.erase(0, number + 2);
    return title;
}

shell::OElement HelpElement(std::string_view templateName, std::string_view name) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, name, element);
    return element;
}

}  // namespace

// The depth is the number of dots: 1 for "2.", 3 for "2.1.3.", 0 for an empty key.
int32_t HelpKeyDepth(std::u16string_view key) {
    return static_cast<int32_t>(std::count(key.begin(), key.end(), u'.'));
}

// --- HelpBook ---

void HelpBook::Load(const std::vector<std::u16string>& lines) {
    sections_.clear();
    expanded_.clear();
    for (const std::u16string& line : lines) {
        const size_t open = line.find(u'<');
        std::u16string key = line.substr(0, open);
        // The key is everything before the first "<", or the whole line if there is none. A line
        // that begins with a tag has no key and is passed over, and of two lines with one key the
        // first counts.
        if (key.empty() || sections_.count(key) != 0) continue;
        Section section;
        if (open != std::u16string::npos) section.markup = line.substr(open);
        section.title = HelpTitleOf(section.markup);
        // The fold state is kept by title, not by key, so sections with the same title fold and
        // unfold together. All start folded.
        expanded_.emplace(section.title, false);
        sections_.emplace(std::move(key), std::move(section));
    }
    // This needs a pass of its own, since a child may come later in the file than its parent.
    // Looking for child 1 is enough because children are counted from 1 without gaps; BuildTree
    // and PageMarkup stop at the first missing number.
    for (auto& [key, section] : sections_) section.leaf = !IsSection(key + u"1.");
}

const HelpBook::Section* HelpBook::Find(std::u16string_view key) const {
    const auto found = sections_.find(key);
    return found == sections_.end() ? nullptr : &found->second;
}

bool HelpBook::IsSection(std::u16string_view key) const {
    return Find(key) != nullptr;
}

bool HelpBook::IsLeaf(std::u16string_view key) const {
    const Section* section = Find(key);
    // An unknown key counts as a leaf, so ToggleSelected does not try to unfold it.
    return !section || section->leaf;
}

const std::u16string& HelpBook::Markup(std::u16string_view key) const {
    const Section* section = Find(key);
    return section ? section->markup : HelpNoText;
}

const std::u16string& HelpBook::Title(std::u16string_view key) const {
    const Section* section = Find(key);
    return section ? section->title : HelpNoText;
}

bool HelpBook::Expanded(std::u16string_view title) const {
    const auto found = expanded_.find(title);
    return found != expanded_.end() && found->second;
}

void HelpBook::SetExpanded(std::u16string_view title, bool expanded) {
    const auto found = expanded_.find(title);
    // Titles that Load did not enter are ignored rather than added.
    if (found != expanded_.end()) found->second = expanded;
}

std::vector<HelpBook::TreeRow> HelpBook::BuildTree() const {
    std::vector<TreeRow> rows;
    struct Level {
        std::u16string prefix;
        int32_t next = 1;
    };
    // Depth first without recursion: a stack of the prefixes being listed.
    std::vector<Level> stack{{u"", 1}};
    while (!stack.empty()) {
        Level& level = stack.back();
        const std::u16string key = HelpChildKey(level.prefix, level.next);
        // The first missing number ends the level, and the listing goes on with the next sibling
        // one level up.
        if (!IsSection(key)) {
            stack.pop_back();
            continue;
        }
        // The counter moves on before the child level is pushed: the push may move the stack's
        // storage, after which `level` must not be used.
        ++level.next;
        const std::u16string& title = Title(key);
        // The number after "#" grows by 20 a level: "1." gets 0, "1.2." gets 20 and "1.2.3." gets
        // 40. The key in braces makes each item's text distinct, which ToggleSelected uses to find
        // its row again.
        rows.push_back({u"{" + key + u"} #" + HelpDecimal(HelpKeyDepth(key) * 20 - 20) + u" " + title, key});
        if (Expanded(title)) stack.push_back({key, 1});
    }
    return rows;
}

std::u16string HelpBook::PageMarkup(std::u16string_view key) const {
    std::u16string page;
    // Sections of the first two levels show their own text and a list of links to their direct
    // children.
    if (HelpKeyDepth(key) < 3) {
        page = Markup(key) + u"<BR>";
        for (int32_t i = 1;; ++i) {
            const std::u16string child = HelpChildKey(key, i);
            if (!IsSection(child)) break;
            page += u"<GOTO " + child + u" >" + child + u" " + Title(child) + u"</GOTO><BR>";
        }
        return page;
    }
    size_t cut = 0;
    // Finds the end of the third part of the key: for "1.2.3.4." the cut goes 2, 4, 6 and leaves
    // "1.2.3.". The search cannot fail, as the key has at least three dots here. So a deeper
    // section shares the page of its third level ancestor, where the texts of that ancestor's
    // direct children follow in full.
    for (int32_t dots = 0; dots < 3; ++dots) cut = key.find(u'.', cut) + 1;
    const std::u16string_view ancestor = key.substr(0, cut);
    page = Markup(ancestor);
    for (int32_t i = 1;; ++i) {
        const std::u16string child = HelpChildKey(ancestor, i);
        if (!IsSection(child)) break;
        page += u"<BR><BR>" + Markup(child);
    }
    return page;
}

// Walks the target one part at a time, for "1.2.3." through "1.", "1.2." and "1.2.3.", and returns
// the longest run of parts the book knows. Each known part short of the whole target is unfolded
// on the way, so the caller has to rebuild the tree afterwards. "0." and a target whose first part
// is unknown give nothing.
std::optional<std::u16string> HelpBook::Resolve(std::u16string_view target) {
    if (target == u"0.") return std::nullopt;
    std::optional<std::u16string> known;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != u'.') continue;
        const std::u16string_view prefix = target.substr(0, i + 1);
        if (!IsSection(prefix)) break;
        known = std::u16string(prefix);
        if (prefix != target) SetExpanded(Title(prefix), true);
    }
    return known;
}

// --- HelpHistory ---

void HelpHistory::Clear() {
    entries.clear();
    // -1 stands for no entry; with the list empty it makes both Back and Forward return nothing.
    position = -1;
    recording = true;
    backShown = false;
    forwardShown = false;
}

void HelpHistory::Record(std::u16string_view key) {
    if (!recording) return;
    // Showing the last entry once more adds nothing. Any other key goes to the end of the list and
    // becomes the position, so there is nothing to go forward to.
    if (!entries.empty() && entries.back() == key) return;
    forwardShown = false;
    if (!entries.empty()) backShown = true;
    entries.emplace_back(key);
    position = static_cast<int32_t>(entries.size()) - 1;
}

std::optional<std::u16string> HelpHistory::Back() {
    // With three entries and position 2, the first step back gives entry 1 and leaves both buttons
    // shown; the second gives entry 0 and hides the back button.
    if (position <= 0 || position >= static_cast<int32_t>(entries.size())) return std::nullopt;
    --position;
    if (position == 0) backShown = false;
    forwardShown = true;
    return entries[static_cast<size_t>(position)];
}

std::optional<std::u16string> HelpHistory::Forward() {
    if (position + 1 >= static_cast<int32_t>(entries.size())) return std::nullopt;
    ++position;
    if (position + 1 == static_cast<int32_t>(entries.size())) forwardShown = false;
    backShown = true;
    return entries[static_cast<size_t>(position)];
}

// --- THelpBox ---

THelpBox::~THelpBox() = default;

void THelpBox::Init() {
    TDXControl::Init();
    image = Create<shell::TDXImage2>(this, 0, 0, width, height, "Plocha Img");
    image->EnableScrollBars(true, true);
    // The picture shows the page once the page has a size (SizePage).
    surface = std::make_unique<engine::TSurf>("PlochaImSurf", this);
}

void THelpBox::Done() {
    // The picture goes back to the shared blank one before its surface goes.
    if (image) image->picture = engine::BlankSurf;
    surface.reset();
}

void THelpBox::Realign() {
    // The picture does not exist before Init, so a realign that comes earlier passes it by.
    if (image) {
        image->SetBounds(0, 0, width, height);
        image->Realign();
    }
    TDXControl::Realign();
}

bool THelpBox::HandleEvent(shell::TDXEvent& event) {
    switch (event.kind) {
        case shell::EventLeftDown: {
            // The box takes the focus on a press because its key handling below turns down keys
            // while another control has it.
            SetFocus(this);
            // The links are in page pixels: the press moves with both scroll bars.
            const int32_t x = event.x + (image ? image->horizontalPosition : 0);
            const int32_t y = event.y + (image ? image->verticalPosition : 0);
            for (const TOdkaz& link : links) {
                // The right and bottom edges are outside: a link at x 10 with width 50 takes 10 to
                // 59.
                if (x >= link.x && x < link.x + link.width && y >= link.y && y < link.y + link.height) {
                    // The target is copied, since GoToSection may show another page and so replace
                    // `links` while this loop still refers to one of them. For the same reason the
                    // loop must end right after the call.
                    const std::u16string target = link.target;
                    if (form) form->GoToSection(target);
                    break;
                }
            }
            return true;
        }
        case shell::EventKeyDown: {
            if (shell::WidgetState.focus != this) return false;
            shell::TDXImageScrollBar* bar = image ? image->verticalBar : nullptr;
            switch (event.key) {
                case platform::VkEscape:
                    if (form) form->Command(HelpDoneCommand);
                    return true;
                case platform::VkPrior:
                    // The key leaves its request with the scroll bar instead of moving the page
                    // itself. The key counts as handled even when there is no bar.
                    if (bar) bar->pendingRequest = shell::ScrollRequestPageBack;
                    return true;
                case platform::VkNext:
                    if (bar) bar->pendingRequest = shell::ScrollRequestPageForward;
                    return true;
                case platform::VkUp:
                    if (bar) bar->pendingRequest = shell::ScrollRequestStepBack;
                    return true;
                case platform::VkDown:
                    if (bar) bar->pendingRequest = shell::ScrollRequestStepForward;
                    return true;
                default: return false;
            }
        }
        default: return TDXControl::HandleEvent(event);
    }
}

// --- THelpForm ---

class THelpForm::Metrics : public HelpTextMetrics {
public:
    // Holds a reference to the form and reads its fonts at each call, so FormShow must have
    // fetched them before a page is measured. A missing font measures as 0.
    explicit Metrics(const THelpForm& form) : form_(form) {}
    int32_t TextWidth(int32_t style, std::u16string_view text) const override {
        const engine::TDXFont* font = Font(style);
        return font ? font->TextWidth(text) : 0;
    }
    int32_t FontHeight(int32_t style) const override {
        const engine::TDXFont* font = Font(style);
        return font ? font->lineHeight : 0;
    }
    int32_t OwnTextWidth(std::u16string_view text) const override {
        const engine::TDXFont* font = form_.canvas ? form_.canvas->font : nullptr;
        return font ? font->TextWidth(text) : 0;
    }

private:
    const engine::TDXFont* Font(int32_t style) const {
        // Styles count from 1 while the font array counts from 0.
        if (style < 1 || style > HelpStyleCount) return nullptr;
        return form_.fonts[static_cast<size_t>(style - 1)];
    }
    const THelpForm& form_;
};

// Gives the layout the sizes of pictures and keeps what it acquires in the form's pictures_, by
// file and colour key. Each pair is acquired once; DrawPage looks the surface up there, and the
// form's Done gives it back to the cache.
class THelpForm::Pictures : public HelpPictures {
public:
    explicit Pictures(THelpForm& form) : form_(form) {}
    std::optional<HelpPictureSize> Find(const std::string& file, int32_t colourKey) override {
        const auto key = std::make_pair(file, colourKey);
        auto found = form_.pictures_.find(key);
        if (found == form_.pictures_.end()) {
            // A picture the game pack lacks is turned down before the cache is asked, and nothing
            // is stored for it.
            if (!core::GamePakHasEntry(engine::ResolveImagePath(file))) return std::nullopt;
            engine::TSurf* picture = shell::InterfaceSurfCache().Acquire(file, colourKey);
            found = form_.pictures_.emplace(key, picture).first;
        }
        engine::TSurf* picture = found->second;
        if (!picture || !picture->Activate()) return std::nullopt;
        return HelpPictureSize{picture->width, picture->height};
    }

private:
    THelpForm& form_;
};

void THelpForm::Draw() {
    // Drawing is relative to the form, so the negated screen position leads back to the screen's
    // corner: a form at 100, 50 fills from -100, -50, and the whole screen is covered.
    canvas->FillRect(-ScreenLeft(), -ScreenTop(), 0, engine::DisplayState.screenWidth,
                     engine::DisplayState.screenHeight);
}

void THelpForm::Tick() {
    if (visible) RunGameScreenTick();
}

void THelpForm::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Help:|wind");
    tree = TDXControl::Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Help listbox:|tree");
    tree->onChoose = [this](shell::TDXImageListBox*) { ShowSelectedPage(); };
    tree->onDoubleClick = [this](shell::TDXImageListBox*) { ToggleSelected(); };
    tree->onEscape = [this](shell::TDXImageListBox*) { Command(HelpDoneCommand); };
    auto button = [this](int32_t text, const char* key) {
        auto* made = TDXControl::Create<shell::TDXImageButton>(
            this, 0, 0, 0, 0, "Help:|" + platform::Utf16ToUtf8(core::GetText(text)) + key);
        // The number of the caption text is also the command id that Command switches on.
        made->SetCommandId(text);
        return made;
    };
    doneButton = button(HelpDoneCommand, "$1");
    doneButton->escapeFlag = true;
    backButton = button(HelpBackCommand, "$2");
    forwardButton = button(HelpForwardCommand, "$3");
    box = TDXControl::Create<THelpBox>(this, 0, 0, 0, 0, "Plocha");
    box->form = this;

    std::vector<std::u16string> lines;
    const std::string file = core::LocalizeGamePakName(HelpBookFile);
    // Without the file the book stays empty: the tree has no rows, and ShowSelectedPage returns
    // before any page is laid out.
    if (core::GamePakHasEntry(file)) {
        core::TUnicodeStringList list;
        list.LoadFromFile(file);
        for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
    }
    book.Load(lines);
    RebuildTree();
    // A start size for the first FormShow, which sizes the surface before any page has been
    // measured.
    pageWidth = pageHeight = 100;
    // -1 stands for no layout yet, so that the first show lays the form out.
    lastLayout = -1;
}

void THelpForm::Done() {
    // One release for each acquire made in Pictures::Find. Clearing the map afterwards keeps a
    // second Done from releasing them again.
    for (auto& [key, picture] : pictures_) shell::InterfaceSurfCache().Release(picture);
    pictures_.clear();
    shell::TDXForm::Done();
}

void THelpForm::Layout() {
    constexpr std::string_view Template = "Help";
    frame->templateName = std::string(Template);
    frame->SetElement(HelpElement(Template, "window"), true);
    const shell::OElement page = HelpElement(Template, "current help");
    box->SetBounds(page.x, page.y, page.width, page.height);
    box->Realign();
    tree->templateName = "Help listbox";
    tree->SetElement(HelpElement("Help listbox", "window"));
    const shell::OElement place = HelpElement(Template, "listbox");
    // The list box takes its size from its own template and its place from the form's, so
    // SetElement has to come first.
    tree->SetBounds(place.x, place.y, tree->width, tree->height);
    for (auto [button, name] :
         {std::pair{doneButton, "done"}, std::pair{backButton, "back"}, std::pair{forwardButton, "forward"}}) {
        button->templateName = std::string(Template);
        button->SetElement(HelpElement(Template, name), true);
    }
    const shell::OElement image = HelpElement(Template, "listbox image");
    // The page margins are the distance between two template elements: an image at x 230 beside a
    // page at x 220 gives a left margin of 10.
    pageLeft = std::abs(image.x - page.x);
    pageTop = std::abs(image.y - page.y);
    pageRight = image.width;
    // A look without the template keeps the form's own size rather than one no form can be shown with.
    SetBounds(left, top, frame->width > 0 ? frame->width : width, frame->height > 0 ? frame->height : height);
    CenterOnScreen();
    lastLayout = engine::InterfaceIndex;
}

void THelpForm::FormShow() {
    // 1
    SizePage(pageWidth, pageHeight);
    // 2
    if (engine::InterfaceIndex != lastLayout) Layout();
    // 3
    lineHeight = 0;
    // Fonts and colours are fetched anew at each show. The tallest font sets the scroll step:
    // heights 14, 18 and 16 give 18, and without any font the step is 1.
    for (size_t i = 0; i < fonts.size(); ++i) {
        int32_t colour = 0;
        fonts[i] = engine::GetColorFont(HelpStyleColourNames[i], colour);
        colours[i] = colour;
        if (fonts[i]) lineHeight = std::max(lineHeight, fonts[i]->lineHeight);
    }
    if (box->image->verticalBar) box->image->verticalBar->step = std::max(lineHeight, 1);
    // 4
    currentPage.clear();
    // The history must be empty before ShowSelectedPage, so that the page shown now becomes its
    // first entry. With currentPage cleared as well, the selected page is drawn again even if it
    // was the last one shown.
    history.Clear();
    ShowHistoryButtons();
    ShowSelectedPage();
}

void THelpForm::SizePage(int32_t width, int32_t height) {
    pageWidth = std::max(width, 1);
    pageHeight = std::max(height, 1);
    // A page smaller than the box is shown on a surface as large as the box (less the room of a scroll bar the other
    // direction needs), in the page's black: the picture would fill the rest with its key colour. The page itself
    // keeps its size.
    constexpr int32_t BarRoom = 16;
    // With a box of 400 by 300, a page of 380 by 900 needs the vertical bar, so the surface is 384
    // wide (400 less 16) and 900 high. A page of 100 by 100 gets the full 400 by 300.
    const int32_t surfaceWidth = std::max(pageWidth, box->width - (pageHeight > box->height ? BarRoom : 0));
    const int32_t surfaceHeight = std::max(pageHeight, box->height - (pageWidth > box->width ? BarRoom : 0));
    engine::TSurf* surface = box->surface.get();
    surface->InitBlank(surfaceWidth, surfaceHeight, true);
    surface->FillRect(0, 0, surfaceWidth, surfaceHeight, engine::RgbColor(0));
    box->image->picture = surface;
    box->image->loaded = true;
    box->image->Realign();
    box->image->Invalidate();
}

void THelpForm::RebuildTree() {
    // The selection is an index and does not follow its section when rows appear or vanish. A
    // caller that wants to keep or move it must set it again after this call, as ToggleSelected
    // and GoToSection do.
    treeRows = book.BuildTree();
    tree->Clear();
    for (const HelpBook::TreeRow& row : treeRows) tree->items.push_back(row.item);
    tree->UpdateSelection();
    tree->Realign();
}

void THelpForm::ShowSelectedPage() {
    if (tree->selection < 0 || tree->selection >= static_cast<int32_t>(treeRows.size())) return;
    const std::u16string key = treeRows[static_cast<size_t>(tree->selection)].key;
    // A page already on show is not laid out again, so a choice followed by a double click on the
    // same row draws it once.
    if (key == currentPage || !book.IsSection(key)) return;
    ShowPage(key);
}

void THelpForm::ShowPage(const std::u16string& key) {
    const std::u16string markup = book.PageMarkup(key);
    Metrics metrics(*this);
    Pictures pictures(*this);
    HelpPageRequest request;
    request.markup = markup;
    request.left = pageLeft;
    request.top = pageTop;
    request.right = pageRight;
    request.requestedKey = key;
    // The page is laid out twice: this pass finds its size, SizePage then makes a black surface to
    // fit, and the second pass gives the pieces to draw for that size. Drawing before SizePage
    // would be lost, as it blanks the surface.
    const HelpPage measured = LayoutHelpPage(request, metrics, pictures);
    // The bars and the positions go back to the start before the new size is set, so a new page
    // does not open at the old page's offset.
    if (box->image->horizontalBar) box->image->horizontalBar->SetPosition(0);
    if (box->image->verticalBar) box->image->verticalBar->SetPosition(0);
    box->image->horizontalPosition = box->image->verticalPosition = 0;
    SizePage(measured.width, measured.height);
    request.drawing = true;
    request.pageWidth = pageWidth;
    request.pageHeight = pageHeight;
    const HelpPage drawn = LayoutHelpPage(request, metrics, pictures);
    DrawPage(drawn);
    box->links = drawn.links;
    // Only a page taller than the box scrolls; the bar of a shorter one keeps the range of the last that was taller.
    if (drawn.scrollTo && box->image->verticalBar && box->image->verticalBar->visible)
        box->image->verticalBar->SetPosition(*drawn.scrollTo);
    currentPage = key;
    // Does nothing while Command has recording switched off for a step back or forward.
    history.Record(key);
    ShowHistoryButtons();
    Invalidate();
}

void THelpForm::DrawPage(const HelpPage& page) {
    engine::TSurf* surface = box->surface.get();
    for (const HelpPicturePiece& piece : page.pictures) {
        const auto found = pictures_.find({piece.file, piece.colourKey});
        // The layout has put the page's pictures into pictures_ through Pictures::Find; a piece
        // without a surface there is left out.
        if (found == pictures_.end() || !found->second) continue;
        engine::TBltSource source;
        source.width = piece.width;
        source.height = piece.height;
        source.source = found->second;
        surface->BltSurf(piece.x, piece.y, source);
    }
    // Pictures are copied before the lock and text is drawn under it, so text lies over pictures.
    // If the lock fails, the page stays without text.
    if (!surface->Lock()) return;
    // The surface's font is changed for each piece and has to be put back at the end.
    engine::TDXFont* own = surface->font;
    for (const HelpTextPiece& piece : page.texts) {
        // Here a style out of range is drawn in the nearest one, 0 as style 1, whereas Metrics
        // measures it as 0 wide.
        const size_t style = static_cast<size_t>(std::clamp(piece.style, 1, HelpStyleCount) - 1);
        if (!fonts[style]) continue;
        surface->font = fonts[style];
        const engine::RgbColor colour(static_cast<uint32_t>(colours[style]));
        surface->DrawText(piece.x, piece.y, pageWidth, 0, piece.underline ? engine::TextUnderline : 0, piece.text,
                          colour, colour, engine::Pixel16(0));
    }
    surface->font = own;
    surface->Unlock();
}

void THelpForm::ShowHistoryButtons() {
    backButton->SetVisible(history.backShown);
    forwardButton->SetVisible(history.forwardShown);
}

void THelpForm::ToggleSelected() {
    if (tree->selection < 0 || tree->selection >= static_cast<int32_t>(treeRows.size())) return;
    // A copy, because RebuildTree replaces treeRows and the old row is still needed to find its
    // new place.
    const HelpBook::TreeRow selected = treeRows[static_cast<size_t>(tree->selection)];
    if (!book.IsLeaf(selected.key)) {
        const std::u16string& title = book.Title(selected.key);
        book.SetExpanded(title, !book.Expanded(title));
        RebuildTree();
        for (size_t i = 0; i < treeRows.size(); ++i) {
            if (treeRows[i].item == selected.item) {
                tree->selection = static_cast<int32_t>(i);
                break;
            }
        }
        tree->UpdateSelection();
    }
    ShowSelectedPage();
}

void THelpForm::GoToSection(std::u16string_view target) {
    // Resolve unfolds the sections above the target, so the target may have a row only after the
    // tree is rebuilt. An unknown target leaves the tree and the page as they are.
    const std::optional<std::u16string> known = book.Resolve(target);
    if (!known) return;
    const std::u16string title = book.Title(*known);
    RebuildTree();
    for (size_t i = 0; i < treeRows.size(); ++i) {
        if (book.Title(treeRows[i].key) == title) {
            tree->selection = static_cast<int32_t>(i);
            break;
        }
    }
    ShowSelectedPage();
    tree->UpdateSelection();
}

void THelpForm::Command(int32_t id) {
    switch (id) {
        case HelpBackCommand:
        case HelpForwardCommand: {
            const std::optional<std::u16string> entry = id == HelpBackCommand ? history.Back() : history.Forward();
            if (entry) {
                // ShowPage would otherwise record the page as a new visit at the end of the list
                // and lose the position that Back or Forward has just set. Recording must be on
                // again before the next ordinary choice.
                history.recording = false;
                GoToSection(*entry);
                history.recording = true;
            }
            ShowHistoryButtons();
            break;
        }
        case HelpDoneCommand:
            // A modal form ends through its result; one shown without being modal just hides.
            if (modal) {
                modalResult = HelpDoneCommand;
            } else {
                Hide();
            }
            break;
        default: break;
    }
}

}  // namespace ingame
