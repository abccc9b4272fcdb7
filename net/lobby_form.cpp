/*
 * Drives the multiplayer lobby screen: it builds the controls, places them from the interface
 * templates, turns clicks and choices into lobby values for the host, and shows what comes back.
 * Tick is the heart: while connected it polls servers and chat, refreshes the panels from the held
 * tables and starts the game when the host's state says so. Choices leave mostly through
 * SetLobbyValue, and RefreshFromTables brings the resulting tables back through LobbySetup.
 * FormCreate must run first, and FormShow lays out the panels before Tick works on them. The
 * status line is shared by combo box hints and the reason that blocks the start.
 */
#include "net/lobby_form.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/reg_tree.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/multiplayer_cells.h"
#include "net/create_join_form.h"
#include "net/lobby_map_options.h"
#include "net/lobby_players.h"
#include "net/lobby_servers.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "net/wait_window.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "shell/command_line.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "world/character_names.h"
#include "world/game_state.h"

namespace net {

namespace {

using shell::OElement;
using shell::TDXControl;

// The one lobby form. FormCreate enters it here, and LobbyForm, MakeLobbyForm and HideLobbyForm
// reach it only through Get(), testing the result for null.
shell::ControlHandle<TOPMultiForm> lobbyForm;

constexpr int32_t LobbyWidth = 800;
constexpr int32_t LobbyHeight = 600;
// The highest team and side a setting may name (the host's own ranges), and the side that asks for a free one.
constexpr int32_t HighestTeam = 8;
// Sides count from 0, so with room for 8 players, for example, the highest side would be 7.
constexpr int32_t HighestSide = static_cast<int32_t>(MaxPlayers) - 1;
// Sent in place of side -1, see SendTeamSide.
constexpr int32_t FreeSideValue = 255;
// The message kinds the lobby shows as texts with the player's name: joined, left, removed, timed out.
constexpr std::array<int32_t, 5> KindTexts = {0, PlayerJoinedText, PlayerLeftText, PlayerRemovedText,
                                              PlayerTimedOutText};

// Joins template, caption and key into one control name: caption "Go" with key "Start" gives
// "Multi:|Go$Start". The caption goes through UTF-8 because control names are narrow strings.
std::string LobbyButtonName(int32_t captionText, const char* key) {
    return "Multi:|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

// The result of the search is not looked at, so a missing element raises no error here; the caller
// gets whatever the element then holds.
OElement Element(std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

// The right and bottom edges count as outside, so a point on the border of two adjoining controls
// belongs to one of them only. A null or hidden control contains nothing, which lets PreviewMouse
// pass controls without testing them first.
bool Inside(const TDXControl* control, int32_t x, int32_t y) {
    return control && control->visible && x >= control->left && x < control->Right() && y >= control->top &&
           y < control->Bottom();
}

std::u16string ProfileDefaultName() {
    return platform::Utf8ToUtf16(world::GetProfileName());
}

}  // namespace

// Breaks the text greedily, at the last blank where there is one and otherwise in the middle of a
// word. With a width of 10 and characters 1 wide, "hello world" gives "hello " and "world". Lines
// after the first begin with a code holding the width of the "[name] " prefix, so their text is
// measured as if indented by it: "[Al] hello you" gives "[Al] hello " and "#5 you". An empty text
// gives no lines.
std::vector<std::u16string> WrapChatText(std::u16string_view text, int32_t width,
                                         const std::function<int32_t(std::u16string_view)>& measure) {
    std::vector<std::u16string> lines;
    if (width <= 0) {
        // No width to fit: the text goes whole.
        if (!text.empty()) lines.emplace_back(text);
        return lines;
    }
    std::u16string line;          // the line being built, its continuation code included
    size_t codeLength = 0;        // the continuation code at the front of `line`
    size_t lastBreak = 0;         // the length of `line` up to its last blank; 0: none
    std::u16string continuation;  // "#" + prefix width + " " once the prefix is known
    int32_t prefixWidth = 0;
    bool prefixFound = false;
    // The code at the front is not text to be seen, so it is cut off before measuring and the
    // indent it stands for is added instead. For "#5 you" that is 3 + 5 = 8, not the 6 characters
    // of the string.
    auto fits = [&](const std::u16string& candidate) {
        const std::u16string_view body = std::u16string_view(candidate).substr(codeLength);
        const int32_t wide = codeLength > 0 ? measure(body) + prefixWidth : measure(body);
        return wide <= width;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A blank is added without a width test, so a line may end in blanks that reach past the
        // width. The break lies behind the blank: it stays on the old line and the next one starts
        // with a word.
        if (c == u' ') {
            line += c;
            lastBreak = line.size();
            continue;
        }
        // Only the first bracket near the start closes the prefix; a later one is ordinary text.
        // The measured prefix includes one blank behind the bracket, whether or not the text has
        // it. Without a prefix the continuation stays empty and the later lines are not indented.
        if (c == u']' && !prefixFound && i <= ChatPrefixEnd) {
            prefixFound = true;
            line += c;
            prefixWidth = measure(std::u16string(text.substr(0, i + 1)) + u" ");
            continuation = u"#" + platform::Utf8ToUtf16(std::to_string(prefixWidth)) + u" ";
            continue;
        }
        // The character is tried again after each break. A rest that is still too wide has no
        // blank to break at, so it is pushed whole and the line is then empty but for its code,
        // which takes the character. The loop therefore always ends.
        while (true) {
            std::u16string candidate = line + c;
            // A line without text takes the character even when it is wider than the list.
            if (line.size() == codeLength || fits(candidate)) {
                line = std::move(candidate);
                break;
            }
            // The line goes up to its last blank; the rest starts the next one behind the continuation code.
            std::u16string rest;
            // Without a blank behind the code the word itself is cut: the whole line is pushed,
            // the rest stays empty and the character opens the next line.
            if (lastBreak > codeLength) {
                rest = line.substr(lastBreak);
                line.resize(lastBreak);
            }
            lines.push_back(line);
            line = continuation + rest;
            codeLength = continuation.size();
            // The rest held no blank, as it began behind the last one, so the new line has no
            // place to break yet.
            lastBreak = 0;
        }
    }
    if (line.size() > codeLength) lines.push_back(line);
    return lines;
}

// --- Creation and showing ---

void TOPMultiForm::FormCreate() {
    // Entered before anything else is made, so that code called from here on already finds the
    // form through LobbyForm().
    lobbyForm = shell::ControlHandle<TOPMultiForm>(this);
    // The texts outlive a single form, so they are loaded only while the table is still empty.
    if (world::MultiDescTexts.Count() == 0) LoadMultiDescTexts();
    // Without the data packs (a run without data) there are no maps to list.
    if (pak) {
        mapFolders = ListMultiplayerMaps(*pak);
    } else if (core::DataPaksOpen()) {
        mapFolders = ListMultiplayerMaps();
    }
    MakeWaitWindow(shell::WidgetState.desktop);

    // The controls are made without place or size; LayOut gives them both from the templates at
    // the first showing and again after a change of interface.
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Multi:|Wind");
    tabFrame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Multi:|Listicka");
    startButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, LobbyButtonName(LobbyStartText, "Start"));
    startButton->SetCommandId(LobbyStartCommand);
    leaveButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, LobbyButtonName(LobbyLeaveText, "Leave"));
    leaveButton->SetCommandId(LobbyLeaveCommand);
    lockBox = Create<shell::TDXImageCheckbox>(this, 0, 0, 0, 0, "Multi:|$MCh1");
    randomPositionsBox = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Multi:|",
                                                                    core::GetText(RandomPositionsText), "$MCh2");
    randomColoursBox = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Multi:|",
                                                                  core::GetText(RandomColoursText), "$MCh4");
    sharedSidesBox = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Multi:|",
                                                                core::GetText(SharedSidesText), "$MCh5");
    chatList = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Chat listbox:|$L1");
    nameEdit = Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "Name edit:|$E1");
    chatEdit = Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "Chat edit:|$E2");
    for (int32_t n = 1; n <= 5; ++n) {
        shell::TDXImageCheckbox* tab = shell::TDXImageCheckbox::CreateWithCaption(
            this, 0, 0, 0, 0, "Multi:|", core::GetText(TabCaptions[static_cast<size_t>(n - 1)]),
            "$Zal" + std::to_string(n));
        tab->onChange = [this, n](shell::TDXImageCheckbox*) { TabClicked(n); };
        tabs[static_cast<size_t>(n)] = tab;
    }
    captionLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Caption");
    statusLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Status");
    statusLabel->textFlags = shell::WordWrapFlag;
    joinResultLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "JoinResult");
    counterLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "CounterLine");
    // Never shown: ChatEntered puts the chat font on its canvas and SendWrappedChat measures the
    // lines with it.
    measureLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Measure");
    measureLabel->visible = false;
    for (shell::TDXLabel* label : {captionLabel, statusLabel, joinResultLabel, counterLabel, measureLabel})
        label->autoColor = false;

    // No layout has been made yet: FormShow compares this with the current interface index and
    // calls LayOut when they differ.
    laidOutIndex = -1;
    noChoiceText = u"?";
    // The index is the nation's number, with 0 as the open choice: entries 1 to 3 are texts 810 to
    // 812.
    nationTexts = {u"?", core::GetText(FirstNationText), core::GetText(FirstNationText + 1),
                   core::GetText(FirstNationText + 2)};

    // The set-up reads maps through the form, so that each map reading also lays out the option
    // panel and shows the map's description.
    setup = LobbySetup([this](std::u16string_view mapText) { return ReadLobbyMap(mapText); });
    for (auto [box, option] :
         {std::pair{randomPositionsBox, RandomPositionsOption}, std::pair{randomColoursBox, RandomColoursOption},
          std::pair{sharedSidesBox, SharedSidesOption}}) {
        // The option number is copied into the handler, as the loop variable is gone by the time
        // of a click.
        box->onChange = [this, index = option](shell::TDXImageCheckbox* changed) {
            LobbyOptionClicked(changed, index);
        };
    }

    // The callback holds this form, so Done must take it back before the form goes; otherwise a
    // later status text would call into a dead object.
    Multi().SetStatusCallback(
        [this](const std::u16string& text, void*) {
            if (joinResultLabel) ShowJoinStatus(text);
        },
        this);
    nameEdit->onEnter = [this](shell::TDXImageEdit*) { NameEntered(); };
    chatEdit->onEnter = [this](shell::TDXImageEdit*) { ChatEntered(); };
    // One box serves two purposes: the host locks the game with it, a client reports itself ready.
    // The role is asked at each click, because the same form is used for hosting and joining in
    // turn.
    lockBox->onChange = [this](shell::TDXImageCheckbox*) {
        if (Multi().Hosting()) {
            LockClicked();
        } else {
            ReadyClicked();
        }
    };

    const std::u16string name = StoredName();
    nameEdit->SetText(platform::Utf16ToUtf8(name));
    Multi().SetPlayerName(name);

    chatForm = Create<TOPChatForm>(shell::WidgetState.desktop, 0, 0, 320, 40, "ChatForm");
}

// Takes back the status callback set in FormCreate before the base class finishes the form.
void TOPMultiForm::Done() {
    Multi().SetStatusCallback({}, nullptr);
    TDXForm::Done();
}

// Makes the panel of tab n, 1 to 5, whose name stands at n - 1 in the name table. The players,
// options and map panels are also kept in typed members, which are set anew here each time; a
// number without a panel class of its own gets a plain control.
TDXControl* TOPMultiForm::MakePanel(int32_t n, const OElement& place) {
    const std::string name = LobbyPanelNames[static_cast<size_t>(n - 1)];
    if (n == PlayersTab) {
        playersPanel = Create<TMPlayers>(this, place.x, place.y, place.width, place.height, name);
        playersPanel->Build();
        return playersPanel;
    }
    if (n == OptionsTab) {
        optionsPanel = Create<TMOptions>(this, place.x, place.y, place.width, place.height, name);
        optionsPanel->MakeControls();
        return optionsPanel;
    }
    if (n == MapTab) {
        mapPanel = Create<TMMapGame>(this, place.x, place.y, place.width, place.height, name);
        mapPanel->pak = pak;
        mapPanel->FillMapList(mapFolders);
        return mapPanel;
    }
    if (n == KickTab) return Create<TMKick>(this, place.x, place.y, place.width, place.height, name);
    if (n == ServersTab) return Create<TMServers>(this, place.x, place.y, place.width, place.height, name);
    return Create<TDXControl>(this, place.x, place.y, place.width, place.height, name);
}

// Gives every control its place from the current interface's templates and makes the five panels
// anew. The old panels are destroyed, so no pointer to a panel or to a control in it may be kept
// across this call, and the new ones are empty until the next refresh fills them.
void TOPMultiForm::LayOut() {
    frame->SetElement(Element("Multi", "window"), true);
    tabFrame->SetElement(Element("Multi", "kick-listicka"), true);
    startButton->SetElement(Element("Multi", "start"), true);
    leaveButton->SetElement(Element("Multi", "leave"), true);
    lockBox->SetElement(Element("Multi", "lock"), true);
    randomPositionsBox->SetElement(Element("Multi", "rndpositions"), true);
    randomColoursBox->SetElement(Element("Multi", "rndsidecol"), true);
    sharedSidesBox->SetElement(Element("Multi", "multiside"), true);
    for (int32_t n = 1; n <= 5; ++n)
        tabs[static_cast<size_t>(n)]->SetElement(Element("Multi", "zal" + std::to_string(n)), true);

    const OElement place = Element("Multi", "panel");
    for (int32_t n = 1; n <= 5; ++n) {
        // A reference to the slot, so that the new panel replaces the destroyed one in the array
        // itself.
        TDXControl*& panel = panels[static_cast<size_t>(n)];
        if (panel) panel->Destroy();
        panel = MakePanel(n, place);
        panel->visible = n == currentTab;
    }

    // The list's size and look come from its own template, its position from the lobby's. Both are
    // joined before SetElement, which is given one element.
    OElement chatWindow = Element("Chat listbox", "window");
    const OElement chatPlace = Element("Multi", "chat");
    chatWindow.x = chatPlace.x;
    chatWindow.y = chatPlace.y;
    chatList->SetElement(chatWindow);
    for (auto [edit, templateName, placeName] :
         {std::tuple{chatEdit, "Chat edit", "chatedit"}, std::tuple{nameEdit, "Name edit", "nameedit"}}) {
        // The edit lays its frame and text out in its own coordinates; the place moves the edit itself.
        const OElement window = Element(templateName, "window");
        const OElement at = Element("Multi", placeName);
        edit->SetElement(window);
        // The size SetElement left on the edit is kept; only a width or height of 0 is replaced by
        // the template's. An edit still 0 wide with a window of 300 becomes 300 wide.
        edit->SetBounds(at.x, at.y, edit->width > 0 ? edit->width : window.width,
                        edit->height > 0 ? edit->height : window.height);
    }
    for (auto [label, elementName] : {std::pair{captionLabel, "caption"}, std::pair{counterLabel, "playernum"},
                                      std::pair{statusLabel, "status"}, std::pair{joinResultLabel, "joinresult"}}) {
        shell::PlaceLabel(*label, Element("Multi", elementName), label->textFlags);
        label->SetCaption(u"");
    }
    // Kept for sending: its colour name picks the font ChatEntered measures with, its width is
    // where SendWrappedChat breaks the lines.
    chatFont = Element("Chat listbox", "strings");
    SetBounds(left, top, LobbyWidth, LobbyHeight);
    laidOutIndex = engine::InterfaceIndex;
}

// Brings the form into the state for the current role, host or client, and ends with one Tick so
// that the first picture already shows the held tables. The layout comes before the tabs and
// options, because both work on the panels it makes.
void TOPMultiForm::FormShow() {
    shell::HideFloatingHint();
    const std::u16string name = StoredName();
    nameEdit->SetText(platform::Utf16ToUtf8(name));
    SendName();
    rememberedEdit = nullptr;
    WaitWindowEnabled = true;

    // The interface may have changed while the lobby was hidden, and the panels are rebuilt only
    // then.
    if (laidOutIndex != engine::InterfaceIndex) LayOut();
    chatEdit->SetWordWrap(true);
    chatEdit->maxLength = ChatEditLength;
    chatEdit->maxLines = ChatEditLines;

    const bool hosting = Multi().Hosting();
    // A host begins with choosing the map, a client with the players.
    tabs[static_cast<size_t>(hosting ? MapTab : PlayersTab)]->SetChecked(true);

    // Zero means "not done yet": Tick then polls the chat at once, and the first server query also
    // resets the time of the list's rebuild.
    lastServerQuery = lastServerRebuild = lastChatPoll = 0;
    ApplyOptions();
    ingame::MultiFrameHookOn = true;
    // This also makes the set-up forget its tables, so the Tick below reads the map again and
    // fills panels LayOut may just have made.
    ClearChat();
    // The handler is taken off while the box is cleared; otherwise this change could be sent to
    // the host as a click on lock or ready.
    const auto change = std::exchange(lockBox->onChange, nullptr);
    lockBox->SetChecked(false);
    lockBox->onChange = change;

    tabs[KickTab]->SetVisible(hosting);
    tabFrame->SetVisible(!hosting);
    mousePreview = [this](shell::TDXEvent& event) { return PreviewMouse(event); };
    // No options version counts as applied, so the next refresh applies the held options again.
    appliedOptions = -1;
    Tick();
}

// --- The per-frame work ---

void TOPMultiForm::Tick() {
    TMulti& multi = Multi();
    // Started to host or join at once, the program ends with the connection.
    if ((shell::StartupSwitches.hostAtStart || shell::StartupSwitches.joinAtStart) && !multi.Connected() &&
        ingame::MultiFrameHookOn) {
        shell::CloseMainWindow();
    }

    TDXControl* focus = shell::WidgetState.focus;
    const auto* focusedCombo = dynamic_cast<const shell::TDXImageComboBox*>(focus);
    if (focusedCombo && !focusedCombo->hint.empty()) {
        startBlocked = false;
        // The captions are compared first, so the label is not set anew in each frame.
        if (statusLabel->caption != focusedCombo->hint) statusLabel->SetCaption(focusedCombo->hint);
    } else if (!focus && !startBlocked && !statusLabel->caption.empty()) {
        statusLabel->SetCaption(u"");
    }

    // The wait window's leave: the next timer step drops the connection.
    if (multi.LeaveFailed()) return;

    if (multi.HostLost()) {
        // Cleared before the message is shown, so that the next Tick does not show it a second
        // time.
        multi.ClearHostLost();
        HideWaitWindow();
        ingame::ShowQuery(core::GetText(HostLostText), ingame::QueryOk, true);
    }

    // Silence counts only while connected, so a lost connection also takes the wait window away.
    // The window is touched only when its state has to change.
    const bool silent = multi.HostSilent() && multi.Connected();
    if (WaitWindowShown() != silent) SetWaitWindow(WaitInLobby, silent);

    const uint32_t now = platform::GetTickCount();
    if (PeriodDue(lastServerQuery, now, ServerQueryMs)) {
        // The first query after a showing or after CreateGame also restarts the rebuild period, so
        // the list follows the new query.
        if (lastServerQuery == 0) lastServerRebuild = 0;
        lastServerQuery = now;
        multi.QueryServers();
    }
    if (PeriodDue(lastServerRebuild, now, ServerRebuildMs)) {
        lastServerRebuild = now;
        if (auto* servers = dynamic_cast<TMServers*>(panels[ServersTab])) servers->list.Rebuild(multi);
    }

    // The zero is tested apart from the period, so the first poll does not wait for it to pass.
    if (multi.Connected() && (lastChatPoll == 0 || platform::TicksElapsed(lastChatPoll, now) >= ChatPollMs)) {
        lastChatPoll = now;
        PollChat();
    }

    // Without a connection there is nothing to show: the chat and set-up are dropped, the form
    // hides and the form it came from returns. The return keeps the work below from running on
    // tables of a game that is over.
    joinResultLabel->SetVisible(!multi.Connected());
    if (!multi.Connected()) {
        ClearChat();
        if (visible) Hide();
        multi.Leave();
        if (shell::TDXForm* back = returnForm.Get()) back->Show();
        return;
    }

    // Comes before the buttons and the start, so that the start reason and the panels belong to
    // the tables held in this frame.
    RefreshFromTables();

    const bool hosting = multi.Hosting();
    // Only the host starts the game, and not again while its ready request is still pending.
    startButton->SetVisible(hosting && !multi.ReadyPending());
    if (auto* kick = dynamic_cast<TMKick*>(panels[KickTab]))
        kick->kickButton->SetVisible(hosting && multi.Game().playerCount > 1);
    for (shell::TDXImageCheckbox* box : {randomPositionsBox, randomColoursBox, sharedSidesBox}) box->enabled = hosting;

    const std::u16string lockCaption = core::GetText(hosting ? LockText : ReadyText);
    // The caption changes only with the role, so the last one set is remembered and the box is
    // left alone in all other frames.
    if (lockCaption != lockCaption_) {
        lockBox->SetCaption(lockCaption);
        lockCaption_ = lockCaption;
    }

    // Hiding the lobby ends its work: the game starts at most once.
    const uint8_t state = multi.HostState();
    // The flag tells StartMultiGame which of the two states was met: false while the host is
    // loading, true when its game already runs.
    if (state == static_cast<uint8_t>(ServerState::Loading)) {
        StartMultiGame(false);
        return;
    }
    if (state == static_cast<uint8_t>(ServerState::Running)) {
        StartMultiGame(true);
        return;
    }
    FollowFocus();
}

// Takes the records not shown yet and adds one line for each, then scrolls to the end. Each record
// is taken once, so a line cut from the list below does not come back.
void TOPMultiForm::PollChat() {
    const std::vector<MessageRecord> records = Multi().TakeUnshownMessages();
    if (records.empty()) return;
    for (const MessageRecord& record : records) {
        // A negative kind becomes a huge number in this unsigned type, fails the range test below
        // and ends in the last branch instead of reading before the table.
        const auto kind = static_cast<size_t>(record.kind);
        if (record.kind == static_cast<int32_t>(MessageKind::Chat)) {
            chatList->items.push_back(record.text);
        } else if (kind < KindTexts.size()) {
            chatList->items.push_back(core::FormatText(KindTexts[kind], {record.text}));
        } else {
            // Other kinds do not arise in the lobby; the name alone says whom the record was about.
            chatList->items.push_back(record.text);
        }
    }
    chatRecordsShown += static_cast<int32_t>(records.size());
    if (chatList->items.size() > ChatLineLimit) {
        // Cuts to one line below the limit. With a limit of 100 and 103 lines, 103 - 99 = 4 of the
        // oldest go and 99 stay.
        const size_t excess = chatList->items.size() - (ChatLineLimit - 1);
        chatList->items.erase(chatList->items.begin(), chatList->items.begin() + static_cast<std::ptrdiff_t>(excess));
    }
    const auto count = static_cast<int32_t>(chatList->items.size());
    // The last full page is shown: 30 lines in 8 rows give 22 as the top line. A list not laid out
    // yet, with 0 rows, counts as one row, and fewer lines than rows start at 0.
    chatList->topLine = std::max(0, count - std::max(chatList->rowCount, 1));
    // Lines may have moved up by the cut, so an old index could mark another line.
    chatList->selection = -1;
    chatList->Invalidate();
}

// The map reader of LobbySetup. It passes the result on, and on the way the option panel is laid
// out for the map; without a reading the panel gets an empty one. The description text changes
// only after a successful reading.
std::optional<MapDescriptionReading> TOPMultiForm::ReadLobbyMap(std::u16string_view mapText) {
    const MapOptionLayout layout = optionsPanel ? optionsPanel->Layout() : MapOptionLayout{};
    std::optional<MapDescriptionReading> reading =
        pak ? LoadMapDescription(*pak, mapText, layout) : LoadMapDescription(mapText, layout);
    if (optionsPanel) {
        optionsPanel->PlaceOptions(CurrentMapDescription, reading ? *reading : MapDescriptionReading{},
                                   Multi().Hosting());
    }
    if (reading && mapPanel) mapPanel->ShowMapDescriptionText(CurrentMapDescription);
    return reading;
}

// Does nothing unless the set-up ran, which it does only for new tables or after Forget or
// RunAgain. Everything shown here thus follows one and the same run.
void TOPMultiForm::RefreshFromTables() {
    TMulti& multi = Multi();
    if (!setup.RefreshLobbySetup(multi)) return;
    FillKickList();
    const TMulti::HeldTables held = multi.Held();
    if (playersPanel) playersPanel->Rebuild(held.game, CurrentMapDescription, counterLabel);
    if (mapPanel) mapPanel->SetChoosable(multi.Hosting());
    if (held.optionsVersion != appliedOptions) {
        // Noted before ApplyOptions is called: that one may call this method again, and the
        // version must count as applied by then or the two would keep calling each other.
        appliedOptions = held.optionsVersion;
        if (mapPanel) mapPanel->FollowMapText(held.game.mapName);
        // A host's boxes are where the options come from, so only a client takes them over from
        // the tables.
        if (!multi.Hosting()) ApplyOptions();
    }
    // The map text is "folder\variant"; both halves are looked up separately and shown with a dash
    // between them.
    const auto [folder, variant] = SplitMapName(setup.MapText());
    captionLabel->SetCaption(world::MultiDescText(platform::Utf16ToUtf8(folder)) + u" - " +
                             world::MultiDescText(platform::Utf16ToUtf8(variant)));
    const GameSetupResult& result = setup.Result();
    if (result.allowed) {
        // The reason goes from the status line with the block (a player's ready flag came, say); a combo box's hint
        // shown in its place stays.
        if (!startReason.empty() && statusLabel->caption == startReason) statusLabel->SetCaption(u"");
        startBlocked = false;
        startReason.clear();
    } else {
        // A set-up that failed without a reason has text 0 and shows as "N/A"; it blocks the start
        // all the same.
        SetStartError(result.reason.Format());
    }
}

// Holds the keyboard in the edit last used. If the focus goes elsewhere, it is put back in the
// next frame, until PreviewMouse or an Enter handler clears rememberedEdit. A move from one edit
// to the other is accepted.
void TOPMultiForm::FollowFocus() {
    TDXControl* focus = shell::WidgetState.focus;
    const bool onEdit = focus == nameEdit || focus == chatEdit;
    if (rememberedEdit) {
        if (!onEdit) {
            TDXControl::SetFocus(rememberedEdit);
        } else {
            // The cast holds because onEdit has just shown the focus to be one of the two edits.
            rememberedEdit = static_cast<shell::TDXImageEdit*>(focus);
        }
    } else if (onEdit) {
        rememberedEdit = static_cast<shell::TDXImageEdit*>(focus);
    }
}

// --- Input ---

bool TOPMultiForm::PreviewMouse(shell::TDXEvent& event) {
    if (event.kind == shell::EventLeftDown || event.kind == shell::EventRightDown) {
        // A click outside the edit ends the typing. The name is sent only if it differs from the
        // stored one. Both the remembered edit and the focus are cleared, since FollowFocus would
        // otherwise give the focus back.
        if (rememberedEdit && !Inside(rememberedEdit, event.x, event.y)) {
            if (nameEdit->text != platform::Utf16ToUtf8(StoredName())) SendName();
            rememberedEdit = nullptr;
            TDXControl::SetFocus(nullptr);
        }
        return false;
    }
    if (event.kind != shell::EventMouseMove) return false;
    const bool hosting = Multi().Hosting();
    if (Inside(chatList, event.x, event.y)) {
        // Over the list a hint that already floats stays, whoever owns it; ShowTip would replace
        // one of another control.
        if (!shell::FloatingHint.Get()) ShowTip(chatList, ChatListTip);
        return false;
    }
    // The first control under the mouse wins. A hidden one is never hit, so a client gets no tip
    // for the kick tab.
    const std::pair<TDXControl*, int32_t> tips[] = {
        {randomPositionsBox, RandomPositionsTip},
        {sharedSidesBox, SharedSidesTip},
        {randomColoursBox, RandomColoursTip},
        {lockBox, hosting ? LockTip : ReadyTip},
        {chatEdit, ChatEditTip},
        {tabs[1], TabTips[0]},
        {tabs[2], TabTips[1]},
        {tabs[3], TabTips[2]},
        {tabs[4], TabTips[3]},
        {tabs[5], TabTips[4]},
    };
    for (const auto& [control, text] : tips) {
        if (!Inside(control, event.x, event.y)) continue;
        ShowTip(control, text);
        return false;
    }
    // The mouse is over none of the controls with a tip, so the last tip goes.
    shell::HideFloatingHint();
    return false;
}

void TOPMultiForm::ShowTip(TDXControl* control, int32_t text) {
    // The hint of the same control is left standing; without this each mouse move would close it
    // and open it again.
    if (auto* shown = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get()); shown && shown->owner.Get() == control)
        return;
    shell::HideFloatingHint();
    shell::ShowFloatingHint(control, core::GetText(text));
}

// The name saved in the profile settings, or the profile's own name when none has been saved.
std::u16string StoredPlayerName() {
    return platform::Utf8ToUtf16(
        core::ProfileSettings().ReadString(MultiPlayerNameKey, platform::Utf16ToUtf8(ProfileDefaultName())));
}

std::u16string TOPMultiForm::StoredName() const {
    return StoredPlayerName();
}

// The name is cut to the limit before it is both sent and stored, so the two agree; the edit keeps
// the text as typed.
void TOPMultiForm::SendName() {
    std::u16string name = platform::Utf8ToUtf16(nameEdit->text);
    if (name.size() > LobbyNameLimit) name.resize(LobbyNameLimit);
    Multi().SetLobbyValue(NameField, 0, name);
    core::ProfileSettings().WriteString(MultiPlayerNameKey, platform::Utf16ToUtf8(name));
    nameEdit->Invalidate();
}

// Enter finishes the name: sent, the focus dropped, and the edit forgotten so that FollowFocus
// does not bring the focus back.
void TOPMultiForm::NameEntered() {
    SendName();
    TDXControl::SetFocus(nullptr);
    rememberedEdit = nullptr;
}

// The font is set on the measuring label first, because SendWrappedChat takes it from there. The
// "[name] " in front is the prefix WrapChatText looks for. The focus is not touched: if it is
// still on the chat edit, the next FollowFocus remembers the edit again and the player can type
// on.
void TOPMultiForm::ChatEntered() {
    int32_t colour = measureLabel->textColor;
    measureLabel->canvas->font = engine::GetColorFont(chatFont.colourName, colour);
    measureLabel->textColor = colour;
    SendWrappedChat(u"[" + platform::Utf8ToUtf16(nameEdit->text) + u"] " + platform::Utf8ToUtf16(chatEdit->text));
    chatEdit->SetText("");
    rememberedEdit = nullptr;
}

// The lines are broken by the sender, at the width of its own chat list, and each goes out as a
// message of its own. Without a font each text measures 0 and so goes out in one piece.
void TOPMultiForm::SendWrappedChat(const std::u16string& text) {
    const engine::TDXFont* font = measureLabel->canvas->font;
    auto measure = [font](std::u16string_view line) { return font ? font->TextWidth(line) : 0; };
    for (const std::u16string& line : WrapChatText(text, chatFont.width, measure)) Multi().SendChatToAll(line);
}

void TOPMultiForm::LockClicked() {
    Multi().SetLobbyValue(LockField, lockBox->checked ? 1 : 0);
}

void TOPMultiForm::ReadyClicked() {
    Multi().SetLobbyValue(ReadyField, lockBox->checked ? 1 : 0);
}

// Also makes the set-up forget what it was built from, so the next refresh reads the map and runs
// the set-up again even if the tables are unchanged.
void TOPMultiForm::ClearChat() {
    setup.Forget();
    chatRecordsShown = 0;
    chatList->Clear();
    chatEdit->SetText("");
}

// --- The panels' choices ---

void TOPMultiForm::ColourChanged(shell::TDXImageComboBox* combo) {
    auto* line = dynamic_cast<TStrana*>(combo->parent);
    // The chosen entry is only an index into the line's choices, whose values may have gaps: with
    // the values 0, 3 and 5, entry 1 sends colour 3. No choice, or an index past the list, sends
    // nothing.
    if (!line || combo->chosenIndex < 0 || combo->chosenIndex >= static_cast<int32_t>(line->colourChoices.size()))
        return;
    const int32_t colour = line->colourChoices[static_cast<size_t>(combo->chosenIndex)].value;
    Multi().SetLobbyValue(ColourField, colour);
    // Colours 1 to 8 are shown as the box's background with the text hidden; any other value shows
    // "?" without a background. This happens at once, before the host's table returns.
    if (colour >= 1 && colour <= 8) {
        combo->SetBackColour(LobbyColourTable[static_cast<size_t>(colour)]);
        combo->SetTextVisible(false);
    } else {
        combo->SetBackColour(-1);
        combo->SetText("?");
        combo->SetTextVisible(true);
    }
}

void TOPMultiForm::PositionChanged(shell::TDXImageComboBox* combo) {
    auto* line = dynamic_cast<TStrana*>(combo->parent);
    if (!line || combo->chosenIndex < 0 || combo->chosenIndex >= static_cast<int32_t>(line->positionChoices.size()))
        return;
    Multi().SetLobbyValue(PositionField, line->positionChoices[static_cast<size_t>(combo->chosenIndex)].value);
}

void TOPMultiForm::NationChanged(shell::TDXImageComboBox* combo) {
    auto* line = dynamic_cast<TStrana*>(combo->parent);
    if (!line || combo->chosenIndex < 0 || combo->chosenIndex >= static_cast<int32_t>(line->nationChoices.size()))
        return;
    Multi().SetLobbyValue(NationField, line->nationChoices[static_cast<size_t>(combo->chosenIndex)].value);
}

void TOPMultiForm::TeamLocationChanged(TMTeam* team, shell::TDXImageComboBox* combo) {
    if (!team || combo->chosenIndex < 0 || combo->chosenIndex >= static_cast<int32_t>(team->locationChoices.size()))
        return;
    // The entry carries its map team's index: a map whose teams leave gaps still sends the team it shows.
    Multi().SetLobbyValue(TeamLocationField, team->team, {}, 0,
                          team->locationChoices[static_cast<size_t>(combo->chosenIndex)].value);
}

void TOPMultiForm::SideLockChanged(shell::TDXImageCheckbox* box) {
    Multi().SetLobbyValue(SideLockField, box->checked ? 1 : 0);
}

// The index is checked here for both handlers below, which use it without a test of their own. The
// panel's kind decides how an entry becomes a value.
void TOPMultiForm::OptionChanged(shell::TDXImageComboBox* combo, int32_t index) {
    if (!optionsPanel || index < 0 || index >= MapOptionCount) return;
    if (optionsPanel->kinds[static_cast<size_t>(index)] == MapOptionKind::CheckBox) {
        CheckOptionChanged(combo, index);
    } else {
        ListOptionChanged(combo, index);
    }
}

void TOPMultiForm::ListOptionChanged(shell::TDXImageComboBox* combo, int32_t index) {
    Multi().SetLobbyValue(OptionField, index, {}, 0, combo->chosenIndex);
}

// The list shows "on" first, so entry and value are opposites: entry 0 sends 1 and entry 1 sends
// 0. ApplyOptions turns the value back in the same way. The matching text becomes the hint, which
// Tick shows in the status line while the box has the focus.
void TOPMultiForm::CheckOptionChanged(shell::TDXImageComboBox* combo, int32_t index) {
    const int32_t entry = combo->chosenIndex;
    Multi().SetLobbyValue(OptionField, index, {}, 0, 1 - entry);
    const MapOption& option = CurrentMapDescription.options[static_cast<size_t>(index)];
    combo->hint = entry == 0 ? option.onText : option.offText;
}

void TOPMultiForm::LobbyOptionClicked(shell::TDXImageCheckbox* box, int32_t index) {
    // A client's boxes only show the host's options: the host takes field 11 from nobody else.
    TMulti& multi = Multi();
    if (!multi.Connected() || !multi.Hosting()) return;
    multi.SetLobbyValue(OptionField, index, {}, 0, box->checked ? 1 : 0);
}

// Shows the held options in the controls: the map's own options, the host's lock and the three
// lobby boxes. FormShow calls it for both roles, RefreshFromTables only for a client.
void TOPMultiForm::ApplyOptions() {
    TMulti& multi = Multi();
    const MultiGame game = multi.Held().game;
    // 1.
    if (optionsPanel) {
        for (int32_t i = 0; i < MapOptionCount; ++i) {
            shell::TDXImageComboBox* combo = optionsPanel->combos[static_cast<size_t>(i)];
            if (!combo || !combo->visible) continue;
            const int32_t v = game.mapParams[static_cast<size_t>(i)];
            // A check option with value 1 is entry 0, with value 0 entry 1; a list option's value
            // is its entry.
            const int32_t entry = optionsPanel->kinds[static_cast<size_t>(i)] == MapOptionKind::CheckBox ? 1 - v : v;
            const auto& items = combo->listBox->items;
            // A value the list has no entry for leaves the box as it is.
            if (entry < 0 || entry >= static_cast<int32_t>(items.size())) continue;
            // The list's selection, the chosen index and the text describe one choice and have to
            // be set together.
            combo->listBox->selection = entry;
            combo->chosenIndex = entry;
            combo->SetText(platform::Utf16ToUtf8(items[static_cast<size_t>(entry)]));
        }
    }
    // 2.
    if (multi.Hosting()) {
        // The lock is only being shown here, so the handler is off and nothing is sent back to the
        // host.
        const auto change = std::exchange(lockBox->onChange, nullptr);
        lockBox->SetChecked(multi.LockedCopy() != 0);
        lockBox->onChange = change;
    }
    // 3.
    const bool coloursBefore = randomColoursBox->checked;
    const bool sharedBefore = sharedSidesBox->checked;
    randomPositionsBox->SetChecked(game.mapParams[RandomPositionsOption] > 0);
    randomColoursBox->SetChecked(game.mapParams[RandomColoursOption] > 0);
    sharedSidesBox->SetChecked(game.mapParams[SharedSidesOption] > 0);
    // 4.
    if ((randomColoursBox->checked != coloursBefore || sharedSidesBox->checked != sharedBefore) && multi.Connected()) {
        // The held table version may be the same, and RefreshLobbySetup would then do nothing;
        // RunAgain forces the run without another map reading. Should this method be entered again
        // from the refresh, the boxes already match the options and it goes no deeper.
        setup.RunAgain();
        RefreshFromTables();
    }
}

// --- Tabs ---

void TOPMultiForm::TabClicked(int32_t n) {
    // The five boxes act as one choice: checking another selects its tab, and the current one,
    // when clicked off, is checked again so that one tab stays chosen.
    shell::TDXImageCheckbox* tab = tabs[static_cast<size_t>(n)];
    if (tab->checked) {
        if (n != currentTab) SelectTab(n);
    } else if (n == currentTab) {
        tab->SetChecked(true);
    }
}

void TOPMultiForm::SelectTab(int32_t n) {
    // Set before the others are unchecked: a handler run by that change then sees that its tab is
    // no longer the current one and leaves it off.
    currentTab = n;
    for (int32_t k = 1; k <= 5; ++k) {
        if (k != n && tabs[static_cast<size_t>(k)]->checked) tabs[static_cast<size_t>(k)]->SetChecked(false);
    }
    for (int32_t k = 1; k <= 5; ++k) {
        if (TDXControl* panel = panels[static_cast<size_t>(k)]) panel->SetVisible(false);
    }
    if (TDXControl* panel = panels[static_cast<size_t>(n)]) panel->SetVisible(true);
}

// --- Settings, the start and the joins ---

void TOPMultiForm::SendTeamSide(int32_t team, int32_t side, bool takeOver) {
    // Only what the host gives out: it takes its own client's settings unchecked.
    if (team < 0 || team > HighestTeam || side < -1 || side > HighestSide) return;
    // A take-over is marked by -1 in the fourth value, and side -1 goes out as 255: team 3 with no
    // side given sends 3, 0 and 255.
    Multi().SetLobbyValue(TeamSideField, team, {}, takeOver ? -1 : 0, side < 0 ? FreeSideValue : side);
}

// Keeps the reason besides showing it: the start command repeats it in a message, and
// RefreshFromTables compares it with the caption to remove only its own text.
void TOPMultiForm::SetStartError(const std::u16string& reason) {
    startBlocked = true;
    startReason = reason;
    statusLabel->SetCaption(reason);
}

void TOPMultiForm::ShowJoinStatus(const std::u16string& text) {
    joinResultLabel->SetCaption(text);
}

// Turns the last status text of hosting or joining into a message. The label is emptied first, so
// the same text is not shown again by the next call; without a text there is no message.
void TOPMultiForm::ShowJoinResult() {
    if (joinResultLabel->caption.empty()) return;
    const std::u16string text = joinResultLabel->caption;
    joinResultLabel->SetCaption(u"");
    ingame::ShowQuery(text, ingame::QueryOk, true);
}

void TOPMultiForm::CreateGame() {
    TMulti& multi = Multi();
    // Copied before Host(), so that the map chosen earlier is offered again whatever hosting does
    // to the game block.
    std::u16string mapText = multi.Game().mapName;
    setup.Forget();
    multi.Host();
    // Makes the next Tick query the servers and restart the rebuild period.
    lastServerQuery = 0;
    ShowJoinResult();
    if (!multi.Connected()) return;
    // Without an earlier map the first variant of the first folder is taken, joined as
    // "folder\variant".
    if (mapText.empty() && !mapFolders.empty()) {
        const std::u16string& folder = mapFolders.front();
        mapText = folder + u"\\" + (pak ? FirstMapVariant(*pak, folder) : FirstMapVariant(folder));
    }
    multi.SetLobbyValue(MapField, 0, mapText);
    // Shared sides start switched on. The value is set in three places, as a lobby value, in the
    // map description and in the box, because a refresh does not apply the options on the host.
    multi.SetLobbyValue(OptionField, SharedSidesOption, {}, 0, 1);
    CurrentMapDescription.options[SharedSidesOption].value = 1;
    sharedSidesBox->SetChecked(true);
}

void TOPMultiForm::JoinGame(const NetAddress& address) {
    NetAddress target = address;
    // An address given at the program's start takes the place of any passed in.
    if (shell::StartupSwitches.joinAtStart) {
        const shell::JoinAddress& given = shell::StartupSwitches.joinAddress;
        target = IpAddress(given.bytes, given.port);
    }
    Multi().Join(target);
    ShowJoinResult();
}

void TOPMultiForm::Command(int32_t id) {
    TMulti& multi = Multi();
    if (id == LobbyLeaveCommand) {
        multi.Leave();
        Hide();
        if (shell::TDXForm* back = returnForm.Get()) back->Show();
        return;
    }
    if (id == ServerJoinCommand) {
        JoinChosenServer();
        return;
    }
    if (id == KickCommand) {
        int16_t playerId = 0;
        auto* kick = dynamic_cast<TMKick*>(panels[KickTab]);
        // The id is used only when SelectedId reports a choice, so nobody is kicked without one.
        if (kick && kick->SelectedId(playerId)) multi.SetLobbyValue(KickField, playerId);
        return;
    }
    if (id == LobbyStartCommand) {
        // A blocked start shows its reason and sends nothing.
        if (startBlocked) {
            ingame::ShowQuery(startReason, ingame::QueryOk, true);
        } else {
            multi.SetReady(0);
        }
        return;
    }
    if (id >= JoinTeamCommand && id < JoinTeamCommand + 100) {
        // Position and nation go back to 0 before the team changes, as a position kept from the
        // old team could block the set-up.
        multi.SetLobbyValue(PositionField, 0);
        multi.SetLobbyValue(NationField, 0);
        // The team is the distance from the first id, 0 to 99; SendTeamSide drops those above the
        // highest team.
        SendTeamSide(id - JoinTeamCommand, -1, false);
        return;
    }
    if (id >= JoinTeamSideCommand && id < JoinTeamSideCommand + 100 * 100) {
        // Team and side share one number: 305 means team 3, side 5.
        const int32_t code = id - JoinTeamSideCommand;
        multi.SetLobbyValue(PositionField, 0);
        multi.SetLobbyValue(NationField, 0);
        SendTeamSide(code / 100, code % 100, false);
    }
}

void TOPMultiForm::FillKickList() {
    if (auto* kick = dynamic_cast<TMKick*>(panels[KickTab])) kick->Fill(Multi().Game());
}

void TOPMultiForm::JoinChosenServer() {
    auto* servers = dynamic_cast<TMServers*>(panels[ServersTab]);
    const ServerListEntry* chosen = servers ? servers->list.Selected() : nullptr;
    if (!chosen) return;
    // Copied, since the entry belongs to the server list and must not be relied on once leaving
    // and joining begin.
    const NetAddress address = chosen->address;
    TMulti& multi = Multi();
    if (multi.Connected()) {
        // The old connection is brought to its end at once instead of at a later timer step, as
        // the join follows directly.
        multi.Leave();
        multi.FinishLeave();
    }
    setup.Forget();
    // Hidden during the join, so that Show runs FormShow afresh for the new game. If the join
    // fails, the create and join form appears instead.
    Hide();
    JoinGame(address);
    if (multi.Connected()) {
        Show();
    } else if (shell::TDXForm* createJoin = CreateJoinRetunForm()) {
        createJoin->Show();
    }
}

// --- The lobby's place ---

TOPMultiForm* LobbyForm() {
    return lobbyForm.Get();
}

TOPMultiForm* MakeLobbyForm(TDXControl* desktop) {
    // There is only one lobby: a second call returns the form already made and ignores the desktop
    // it is given.
    if (TOPMultiForm* made = lobbyForm.Get()) return made;
    return TDXControl::Create<TOPMultiForm>(desktop, 0, 0, LobbyWidth, LobbyHeight, "OPMulti");
}

void HideLobbyForm() {
    TOPMultiForm* lobby = lobbyForm.Get();
    // Hide is called only on a visible form, so calling this without a lobby, or twice, does
    // nothing.
    if (lobby && lobby->visible) lobby->Hide();
}

}  // namespace net
