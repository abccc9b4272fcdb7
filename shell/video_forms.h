// The video forms: the film player that shows the intro films over the whole screen with their sound tracks, the
// intro form that plays the three intro films in turn, and the sequence form that runs a briefing or intro sequence
// full screen or inside the picture of a receiver.
//
// The films are decoded by the compiled-in film library (platform/film_decoder.h), bound once. The sequence form
// reaches the campaign screen, the query box and the game screen through VideoFormHooks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
class TVexXSeq;
}  // namespace engine

namespace shell {

class TDXImage;

// What the sequence form asks of the screens above it. The default object is neutral: the query box answers 0, no
// progress node is selected, no campaign mission starts, and the form that follows a sequence is shown alone.
struct CampaignNodeChoice {
    int32_t mission = 0;
    std::string name;  // the node's save name
};
class VideoFormHooks {
public:
    virtual ~VideoFormHooks() = default;
    // The query box with the text and its answers; the index of the answer chosen.
    virtual int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> answers);
    // The progress node selected on the campaign screen, if any.
    virtual std::optional<CampaignNodeChoice> SelectedProgressNode();
    // Starts the campaign mission that follows the save of that name and shows the game screen.
    virtual void PlayCampaignMission(const std::string& saveName);
    // Shows the desktop picture form, then `next`.
    virtual void ShowDesktopAndForm(TDXControl* next);
};
// The hooks in use; SetVideoFormHooks(nullptr) restores the neutral ones. The caller keeps them alive while set.
VideoFormHooks& CurrentVideoFormHooks();
void SetVideoFormHooks(VideoFormHooks* hooks);

// The program-wide cells of the films: the library bound (by the first film), and a film playing (from
// TAviPlayer::Open to TAviPlayer::Stop).
struct TVideoCells {
    bool libraryBound = false;
    bool playing = false;
};
extern TVideoCells VideoCells;

// Binds the film library's five operations, on the first call only. The library is part of the program, so binding
// cannot fail.
void BindVideoLibrary();

// The film player: each screen frame it fetches the frames that are due into its surface "AVISurf" and stretches
// that over the whole back surface, a black bar 2 pixels wide at the left edge. The sound track, the film's file name
// with the extension ".WAV" from the sound packs, starts 100 ms before the first frame is fetched.
class TAviPlayer : public TDXControl {
public:
    // Out of line, where the surface type is complete.
    TAviPlayer();
    // Hiding the player stops it.
    void Init() override;
    void Done() override;
    void Draw() override;
    // Drawn every frame.
    void Tick() override;

    // Plays the film `path` (absolute, or in the program folder). A film that cannot be played stops at once and
    // leaves the player hidden; one that can shows it.
    void Open(const std::string& path);
    // Nothing unless a film plays: stops the sound track at once, hides the player and closes the film.
    void Stop();

    // The fields, in the order of the definition.
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    std::unique_ptr<engine::TSurf> videoSurface;
    int32_t soundId = -1;  // -1: the sound track has not been started
    std::string fullPath;
    std::string soundName;

protected:
    ~TAviPlayer() override;
};

// The intro films at start-up.
inline constexpr const char* SecondIntroVideo = "Data4.tvp";
inline constexpr const char* ThirdIntroVideo = "Data4b.tvp";

// Plays its first film, then "Data4.tvp" and "Data4b.tvp" (a film that cannot be played is passed over on the next
// tick), and then shows the desktop picture and the next form. Escape ends the film that plays.
class TVideoForm : public TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void KeyDown(int32_t key, int32_t shift) override;
    void Tick() override;

    TAviPlayer* player = nullptr;
    std::string firstVideo;
    int32_t step = 0;
    ControlHandle<TDXControl> nextForm;

protected:
    ~TVideoForm() override = default;
};

class TVexSeqForm;

// The sequence's drawing area: the sequence draws into the area's part of the back surface.
class TVexSeqArea : public TDXControl {
public:
    void Draw() override;

    TVexSeqForm* form = nullptr;

protected:
    ~TVexSeqArea() override = default;
};

// The line at the foot of a sequence's picture while it waits for a key: which key goes on.
inline constexpr int32_t SequenceGoOnText = 988;
inline constexpr int32_t SequenceGoOnColour = 0xFFFFFF;
inline constexpr int32_t SequenceGoOnMargin = 8;
// The size of a sequence's picture.
inline constexpr int32_t SequenceAreaWidth = 640;
inline constexpr int32_t SequenceAreaHeight = 480;
// The sub-pack of the sequences, linked into the game pack and the sound packs while one runs.
inline constexpr std::string_view SequencePackName = "data5";
inline constexpr const char* ReceiverPicture = "receiver.tga";
// The question asked after the sequence of mission 11 of the "AM" campaign, and its two answers.
inline constexpr int32_t SequenceQuestionText = 770;
inline constexpr int32_t SequenceFirstAnswerText = 771;
inline constexpr int32_t SequenceSecondAnswerText = 772;
inline constexpr int32_t SequenceQuestionMission = 11;

// A video sequence, full screen (a 640 x 480 area at the top left, in the video mode) or in receiver mode (the area
// "AsciiArea" of the UI parameters over the picture "receiver.tga", in the menu mode).
class TVexSeqForm : public TDXForm {
public:
    // Out of line, where the sequence type is complete.
    explicit TVexSeqForm(bool fullScreenMode);
    static TVexSeqForm* CreateFullScreen(TDXControl* desktop, std::string name, int32_t left, int32_t top,
                                         int32_t width, int32_t height);
    static TVexSeqForm* CreateReceiver(TDXControl* desktop, std::string name, int32_t left, int32_t top, int32_t width,
                                       int32_t height);

    void FormCreate() override;
    // Music mode, every sound stopped, the cursor hidden, the sequence from its start.
    void FormShow() override;
    void FormHide() override;
    // Mouse events are taken; a left click while the sequence waits for a key goes on as Enter does, others do
    // nothing. Enter, Escape and the arrow keys go to the sequence, End finishes it.
    bool HandleEvent(TDXEvent& event) override;
    // The whole form black first: the sequence's picture covers only its area, and nothing of the picture before
    // the form may stay round it.
    void Draw() override;
    void Tick() override;

    // Links the sub-pack "data5" into the game pack and the sound packs, then loads the script. A script that does
    // not load unlinks the sub-pack again before its error goes on.
    void StartSequence(const std::string& scriptName);
    // Stops the sequence, hides the form and unlinks the sub-pack; then, with a follow-up save, asks the question of
    // mission 11 of the "AM" campaign when that node is selected and starts the follow-up mission; else shows the
    // desktop picture and the next form. Both are cleared.
    void Finish();

    // The fields, in the order of the definition.
    bool fullScreen = true;
    std::unique_ptr<engine::TVexXSeq> sequence;
    TVexSeqArea* area = nullptr;
    TDXImage* background = nullptr;
    std::string followUpSave;
    ControlHandle<TDXControl> nextForm;
    bool packLinked = false;

protected:
    ~TVexSeqForm() override;
};

}  // namespace shell
