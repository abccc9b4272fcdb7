/*
 * Plays films and scripted sequences as forms that hand over to one another. TVideoForm gives a
 * path to its TAviPlayer, whose Draw pulls decoded frames into a surface and stretches it over the
 * back surface; when the player has hidden itself, the form's Tick opens the next film or goes on
 * through the hooks. TVexSeqForm links the sub-pack, loads a script, passes ticks and keys to the
 * sequence and ends in Finish, which unlinks and chooses what follows. The program-wide playing
 * flag lets TAviPlayer::Stop do its work once for each Open.
 */
#include "shell/video_forms.h"

#include <array>
#include <utility>

#include "core/data_setup.h"
#include "core/pak_link.h"
#include "core/path_services.h"
#include "core/text_table.h"
#include "engine/coded_text.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/pixel_format.h"
#include "engine/sequence_script.h"
#include "engine/soft_cursor.h"
#include "engine/sound_calls.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "platform/film_decoder.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"

namespace shell {

TVideoCells VideoCells;

// The hooks.

int32_t VideoFormHooks::ShowQuery(std::u16string_view /*text*/, std::span<const std::u16string> /*answers*/) {
    return 0;
}

// With no node to report, the question in TVexSeqForm::Finish is skipped, so the neutral ShowQuery
// is not reached from there.
std::optional<CampaignNodeChoice> VideoFormHooks::SelectedProgressNode() {
    return std::nullopt;
}

void VideoFormHooks::PlayCampaignMission(const std::string& /*saveName*/) {}

void VideoFormHooks::ShowDesktopAndForm(TDXControl* next) {
    if (next) next->Show();
}

namespace {

VideoFormHooks* gVideoFormHooks = nullptr;

VideoFormHooks& NeutralVideoFormHooks() {
    static VideoFormHooks hooks;
    return hooks;
}

// The bound operations of the film library.
platform::FilmLibrary gLibrary{};

// The file name of a path, without its folder, its extension changed to ".WAV".
std::string SoundTrackName(std::string_view path) {
    // Both separators count, and the folder is cut before the dot is looked for, so a dot in a
    // folder name does no harm. "films\a.b.tvp" gives "a.b.WAV"; a name without a dot just gains
    // the extension.
    const size_t slash = path.find_last_of("\\/");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name + ".WAV";
}

}  // namespace

VideoFormHooks& CurrentVideoFormHooks() {
    return gVideoFormHooks ? *gVideoFormHooks : NeutralVideoFormHooks();
}

void SetVideoFormHooks(VideoFormHooks* hooks) {
    gVideoFormHooks = hooks;
}

void BindVideoLibrary() {
    if (VideoCells.libraryBound) return;
    gLibrary = platform::CompiledFilmLibrary();
    VideoCells.libraryBound = true;
}

// The film player.

TAviPlayer::TAviPlayer() = default;
TAviPlayer::~TAviPlayer() = default;

void TAviPlayer::Init() {
    TDXControl::Init();
    onHide = [this](TDXControl*) { Stop(); };
    soundId = -1;
}

void TAviPlayer::Done() {
    // The film is closed before the surface that receives its frames is freed.
    Stop();
    videoSurface.reset();
}

void TAviPlayer::Tick() {
    Invalidate();
}

void TAviPlayer::Open(const std::string& path) {
    BindVideoLibrary();
    // Set before the film is opened, because Stop returns at once while the flag is down; the
    // failure branch below needs Stop to get as far as VidDone.
    VideoCells.playing = true;
    fullPath = core::IsAbsolutePath(path) ? path : platform::ProgramFolder() + path;
    soundName = SoundTrackName(fullPath);
    // A size of zero after VidInit is the sign of failure, so the sizes of the film before must
    // not linger here.
    videoWidth = 0;
    videoHeight = 0;
    gLibrary.VidInit(fullPath.c_str(), 0, &videoWidth, &videoHeight);
    if (videoWidth != 0 && videoHeight != 0) {
        videoSurface = std::make_unique<engine::TSurf>("AVISurf", this);
        videoSurface->InitBlank(videoWidth, videoHeight, true);
        Show();
    } else {
        Stop();
        Hide();
    }
}

void TAviPlayer::Stop() {
    if (!VideoCells.playing) return;
    if (soundId != -1) engine::CurrentSoundCalls().Stop(soundId, false);
    soundId = -1;
    // Cleared before Hide, since hiding runs onHide, which calls Stop again; the nested call then
    // returns at the guard and VidDone runs once.
    VideoCells.playing = false;
    Hide();
    gLibrary.VidDone();
}

void TAviPlayer::Draw() {
    if (!VideoCells.playing || !videoSurface) return;
    engine::TSurf* back = engine::DisplayState.back;
    if (!back) return;
    const int32_t w = engine::DisplayState.screenWidth, h = engine::DisplayState.screenHeight;
    // The sound starts with the first drawn frame, not in Open, and soundId keeps later draws from
    // starting it again.
    if (soundId == -1) {
        soundId = engine::CurrentSoundCalls().Play(soundName, false, 0, false);
        platform::Sleep(100);
    }
    back->FillRect(0, 0, w, h, engine::RgbColor(0));
    // When the surface cannot be locked the loop is skipped and `more` stays 1, so a failed lock
    // costs one picture and does not end the film.
    int32_t finished = 0, more = 1;
    if (videoSurface->Activate() && videoSurface->Lock()) {
        const int32_t format = engine::ScreenIs565 ? -1 : 0;
        // Draw holds the thread here until VidGetVideoFrame returns nonzero or VidNextFrame
        // returns 0. The sleep of 1 ms keeps the wait for a frame from spinning.
        while (finished == 0 && more != 0) {
            if (gLibrary.VidReady()) {
                finished = gLibrary.VidGetVideoFrame(0, 0, videoWidth, videoHeight, videoSurface->pixels,
                                                     videoSurface->pitch, format);
                more = gLibrary.VidNextFrame();
            } else {
                platform::Sleep(1);
            }
        }
        videoSurface->Unlock();
    }
    back->StretchFrom({0, 0, w, h}, *videoSurface, {0, 0, videoWidth, videoHeight});
    // Stopping after the stretch lets the last frame reach the back surface; Stop leaves
    // videoSurface in place, so the order is a matter of the picture only.
    if (more == 0) Stop();
    back->FillRect(0, 0, 2, h, engine::RgbColor(0));
}

// The intro form.

void TVideoForm::FormCreate() {
    requiredScreenMode = ScreenModeVideo;
    player = TDXControl::Create<TAviPlayer>(this, 0, 0, 320, 240, "AviPlayer");
}

void TVideoForm::FormShow() {
    engine::HideSoftCursor();
    SetBounds(0, 0, engine::DisplayState.screenWidth, engine::DisplayState.screenHeight);
    player->Open(firstVideo);
}

void TVideoForm::FormHide() {
    engine::ShowSoftCursor();
}

void TVideoForm::KeyDown(int32_t key, int32_t /*shift*/) {
    // Stop hides the player, and the next Tick takes that as the end of the film. Escape therefore
    // skips one film, not the whole intro.
    if (key == platform::VkEscape) player->Stop();
}

void TVideoForm::Tick() {
    // The player's visibility is the only signal that a film is over. A film that could not be
    // opened leaves it hidden too, so the next tick moves on by itself.
    if (player->visible) return;
    switch (step) {
        case 0: player->Open(SecondIntroVideo); break;
        case 1: player->Open(ThirdIntroVideo); break;
        case 2: {
            // Taken into a local handle before Hide runs, so the form shown below does not depend
            // on what hiding does to the member.
            ControlHandle<TDXControl> next = nextForm;
            Hide();
            CurrentVideoFormHooks().ShowDesktopAndForm(next.Get());
            // The increment below turns -1 into 0, so a form shown again runs through its films
            // from the start.
            step = -1;
            break;
        }
        default: break;
    }
    ++step;
}

// The sequence form.

void TVexSeqArea::Draw() {
    if (!form || !form->sequence) return;
    if (canvas->LockBitmap()) {
        form->sequence->Draw(&canvas->bitmap);
        if (form->sequence->WaitingForKey() && canvas->font) {
            const std::u16string text = core::GetText(SequenceGoOnText);
            const int32_t x = (width - canvas->font->TextWidth(text)) / 2;
            const int32_t y = height - canvas->font->lineHeight - SequenceGoOnMargin;
            canvas->TextOut(x, y, SequenceGoOnColour, SequenceGoOnColour, 0, text, 0, canvas->font->lineHeight + 2,
                            width - x);
        }
        canvas->Unlock();
    }
}

TVexSeqForm::TVexSeqForm(bool fullScreenMode) : fullScreen(fullScreenMode) {}
TVexSeqForm::~TVexSeqForm() = default;

TVexSeqForm* TVexSeqForm::CreateFullScreen(TDXControl* desktop, std::string name, int32_t left, int32_t top,
                                           int32_t width, int32_t height) {
    return TDXControl::Create<TVexSeqForm>(desktop, left, top, width, height, std::move(name), true);
}

TVexSeqForm* TVexSeqForm::CreateReceiver(TDXControl* desktop, std::string name, int32_t left, int32_t top,
                                         int32_t width, int32_t height) {
    return TDXControl::Create<TVexSeqForm>(desktop, left, top, width, height, std::move(name), false);
}

void TVexSeqForm::FormCreate() {
    engine::SetTextOutColour();
    if (!fullScreen) {
        background = TDXControl::Create<TDXImage>(this, 0, 0, width, height, "AsciiFormBkIm");
        background->LoadImage(ReceiverPicture, -1);
    }
    sequence = std::make_unique<engine::TVexXSeq>(-1);
    area = fullScreen ? TDXControl::Create<TVexSeqArea>(this, 0, 0, SequenceAreaWidth, SequenceAreaHeight, "VexSeqArea")
                      : TDXControl::CreateNamed<TVexSeqArea>(this, "AsciiArea");
    // Set only after the area has been created, which is why TVexSeqArea::Draw checks for a
    // missing form.
    area->form = this;
    requiredScreenMode = fullScreen ? ScreenModeVideo : ScreenModeMenu;
}

void TVexSeqForm::FormShow() {
    SetMusicMode(true);
    engine::CurrentSoundCalls().StopAll();
    engine::HideSoftCursor();
    sequence->Reset();
}

void TVexSeqForm::FormHide() {
    engine::ShowSoftCursor();
}

void TVexSeqForm::Draw() {
    canvas->FillRect(0, 0, 0, width, height);
}

bool TVexSeqForm::HandleEvent(TDXEvent& event) {
    if (event.isMouse) {
        if (event.kind == EventLeftDown && sequence->WaitingForKey()) sequence->KeyPressed(engine::SeqKeyEnter);
        return true;
    }
    if (event.kind != EventKeyDown) return false;
    switch (event.key) {
        case engine::SeqKeyEnter:
        case engine::SeqKeyEscape:
        case engine::SeqKeyLeft:
        case engine::SeqKeyUp:
        case engine::SeqKeyRight:
        case engine::SeqKeyDown: sequence->KeyPressed(event.key); return true;
        case engine::SeqKeyEnd: Finish(); return true;
        default: return false;
    }
}

void TVexSeqForm::Tick() {
    sequence->Tick();
    if (sequence->Finished()) Finish();
    Invalidate();
}

void TVexSeqForm::StartSequence(const std::string& scriptName) {
    // Starting another script before Finish loads it over the first without linking the pack
    // twice.
    if (!packLinked) {
        core::AddPakFile(core::GamePak(), SequencePackName);
        try {
            // If the sound packs refuse the link, the game pack's link is taken back and
            // packLinked is still false, so a later try starts clean.
            engine::CurrentSoundCalls().LinkPack(SequencePackName, true);
        } catch (...) {
            core::RemovePakFile(core::GamePak(), SequencePackName);
            throw;
        }
        packLinked = true;
    }
    try {
        sequence->Load(scriptName);
    } catch (...) {
        // A script that cannot be read leaves nothing linked behind it.
        packLinked = false;
        engine::CurrentSoundCalls().LinkPack(SequencePackName, false);
        core::RemovePakFile(core::GamePak(), SequencePackName);
        throw;
    }
}

void TVexSeqForm::Finish() {
    sequence->Stop();
    engine::ShowSoftCursor();
    Hide();
    // A second finish (End pressed again before the form went) has nothing left to unlink.
    if (packLinked) {
        // Lowered before the unlinking, so a nested call would not unlink again.
        packLinked = false;
        core::RemovePakFile(core::GamePak(), SequencePackName);
        engine::CurrentSoundCalls().LinkPack(SequencePackName, false);
    }
    VideoFormHooks& hooks = CurrentVideoFormHooks();
    if (!followUpSave.empty()) {
        const std::optional<CampaignNodeChoice> node = hooks.SelectedProgressNode();
        // Taking the first two characters is harmless on a shorter name, which simply does not
        // match; case does not matter, so "am03" counts as "AM".
        if (node && node->mission == SequenceQuestionMission && platform::FoldUpper(node->name.substr(0, 2)) == "AM") {
            const std::array<std::u16string, 2> answers = {core::GetText(SequenceFirstAnswerText),
                                                           core::GetText(SequenceSecondAnswerText)};
            // The answer index counts from 0 and the result from 1: the first answer stores 1, the
            // second 2.
            engine::SequenceResult = hooks.ShowQuery(core::GetText(SequenceQuestionText), answers) + 1;
        }
        hooks.PlayCampaignMission(followUpSave);
    } else if (TDXControl* next = nextForm.Get()) {
        hooks.ShowDesktopAndForm(next);
    }
    // Cleared last, so a second Finish neither starts the mission again nor shows the next form
    // again.
    nextForm = {};
    followUpSave.clear();
}

}  // namespace shell
