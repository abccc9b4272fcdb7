// The default interface data set in the game pack of the build, opened as at start-up: the interface tables start
// from it, the colours the widgets ask for resolve in every look with fonts of the font list, the developer test
// menu's controls resolve and fit its screen, the composites of both looks are whole and measure as designed, and
// the shared pictures hold their cells on the key colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak_link.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shell/element_pictures.h"
#include "shell/hint_list.h"
#include "shell/icon_tables.h"
#include "shell/interface_startup.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "shell/video_forms.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int32_t InterfaceAlien = 0, InterfaceAmer = 1;

struct Box {
    int32_t x, y, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class PiecesHolder : public TDXControl {};

// The game, sound and face packs of the build in the program folder, opened as at start-up, with the fonts loaded
// and the interface tables started.
class DefaultInterfaceData : public fixtures::SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        savedIndex = engine::InterfaceIndex;
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP"})
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree_.Root() / pack, fs::copy_options::overwrite_existing);
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        core::OpenProfileSettings("Tester");
        engine::StartFontUnit();
        engine::StartSurfaceUnit();
        engine::DisplayState.screenWidth = 800;
        engine::DisplayState.screenHeight = 600;
        WidgetState = {};
        StartInterfaceTables({});
    }
    void TearDown() override {
        ResetCommandIcons();
        holder.reset();
        ElementPictureRegistry.clear();
        WidgetState = {};
        core::SetMissingPackHook({});
        engine::SetTemplateColorNamesHook({});
        engine::SetColorLookupHook({});
        ResetUITables();
        ResetUITemplates();
        ScreenModes = {};
        GammaSettings = {};
        engine::EndFontUnit();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        engine::InterfaceIndex = savedIndex;
        SurfTest::TearDown();
    }

    // Switches to a look and loads its three template files, as the menus do.
    static void LoadLook(int32_t index) {
        engine::InterfaceIndex = index;
        LoadImageSizes();
        LoadUITemplates(UITemplateState.templates);
        LoadUIComponents();
    }

    static OElement Measured(const char* templateName, const char* elementName) {
        OElement element;
        FindTemplateElement(templateName, elementName, element);
        EXPECT_FALSE(element.pictureName.empty()) << templateName << " " << elementName;
        MeasureTemplateElement(element, true);
        return element;
    }

    // The width and height a TGA file of the pack gives in its header, bytes 12 to 15; (-1, -1) when the pack
    // lacks it.
    static std::pair<int32_t, int32_t> TgaHeaderSize(const std::string& name) {
        const core::EntryBytes bytes = core::ReadGamePakEntry(name);
        if (!bytes || bytes->size() < 18) return {-1, -1};
        const std::vector<uint8_t>& b = *bytes;
        return {b[12] | b[13] << 8, b[14] | b[15] << 8};
    }

    // A picture of the interface folder as the game shows it: 16-bit pixels, row by row.
    std::vector<uint16_t> InterfacePicture(const char* name, int32_t& width, int32_t& height) {
        engine::TSurf* surface = Image(name, name);
        EXPECT_TRUE(surface->Activate()) << name;
        width = surface->width;
        height = surface->height;
        return Pixels(*surface->surface);
    }

    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree config;
    ControlPtr<PiecesHolder> holder;
    int32_t savedIndex = 0;
};

// The colours the plain widgets, the hint and the coded text output ask for, in every look and at every interface
// index, each with its record's font, which the font list holds (an unlisted name would quietly give the first
// font); the caption colours of both looks' templates likewise.
TEST_P(DefaultInterfaceData, EveryColourResolvesWithAListedFontInEveryLook) {
    std::vector<std::string> names = {"Label text",
                                      "Label text hi-light",
                                      "Label text outline",
                                      "Button text",
                                      "Button text hi-light",
                                      "Button text hi-light disable",
                                      "Button text disable",
                                      "Listbox back",
                                      "Listbox lista active",
                                      "Listbox lista inactive",
                                      "Listbox text",
                                      "Scrollbar pozadi",
                                      "Scrollbar ramecek",
                                      "Edit border active",
                                      "Edit border inactive",
                                      "Edit text",
                                      "CheckBox text",
                                      "CheckBox border",
                                      "CheckBox checked",
                                      "ToolTip text",
                                      "GameScreen Vypisy text"};
    for (int32_t look : {InterfaceAlien, InterfaceAmer}) {
        engine::InterfaceIndex = look;
        for (const std::string& name : TemplateColourNames()) names.push_back(name);
    }
    const std::vector<std::string> listed = engine::FontListNames();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const engine::TColorParam* record = FindUIColor(name);
        ASSERT_NE(record, nullptr);
        for (const std::string& font : record->fontNames) {
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&font](const std::string& l) {
                return platform::EqualsFolded(l, font);
            })) << font;
        }
        for (int32_t index = 0; index <= 9; ++index) {
            engine::InterfaceIndex = index;
            const int32_t plain = GetUIColor(name);
            EXPECT_EQ(plain & ~0xFFFFFF, 0) << index;
            int32_t colour = -1;
            const engine::TDXFont* font = engine::GetColorFont(name, colour);
            ASSERT_NE(font, nullptr) << index;
            EXPECT_GT(font->lineHeight, 0) << index;
            EXPECT_EQ(colour, plain) << index;
        }
    }
}

// The named controls of the developer test menu, laid out for its 800 x 600 screen: each resolves, the entry a
// control takes lies on the screen, and no two overlap, nor one of them a control the menu places itself.
TEST_P(DefaultInterfaceData, TheTestMenuControlsResolveAndFitTheScreen) {
    const std::vector<std::string> named = {"MainMenuTech1",   "MainMenuTech2",         "Yrsel",
                                            "MainMenuQuitBtn", "MainMenuNewProfBtn",    "MainMenuNewProfEd",
                                            "MainMenuProfLst", "MainMenuLoadSavedGame", "MainMenuLoadGame",
                                            "MainMenuTestLst", "MainMenuCampaign",      "MainMenuMPLayerBtn"};
    // The menu's own placements that lie on its screen: Bt7, the two sequence buttons, the rows am1-am6 and
    // ru1-ru6, Menu, Rebuild img sizes, Menu2 and the logo in the bottom right corner.
    const std::vector<Box> placed = {{0, 30, 200, 20},    {250, 390, 200, 20}, {250, 410, 200, 20},
                                     {200, 430, 300, 20}, {200, 450, 300, 20}, {250, 500, 200, 25},
                                     {250, 550, 200, 25}, {0, 500, 200, 25},   {580, 440, 220, 160}};
    const Box screen{0, 0, 800, 600};
    engine::InterfaceIndex = InterfaceAmer;  // the test menu's look
    std::vector<Box> boxes;
    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        const UIParam& param = GetUIParam(name);
        ASSERT_GE(param.count, 1);
        const UIParamEntry& e = param.entries[param.count <= 2 ? 1 : engine::InterfaceIndex];
        const Box box{e.x, e.y, e.width, e.height};
        EXPECT_GT(box.width, 0);
        EXPECT_GT(box.height, 0);
        EXPECT_TRUE(Inside(box, screen));
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_FALSE(Overlap(box, boxes[i])) << named[i];
        for (const Box& p : placed) EXPECT_FALSE(Overlap(box, p)) << p.x << "," << p.y;
        boxes.push_back(box);
    }
}

// Every composite a template element names is there (for the buttons, in each of their four states), every piece of
// it is a picture of the pack whose TGA header gives the size listed for it, and every listed size belongs to a
// picture of that size.
TEST_P(DefaultInterfaceData, CompositesAreWholeAndTheirPiecesAtTheirListedSizes) {
    for (int32_t look : {InterfaceAlien, InterfaceAmer}) {
        LoadLook(look);
        std::string side;
        GetInterfaceSide(side);
        SCOPED_TRACE(side);
        ASSERT_FALSE(UITemplateState.templates.empty());
        for (const TUITemplate& dialog : UITemplateState.templates) {
            for (const OElement& element : dialog.elements) {
                if (element.kind == "Area" || element.kind == "Text") continue;
                std::vector<std::string> pictures = {element.pictureName};
                if (element.kind == "Button" || element.kind == "ButtonFlow")
                    for (const char* state : {" click", " over", " disable"})
                        pictures.push_back(element.pictureName + state);
                if (element.kind == "Checkbox")
                    for (const char* state : {" on", " disable", " disable on"})
                        pictures.push_back(element.pictureName + state);
                // A scroll bar's pictures are its six parts alone.
                if (element.kind == "Scrollbar") {
                    pictures.clear();
                    for (const char* part : {" ub", " ub click", " db", " db click", " slider", " sliderback"})
                        pictures.push_back(element.pictureName + part);
                }
                for (const std::string& picture : pictures)
                    EXPECT_NE(FindComposite(picture), nullptr) << dialog.name << " " << picture;
            }
        }
        std::set<std::string> pieces;
        for (const TUIComposite& composite : UITemplateState.composites) {
            EXPECT_FALSE(composite.pieces.empty()) << composite.name;
            for (size_t i = 0; i < composite.pieces.size(); ++i) {
                const TCompPiece piece = *GetCompPiece(composite.name, i);
                SCOPED_TRACE(composite.name + " " + piece.fileName);
                EXPECT_GT(piece.width, 0);  // listed
                const auto [width, height] = TgaHeaderSize("Interface\\" + side + "\\edit\\" + piece.fileName + ".tga");
                EXPECT_EQ(width, piece.width);
                EXPECT_EQ(height, piece.height);
                pieces.insert(piece.fileName);
            }
        }
        for (const TImageSize& size : UITemplateState.imageSizes) {
            SCOPED_TRACE(size.name);
            EXPECT_EQ(TgaHeaderSize("Interface\\" + side + "\\edit\\" + size.name + ".tga"),
                      std::make_pair(size.width, size.height));
        }
        EXPECT_EQ(pieces.size(), UITemplateState.imageSizes.size());
    }
}

// The frames and buttons measure to the sizes worked out from the pieces: the Alien window 24 + 12 nx + 24 wide and
// 48 + 44 ny + 24 high, its button 12 + 8 nx + 12 by 28; the Amer window 20 + 10 nx + 20 by 20 + 12 ny + 20, its
// button 10 + 6 nx + 10 by 24. The elements of each template lie inside its window and apart from each other.
TEST_P(DefaultInterfaceData, FramesAndButtonsMeasureAsDesigned) {
    struct Case {
        int32_t look;
        const char* dialog;
        const char* element;
        int32_t width, height, stepX, stepY;
    };
    const Case cases[] = {
        {InterfaceAlien, "MainMenu", "window", 276, 336, 12, 44},  // nx 19, ny 6
        {InterfaceAlien, "MainMenu", "current user", 232, 28, 8, 0},
        {InterfaceAlien, "MainMenu", "quit", 232, 28, 8, 0},
        {InterfaceAlien, "Query", "window", 312, 116, 12, 44},  // nx 22, ny 1
        {InterfaceAlien, "Query", "button", 184, 28, 8, 0},
        {InterfaceAmer, "Query", "window", 280, 100, 10, 12},  // nx 24, ny 5
        {InterfaceAmer, "Query", "button", 116, 24, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.element);
        LoadLook(c.look);
        const OElement e = Measured(c.dialog, c.element);
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
        EXPECT_EQ(e.stepX, c.stepX);
        EXPECT_EQ(e.stepY, c.stepY);
        EXPECT_EQ(e.originX, 0);
        EXPECT_EQ(e.originY, 0);
    }
    for (int32_t look : {InterfaceAlien, InterfaceAmer}) {
        LoadLook(look);
        for (const TUITemplate& dialog : UITemplateState.templates) {
            SCOPED_TRACE(dialog.name);
            // "Tree" has no window: it only skins the scroll bars of pictures. The skins of the list boxes, the
            // combo boxes (the lobby's, the diplomacy window's, the command panel's factory boxes) and the edit lay
            // their parts over each other, as the campaign screen's radio group lays each check box over its row.
            if (dialog.name == "Tree" || dialog.name == "listbox" || dialog.name == "Combo" ||
                dialog.name == "EditBox" || dialog.name == "CampaignRadio" || dialog.name.ends_with(" combobox") ||
                dialog.name.ends_with(" listbox") || dialog.name.ends_with("_Loglistbox"))
                continue;
            // The lobby's map, servers and kick panels only place their controls on the panel (none has a window of
            // its own); a team box's frame grows to the side lines it holds when it is shown, and its count label lies
            // where the name edit that stays hidden would be.
            if (dialog.name == "MapGame" || dialog.name == "Servers" || dialog.name == "Kick" ||
                dialog.name == "MultiTeam")
                continue;
            // The loading screens' texts lie on the whole screen and the game screen's speed slider is a scroll
            // bar's skin.
            if (dialog.name.ends_with("_Loading") || dialog.name == "Speed") continue;
            const OElement window = Measured(dialog.name.c_str(), "window");
            const Box frame{window.x, window.y, window.width, window.height};
            std::vector<Box> placed;
            for (const OElement& element : dialog.elements) {
                if (element.elementName == "window") continue;
                OElement e = element;
                if (e.kind != "Text" && e.kind != "Area") MeasureTemplateElement(e, true);
                const Box box{e.x, e.y, e.width, e.height};
                EXPECT_TRUE(Inside(box, frame)) << element.elementName;
                // The help's text area lies on its page box; the debriefings' graph rows and the styles of their
                // captions and time labels lie inside the graphs they lay out.
                if (dialog.name == "Help" && element.elementName == "listbox image") continue;
                static const std::vector<std::string> GraphParts = {"text", "cas",    "text2",      "lide",
                                                                    "auta", "budovy", "technologie"};
                if ((dialog.name == "Debriefing" || dialog.name == "MultiDebriefing") &&
                    std::find(GraphParts.begin(), GraphParts.end(), element.elementName) != GraphParts.end())
                    continue;
                // The multiplayer debriefing shows its tabs in turn on one inner frame: the tabs' frames and all
                // that lies on them (the graphs, the side boxes, the score columns) are over each other.
                if (dialog.name == "MultiDebriefing") {
                    const OElement tabFrame = Measured(dialog.name.c_str(), "window1");
                    if (element.elementName.starts_with("window") ||
                        Inside(box, Box{tabFrame.x, tabFrame.y, tabFrame.width, tabFrame.height}))
                        continue;
                }
                // The team review shows one tab's filter and sort boxes at a time, in the same places as the other
                // tabs' (the form's own test keeps each tab's boxes apart).
                if (dialog.name.ends_with("_Reviewteam") &&
                    (element.elementName.starts_with("show ") || element.elementName.starts_with("sort ")))
                    continue;
                // A client's tab strip frame stands in the place of the kick tab, which only the host shows.
                std::optional<Box> kickTab;
                if (dialog.name == "Multi" && element.elementName == "kick-listicka") {
                    const OElement tab = Measured("Multi", "zal4");
                    kickTab = Box{tab.x, tab.y, tab.width, tab.height};
                }
                for (const Box& other : placed) {
                    if (other == kickTab) continue;
                    EXPECT_FALSE(Overlap(box, other)) << element.elementName;
                }
                placed.push_back(box);
            }
        }
    }
}

// Building the picture group of each frame and button loads every piece from the pack at its listed size, and the
// pieces cover the element's rectangle exactly once.
TEST_P(DefaultInterfaceData, ElementPicturesLoadEveryPieceAndTileTheElement) {
    struct Case {
        int32_t look;
        const char* dialog;
        const char* element;
    };
    const Case cases[] = {{InterfaceAlien, "MainMenu", "window"},
                          {InterfaceAlien, "MainMenu", "options"},
                          {InterfaceAlien, "Query", "window"},
                          {InterfaceAmer, "Query", "window"},
                          {InterfaceAmer, "Query", "button"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.element);
        LoadLook(c.look);
        OElement element;
        FindTemplateElement(c.dialog, c.element, element);
        holder.reset(TDXControl::Create<PiecesHolder>(nullptr, 0, 0, 800, 600, "Holder"));
        BuildElementPictures(c.dialog, element, "test", true, holder.get(), false, true);
        const TElementPictureGroup& group =
            ElementPictureRegistry.at(ElementPictureKey(c.dialog, element.pictureName, "test"));
        std::vector<int> cover(static_cast<size_t>(element.width) * element.height, 0);
        size_t pieces = 0;
        for (const TImg& img : group) {
            TDXImage2* piece = img.piece.Get();
            if (!piece) continue;
            ++pieces;
            SCOPED_TRACE(img.pictureName);
            ASSERT_TRUE(piece->loaded);
            ASSERT_NE(piece->picture, engine::BlankSurf);
            ASSERT_TRUE(piece->picture->Activate());
            for (const TImageSize& size : UITemplateState.imageSizes) {
                if (!platform::EqualsFolded(size.name, img.pictureName)) continue;
                EXPECT_EQ(piece->picture->width, size.width);
                EXPECT_EQ(piece->picture->height, size.height);
            }
            const Box box{piece->left, piece->top, piece->width, piece->height};
            ASSERT_TRUE(Inside(box, Box{0, 0, element.width, element.height}));
            for (int32_t y = box.y; y < box.y + box.height; ++y)
                for (int32_t x = box.x; x < box.x + box.width; ++x) ++cover[static_cast<size_t>(y) * element.width + x];
        }
        EXPECT_EQ(pieces, FindComposite(element.pictureName)->pieces.size());
        EXPECT_TRUE(std::all_of(cover.begin(), cover.end(), [](int n) { return n == 1; }));
        holder.reset();
    }
}

// The shared scroll bar picture and the status icons: large enough for every cell the widgets cut from them, each
// cell drawn, and the key colour all round the cells; no two status icons alike.
TEST_P(DefaultInterfaceData, SharedPicturesHoldTheirCellsOnTheKeyColour) {
    struct Picture {
        const char* name;
        std::vector<Box> cells;
    };
    Picture faceIcons{"FaceIcons.tga", {}};
    for (int32_t code = 0; code <= 10; ++code) faceIcons.cells.push_back({8 * code, 0, 8, 20});
    const Picture pictures[] = {
        // Up, down, left and right arrow, the slider, and the hint panel's default icon.
        {"ScrollbarImage.tga",
         {{0, 0, 16, 16}, {0, 16, 16, 16}, {16, 0, 16, 16}, {16, 16, 16, 16}, {0, 32, 16, 16}, {34, 76, 20, 20}}},
        faceIcons,
    };
    const uint16_t key = Px(0x0000FF);
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        int32_t width = 0, height = 0;
        const std::vector<uint16_t> pixels = InterfacePicture(p.name, width, height);
        std::vector<bool> inCell(pixels.size(), false);
        std::set<std::vector<uint16_t>> looks;
        for (const Box& cell : p.cells) {
            ASSERT_TRUE(Inside(cell, Box{0, 0, width, height})) << cell.x << "," << cell.y;
            std::vector<uint16_t> cut;
            for (int32_t y = cell.y; y < cell.y + cell.height; ++y)
                for (int32_t x = cell.x; x < cell.x + cell.width; ++x) {
                    cut.push_back(pixels[static_cast<size_t>(y) * width + x]);
                    inCell[static_cast<size_t>(y) * width + x] = true;
                }
            EXPECT_TRUE(std::any_of(cut.begin(), cut.end(), [key](uint16_t px) { return px != key; }))
                << cell.x << "," << cell.y;
            looks.insert(cut);
        }
        EXPECT_EQ(looks.size(), p.cells.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (!inCell[i]) {
                ASSERT_EQ(pixels[i], key) << i % width << "," << i / width;
            }
        }
    }
}

// The menu background fills the 800 x 600 menu screen under a brass frame two pixels deep: a sky that changes down
// its rows alone, over the near ground's green at the foot.
TEST_P(DefaultInterfaceData, TheMenuBackgroundShowsItsSkyGroundAndFrame) {
    int32_t width = 0, height = 0;
    const std::vector<uint16_t> pixels = InterfacePicture("Menu\\Kelm\\menu-main.tga", width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; };
    const uint32_t brass = 0xC8A050, ground = 0x1C281E;
    for (auto [x, y] : {std::pair{0, 0}, {1, 300}, {799, 599}, {400, 598}})
        EXPECT_EQ(at(x, y), Px(brass)) << x << "," << y;
    for (auto [x, y] : {std::pair{2, 597}, {400, 597}, {797, 597}}) EXPECT_EQ(at(x, y), Px(ground)) << x << "," << y;
    EXPECT_EQ(at(2, 2), at(797, 2));
    EXPECT_EQ(at(100, 150), at(700, 150));
    EXPECT_NE(at(2, 2), at(2, 200));
}

// The sequences' receiver: the area "AsciiArea" holds a whole sequence picture and lies inside the receiver picture,
// clear of its border.
TEST_P(DefaultInterfaceData, TheReceiversAreaHoldsASequencePictureInsideTheReceiver) {
    int32_t width = 0, height = 0;
    InterfacePicture(ReceiverPicture, width, height);
    const UIParam& param = GetUIParam("AsciiArea");
    ASSERT_GE(param.count, 1);
    const UIParamEntry& e = param.entries[param.count <= 2 ? 1 : engine::InterfaceIndex];
    EXPECT_EQ(e.width, SequenceAreaWidth);
    EXPECT_EQ(e.height, SequenceAreaHeight);
    EXPECT_TRUE(Inside(Box{e.x - 1, e.y - 1, e.width + 2, e.height + 2}, Box{0, 0, width, height}))
        << e.x << "," << e.y << " in " << width << "x" << height;
}

// The button layout reads without error and gives a button to every icon that a category offers, inside the
// panel's three columns and four rows; two buttons that one category offers share a whole cell (icons the icon
// states never show together) or none of it, and no line lays out an icon that no category offers.
TEST_P(DefaultInterfaceData, TheButtonLayoutPlacesEveryOfferedIconApartFromItsNeighbours) {
    LoadButtonLayout();
    IconSet offered;
    for (const TObjectCategory& category : ObjectCategoryTable) {
        SCOPED_TRACE(std::string(category.name) + " " + std::to_string(category.id));
        const IconSet icons = GetCategoryIcons(category.id);
        offered |= icons;
        std::vector<const TCommandIcon*> buttons;
        for (const TCommandIcon& entry : CommandIconTable) {
            if (!icons.test(entry.ordinal)) continue;
            SCOPED_TRACE(entry.name);
            EXPECT_EQ(entry.state.state, IconStateKind::Normal);
            const Box box{entry.x, entry.y, entry.width, entry.height};
            EXPECT_GT(box.width, 0);
            EXPECT_TRUE(Inside(box, Box{0, 0, 3 * 36, 4 * 36}));
            for (const TCommandIcon* other : buttons) {
                const Box otherBox{other->x, other->y, other->width, other->height};
                EXPECT_TRUE(otherBox == box || !Overlap(box, otherBox)) << other->name;
            }
            buttons.push_back(&entry);
        }
    }
    for (const TCommandIcon& entry : CommandIconTable) {
        if (!offered.test(entry.ordinal)) {
            EXPECT_EQ(entry.width, 0) << entry.name;
        }
    }
}

// Both looks define hint icons at every screen width of the game screen, and each icon's picture is in the pack, one
// 20 x 20 frame stacked under the other for each frame the definition counts.
TEST_P(DefaultInterfaceData, EveryHintIconHasItsPictureAtEveryScreenWidth) {
    for (const int32_t index : {InterfaceAlien, InterfaceAmer}) {
        for (const int32_t width : {640, 800, 1024}) {
            SCOPED_TRACE(std::to_string(index) + " at " + std::to_string(width));
            engine::InterfaceIndex = index;
            engine::DisplayState.screenWidth = width;
            LoadHintDefinitions();
            size_t defined = 0;
            for (const THintDefinition& slot : HintDefinitionTable) {
                if (slot.fileName.empty()) continue;
                ++defined;
                SCOPED_TRACE(slot.fileName);
                EXPECT_GE(slot.frameCount, 1);
                EXPECT_GE(slot.speed, 0);
                EXPECT_EQ(TgaHeaderSize("Interface\\" + slot.fileName), std::make_pair(20, 20 * slot.frameCount));
            }
            EXPECT_GT(defined, 0u);
        }
    }
    for (THintDefinition& slot : HintDefinitionTable) slot = THintDefinition{};
}

INSTANTIATE_TEST_SUITE_P(Formats, DefaultInterfaceData, ::testing::Values(true), fixtures::SurfFormatName);

}  // namespace
}  // namespace shell
