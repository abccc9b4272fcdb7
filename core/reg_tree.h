// Settings that outlive a run, as string values under one registry key per settings tree. Every value is read with a
// default, so a missing or unreadable value never fails; errors of the registry are never reported to callers.
//
// Key paths are "Software\Morvane\" + the sub-key in the current user's registry. Values are strings: texts as they
// are, flags "1" or "0", integers in decimal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class TRegTree {
public:
    // A tree that is not open: every value reads as its default and nothing is written.
    TRegTree() = default;

    bool IsOpen() const { return open_; }
    // The key path below the user's root, e.g. "Software\Morvane\Trevanor".
    const std::string& KeyPath() const { return keyPath_; }
    const std::string& SubKey() const { return subKey_; }

    // The stored value when it is at most 250 bytes (cut at its first zero byte); the default when it is missing,
    // longer or cannot be read.
    std::string ReadString(std::string_view name, std::string_view defaultValue) const;
    void WriteString(std::string_view name, std::string_view text);
    // True exactly when the value (default "1" or "0") is "1".
    bool ReadBool(std::string_view name, bool defaultValue) const;
    void WriteBool(std::string_view name, bool flag);
    // The value read as a decimal integer; the default when it is none.
    int32_t ReadInt(std::string_view name, int32_t defaultValue) const;
    void WriteInt(std::string_view name, int32_t value);

private:
    friend std::unique_ptr<TRegTree> OpenRegTree(std::string_view subKey);

    bool open_ = false;
    std::string keyPath_;
    std::string subKey_;
};

// The longest stored value that reads back; longer ones read as the default.
inline constexpr size_t MaxRegValueBytes = 250;

// Opens the tree "Software\Morvane\" + subKey. A key that cannot be opened (an empty or overlong component, a folder
// for the settings that cannot be found) gives a tree that is not open.
std::unique_ptr<TRegTree> OpenRegTree(std::string_view subKey);

// The three trees of the program.
inline constexpr std::string_view ProgramSubKey = "Trevanor";
inline constexpr std::string_view EditorSubKey = "Editor";

// The program's tree, opened when the settings start and kept for the whole run; a tree that is not open before.
TRegTree& ProgramSettings();
void OpenProgramSettings();
// The editor tree "Software\Morvane\Editor" (beside the program's tree), opened by the data set-up.
TRegTree& EditorSettings();
void OpenEditorSettings();
// The current profile's tree "Software\Morvane\Trevanor\" + the profile's name; reopened at every profile change.
TRegTree& ProfileSettings();
void OpenProfileSettings(std::string_view profileName);

// Closes the three trees (tests).
void ResetSettingsTrees();

}  // namespace core
