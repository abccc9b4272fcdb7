// The chat form of a running multiplayer game ("ChatForm", laid out from the template "MultiChat"): a line of text
// for the players the diplomacy window chose as recipients, sent with its send button or Enter; its diplomacy button
// opens the diplomacy window over it, and cancel or Escape drops the text. Main thread.
#pragma once

#include <cstdint>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageEdit;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace net {

// The commands of the form: send, the diplomacy window, cancel (also the game screen's close of the chat).
inline constexpr int32_t ChatSendCommand = 693;
inline constexpr int32_t ChatDiplomacyCommand = 694;
inline constexpr int32_t ChatCancelCommand = 695;
inline constexpr int32_t ChatTitleText = 692;

class TChatForm : public shell::TDXForm {
public:
    void FormCreate() override;
    // Lays the form out again when the look changed since the last time; the focus to the edit.
    void FormShow() override;
    void Command(int32_t id) override;

    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* sendButton = nullptr;
    shell::TDXImageButton* diplomacyButton = nullptr;
    shell::TDXImageButton* cancelButton = nullptr;
    shell::TDXImageEdit* edit = nullptr;
    shell::TDXLabel* titleLabel = nullptr;
    int32_t laidOutIndex = -1;

protected:
    ~TChatForm() override = default;

private:
    void LayOut();
};

// The game screen's chat form, none without one.
TChatForm* ChatForm();
// Shows the chat form (Enter in a multiplayer game).
void ShowChatForm();

}  // namespace net
