// tvwidgets: the widget gallery. Opens the window and the display as the game does, on the default interface data
// beside the program, and shows a form of widgets (the plain ones, the skinned ones of the Amer look, or its compound
// ones) to try by hand or by a script of events (TREV_EVENTS; TREV_HEADLESS=1 for the headless window). When the run
// ends it prints the widgets' states, and with --shot the last frame drawn.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_startup.h"
#include "core/mp_containers.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/engine_startup.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_widgets.h"
#include "shell/frame_present.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "tools/art/art_tga.h"
#include "tools/tool_display.h"
#include "tools/tool_usage.h"

namespace {

// Builds one of three forms of widgets, chosen by the first argument, lets the user or a script of
// events work it, and prints what state the widgets were left in. main checks the command line and
// picks the form class; RunGallery then starts the display, sets the per-frame hook, creates and
// shows the form, and stays in the message loop until the run ends. A form fills its widget
// pointers in FormCreate, and PrintStates reads them after the loop. With a shot file given, the
// hook keeps a copy of the frame last drawn, which is written out once the loop is over.
constexpr std::string_view Usage =
    "usage: tvwidgets plain [--shot FILE]\n"
    "       tvwidgets image [--shot FILE]\n"
    "       tvwidgets compound [--shot FILE]\n"
    "  Shows a form of the plain widgets, of the skinned widgets of the Amer look, or of its list box, combo box and\n"
    "  edit, in the game's window and display (TREV_HEADLESS=1: the headless window; TREV_EVENTS: a script of\n"
    "  events, the run ends when it is spent). At the end the widgets' states are printed;\n"
    "  --shot FILE writes the last frame drawn as a 24-bit TGA and prints its CRC-32.\n";
// Exit code for a command line that cannot be used; a run that fails later gives 1 instead.
constexpr int BadCommandLine = 2;

// The display and the gallery form both take this size, so the form covers the whole screen. The
// widgets' places are fixed numbers chosen within it.
constexpr int32_t ScreenWidth = 640;
constexpr int32_t ScreenHeight = 480;
// The text of the button's floating hint.
constexpr int32_t ButtonCommand = 485;

// The form of plain widgets; its counts are what the run prints.
class PlainGallery : public shell::TDXForm {
public:
    // The widgets get the form as their parent and are kept here as plain pointers that this class
    // does not delete.
    void FormCreate() override {
        backgroundColor = 0x182030;
        using shell::TDXControl;
        title = TDXControl::Create<shell::TDXLabel>(this, 20, 12, 400, 16, "Title");
        title->SetCaption(u"Plain widgets");
        list = TDXControl::Create<shell::TDXListBox>(this, 20, 40, 200, 160, "List");
        // Thirty items in a list 160 pixels high: any row height above 5 gives more rows than fit,
        // so the list has something to scroll.
        for (int n = 1; n <= 30; ++n) list->items.Add(platform::Utf8ToUtf16("Item " + std::to_string(n)));
        list->UpdateSelection();
        bar = TDXControl::Create<shell::TDXScrollBar>(this, 240, 40, 200, 16, "Bar");
        bar->horizontal = true;
        bar->maximum = 20;
        edit = TDXControl::Create<shell::TDXEdit>(this, 240, 72, 200, 20, "Edit");
        box = TDXControl::Create<shell::TDXCheckBox>(this, 240, 104, 200, 16, "Box");
        box->caption = u"Tick me";
        button = TDXControl::Create<shell::TDXGenericButton>(this, 240, 136, 120, 24, "Button");
        // Must be the id that Command compares with, or presses would not be counted.
        button->commandId = ButtonCommand;
        button->SetCaption(u"|Press me");
        button->hotKey = u'P';
        panel = TDXControl::Create<shell::TDXColorPanel>(this, 380, 136, 60, 24, "Panel");
        panel->color = 0x3060C0;
    }
    void Command(int32_t id) override {
        if (id == ButtonCommand) ++clicks;
    }
    // The keys the focus control leaves go to the button, so that its hot key works wherever the focus is.
    void KeyDown(int32_t key, int32_t shift) override {
        // The key arrives as two numbers, so an event is built again from them for the button; the
        // fields not set here keep their defaults.
        shell::TDXEvent event;
        event.kind = shell::EventKeyDown;
        event.key = key;
        // The event holds the shift state in 8 bits, so higher bits of the argument are dropped.
        event.shift = static_cast<uint8_t>(shift);
        // The button's answer replaces whatever KeyHandled held, so a key it does not take is
        // reported as not handled.
        shell::KeyHandled = button->HandleEvent(event);
    }

    // Reads through the widget pointers without a null check, so FormCreate must have run.
    void PrintStates() const {
        std::printf("button clicks %d\n", clicks);
        std::printf("list selection %d top %d of %d rows %d high\n", list->selection, list->topLine, list->rowCount,
                    list->rowHeight);
        std::printf("scroll bar position %d\n", bar->position);
        std::printf("edit \"%s\"\n", edit->text.c_str());
        std::printf("check box %s\n", box->checked ? "checked" : "clear");
    }

    shell::TDXLabel* title = nullptr;
    shell::TDXListBox* list = nullptr;
    shell::TDXScrollBar* bar = nullptr;
    shell::TDXEdit* edit = nullptr;
    shell::TDXCheckBox* box = nullptr;
    shell::TDXGenericButton* button = nullptr;
    shell::TDXColorPanel* panel = nullptr;
    int clicks = 0;

protected:
    // Being protected, it keeps outside code from deleting a gallery directly or putting one on
    // the stack.
    ~PlainGallery() override = default;
};

// The form of skinned widgets on the Amer look: a frame with a button, two check boxes, a scroll bar that sets the
// width of a loading progress bar, a coded text line and a picture larger than its control with its scroll bars.
class ImageGallery : public shell::TDXForm {
public:
    void FormCreate() override {
        backgroundColor = 0x182030;
        using shell::TDXControl;
        title = TDXControl::Create<shell::TDXLabel>(this, 20, 12, 400, 16, "Title");
        title->SetCaption(u"Image widgets");
        frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Query:window|gallery");
        frame->left = 330;
        frame->top = 10;
        // The button comes out of its creation with a place relative to the frame, so the frame's
        // corner is added to it. A left of 40, say, becomes 370. The frame must already have its
        // final place at this point.
        button = TDXControl::Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "Query:button|OK$gallery");
        button->left += frame->left;
        button->top += frame->top;
        button->SetCommandId(ButtonCommand);
        ground = TDXControl::Create<shell::TDXImageCheckbox>(this, 0, 0, 0, 0, "Options:ground|Ground animations");
        shadows = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Options:shadows|", u"Shadows", "$s");
        speed = TDXControl::Create<shell::TDXImageScrollBar>(this, 0, 0, 0, 0, "Options:|speed");
        shell::OElement element;
        shell::FindTemplateElement("Options", "speed", element);
        speed->SetElement(element, 200);
        // The progress handler below divides by this same 7; change both together.
        speed->maximum = 7;
        // The gallery's own places, whatever the options form's layout.
        ground->SetBounds(24, 70, ground->width, ground->height);
        // Passing the box's own width and height back moves it and keeps the size it got when
        // created.
        shadows->SetBounds(24, 96, shadows->width, shadows->height);
        speed->SetBounds(24, 130, speed->width, speed->height);
        // Starts with width 0 and keeps it until the speed bar reports a change.
        progress = TDXControl::Create<shell::TDXLoadProgress>(this, 24, 190, 0, 12, "Progress");
        // Set only after progress exists, because the handler writes through that pointer.
        speed->onChange = [this](shell::TDXImageScrollBar* bar) {
            // Maps positions 0 to 7 onto widths 0 to 200 in whole numbers. Multiplying first
            // matters: position 3 gives 600 / 7 = 85, while 3 / 7 first would give 0.
            progress->width = bar->position * 200 / 7;
            // The width is written straight into the field, so the form is told to draw itself
            // again.
            Invalidate();
        };
        line = TDXControl::Create<shell::TDXImageText>(this, 24, 160, 300, 14, "Line");
        int32_t colour = 0;
        // The lookup gives two things: the font as its result and the font's colour through the
        // second argument, which the line needs as well.
        line->font = engine::GetColorFont("Label text", colour);
        line->textColour = colour;
        // Set before SetText, so the line is already marked as coded when its text with the # and
        // brace codes comes in.
        line->coded = true;
        line->SetText("Coded#90 {not }shown#C16776960 #150 here");
        picture = TDXControl::Create<shell::TDXImage>(this, 330, 130, 200, 120, "Picture");
        picture->LoadImage("Menu\\Kelm\\menu-main.tga", -1);
        picture->EnableScrollBars(true, true);
        // Comes last, when both the picture and its scroll bars are in place to be laid out.
        picture->Realign();
    }
    void Command(int32_t id) override {
        if (id == ButtonCommand) ++clicks;
    }

    void PrintStates() const {
        // The flags are tested in order of rank, so one word comes out even when several are set:
        // a button with both clickShown and overShown prints "click".
        const char* shown = button->disableShown ? "disable"
                            : button->clickShown ? "click"
                            : button->overShown  ? "over"
                                                 : "normal";
        std::printf("image button clicks %d shows %s\n", clicks, shown);
        // A check box added to the form must be added to this list too, or its state is not
        // printed.
        for (const shell::TDXImageCheckbox* box : {ground, shadows})
            std::printf("check box %s %s\n", platform::Utf16ToUtf8(box->label->caption).c_str(),
                        box->checked ? "checked" : "clear");
        std::printf("speed bar position %d\n", speed->position);
        std::printf("picture scrolled %d,%d\n", picture->horizontalPosition, picture->verticalPosition);
        std::printf("progress width %d\n", progress->width);
        std::printf("coded text \"%s\"\n", line->GetPlainText().c_str());
    }

    shell::TDXLabel* title = nullptr;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* button = nullptr;
    shell::TDXImageCheckbox* ground = nullptr;
    shell::TDXImageCheckbox* shadows = nullptr;
    shell::TDXImageScrollBar* speed = nullptr;
    shell::TDXLoadProgress* progress = nullptr;
    shell::TDXImageText* line = nullptr;
    shell::TDXImage* picture = nullptr;
    int clicks = 0;

protected:
    ~ImageGallery() override = default;
};

// The form of the Amer look's compound widgets: a combo box whose list opens over an edit, and a list box of 30
// entries with its scroll bar.
class CompoundGallery : public shell::TDXForm {
public:
    void FormCreate() override {
        backgroundColor = 0x182030;
        using shell::TDXControl;
        title = TDXControl::Create<shell::TDXLabel>(this, 20, 12, 400, 16, "Title");
        title->SetCaption(u"Compound widgets");
        combo = TDXControl::Create<shell::TDXImageComboBox>(this, 20, 40, 0, 0, "Combo:box|gallery");
        for (const char16_t* item : {u"Easy", u"Normal", u"Hard", u"Insane"}) combo->listBox->items.emplace_back(item);
        combo->listBox->UpdateSelection();
        combo->SetText("Easy");
        combo->hint = u"The difficulty";
        // Set after SetText above, so filling in the first text cannot count as a change.
        combo->onChange = [this](shell::TDXImageComboBox*) { ++comboChanges; };
        edit = TDXControl::Create<shell::TDXImageEdit>(this, 20, 90, 0, 0, "EditBox:field|gallery");
        // The nine characters that Windows bars from file names, and the dot.
        edit->forbidden = ".\\/:*?\"<>|";
        list = TDXControl::Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "listbox:window|gallery");
        list->left = 300;
        list->top = 40;
        list->typeAhead = true;
        for (int n = 1; n <= 30; ++n) list->items.push_back(platform::Utf8ToUtf16("Entry " + std::to_string(n)));
        list->UpdateSelection();
    }

    void PrintStates() const {
        // The drop form is tested for null before its visible flag is read; with no drop form the
        // list is printed as closed.
        std::printf("combo \"%s\" chosen %d changes %d list %s\n", combo->text.c_str(), combo->chosenIndex,
                    comboChanges, combo->DropForm() && combo->DropForm()->visible ? "open" : "closed");
        std::printf("edit \"%s\"\n", edit->text.c_str());
        std::printf("list selection %d top %d of %d rows\n", list->selection, list->topLine, list->rowCount);
    }

    shell::TDXLabel* title = nullptr;
    shell::TDXImageComboBox* combo = nullptr;
    shell::TDXImageEdit* edit = nullptr;
    shell::TDXImageListBox* list = nullptr;
    int comboChanges = 0;

protected:
    ~CompoundGallery() override = default;
};

// The back surface as 8-bit RGB, as the frame drawn from it shows it (without the cursor).
std::optional<art::RgbaImage> CaptureBack() {
    engine::TSurf* back = engine::DisplayState.back;
    // Without a back surface, or when it cannot be locked, there is no picture and nothing to
    // unlock. The caller gets an empty optional.
    if (!back || !back->Lock()) return std::nullopt;
    art::RgbaImage image(back->width, back->height);
    for (int32_t y = 0; y < back->height; ++y) {
        // The pitch counts bytes and pixels points to 16-bit values, hence the half: a pitch of
        // 1280 is a step of 640 pixels. Rows must be found by the pitch and not by the width,
        // since a surface's rows may be padded.
        const uint16_t* row = back->pixels + static_cast<size_t>(y) * static_cast<size_t>(back->pitch / 2);
        for (int32_t x = 0; x < back->width; ++x) {
            const uint16_t p = row[x];
            art::RgbaPixel& out = image.At(x, y);
            uint32_t r, g, b;
            if (engine::ScreenIs565) {
                // In the 5-6-5 layout red has bits 11 to 15, green 5 to 10 and blue 0 to 4.
                r = (p >> 11) & 31;
                g = (p >> 5) & 63;
                b = p & 31;
                // Six bits become eight by repeating the top two at the bottom: 63 gives 252 | 3 =
                // 255, and 32 gives 128 | 2 = 130.
                out.g = static_cast<uint8_t>(g << 2 | g >> 4);
            } else {
                // In the 5-5-5 layout red starts one bit lower, green has five bits like the
                // others, and the top bit is ignored.
                r = (p >> 10) & 31;
                g = (p >> 5) & 31;
                b = p & 31;
                out.g = static_cast<uint8_t>(g << 3 | g >> 2);
            }
            // Five bits become eight by repeating the top three at the bottom, so 31 gives 248 | 7
            // = 255 and 0 stays 0. A plain shift would stop at 248 and darken white.
            out.r = static_cast<uint8_t>(r << 3 | r >> 2);
            out.b = static_cast<uint8_t>(b << 3 | b >> 2);
            out.a = 255;
        }
    }
    // The image holds its own copy of the pixels, so the surface can be released before it is
    // returned.
    back->Unlock();
    return image;
}

// Gallery must be a form that TDXControl::Create can make and must have a PrintStates, which is
// found by name and not through a base class. A new gallery also needs its name in main's check
// and a branch there.
template <class Gallery>
int RunGallery(const std::string& shotFile) {
    // Not used again by name, but it has to be held: an unnamed result would be destroyed at the
    // end of this statement, before the form is even created.
    std::unique_ptr<platform::WindowSystem> windows = tools::StartToolDisplay(ScreenWidth, ScreenHeight);

    std::optional<art::RgbaImage> lastFrame;
    // The hook keeps references to lastFrame and shotFile, so it must not be called after this
    // function has returned. It is set before the form is shown, so the first frame can be caught
    // too.
    shell::SetPerFrameHook([&] {
        const bool drew = shell::PresentFrame();
        // Each drawn frame replaces the one before, as it is not known which will be the last. The
        // copy is 640 x 480 pixels a frame, so it is made only when a shot was asked for.
        if (drew && !shotFile.empty()) lastFrame = CaptureBack();
        return drew;
    });
    auto* gallery =
        shell::TDXControl::Create<Gallery>(shell::WidgetState.desktop, 0, 0, ScreenWidth, ScreenHeight, "Gallery");
    gallery->Show();
    shell::RunMessageLoop(nullptr);
    // The states are read while the display is still up, and are printed even when the shot below
    // fails.
    gallery->PrintStates();

    int result = 0;
    if (!shotFile.empty()) {
        if (!lastFrame) {
            std::fprintf(stderr, "tvwidgets: no frame was drawn\n");
            result = 1;
        } else {
            // Encoded here only for the CRC, which thus covers the whole TGA and not just the
            // pixels. The file is written by a separate call, so both need the same image and the
            // same depth of 24.
            const std::vector<uint8_t> bytes = art::WriteTga(*lastFrame, 24);
            art::WriteTgaFile(shotFile, *lastFrame, 24);
            std::printf("shot %s %dx%d crc32 %08x\n", shotFile.c_str(), lastFrame->width, lastFrame->height,
                        core::MultiCrc32(bytes.data(), bytes.size()));
        }
    }
    tools::StopToolDisplay();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(Usage);
    // The program's name is left out, so args[0] is the gallery.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string shotFile;
    // The test for an empty list comes first because the others read args[0].
    if (args.empty() || (args[0] != "plain" && args[0] != "image" && args[0] != "compound"))
        return tools::RefuseWithUsage(Usage, BadCommandLine);
    for (size_t n = 1; n < args.size(); ++n) {
        // A --shot with nothing after it falls through to the usage. When it is given twice, the
        // last file counts, and an empty name is the same as no shot.
        if (args[n] == "--shot" && n + 1 < args.size()) {
            shotFile = args[++n];
        } else {
            return tools::RefuseWithUsage(Usage, BadCommandLine);
        }
    }
    try {
        if (args[0] == "compound") return RunGallery<CompoundGallery>(shotFile);
        // The name was checked above, so what is neither "compound" nor "image" can only be
        // "plain".
        return args[0] == "image" ? RunGallery<ImageGallery>(shotFile) : RunGallery<PlainGallery>(shotFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvwidgets: %s\n", e.what());
        return 1;
    }
}
