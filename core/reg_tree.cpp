/*
 * A settings tree holds only a flag and its key names; each read or write of an open tree goes to
 * the registry. The typed functions all pass through ReadString and WriteString, which absorb
 * platform::Error. The program's three trees sit in one static holder, and reopening moves a new
 * tree into the same object, so references from the accessors stay valid.
 */
#include "core/reg_tree.h"

#include <charconv>

#include "platform/registry.h"

namespace core {

namespace {

constexpr std::string_view KeyRoot = "Software\\Morvane\\";

struct Trees {
    TRegTree program;
    TRegTree editor;
    TRegTree profile;
};

// Built at the first call, with all three trees closed, so the accessors work before anything is
// opened.
Trees& TheTrees() {
    static Trees trees;
    return trees;
}

std::string Decimal(int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so the conversion can't run out of
    // room. to_chars writes no terminating zero; the end comes from result.ptr.
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::unique_ptr<TRegTree> OpenRegTree(std::string_view subKey) {
    auto tree = std::make_unique<TRegTree>();
    tree->subKey_ = std::string(subKey);
    tree->keyPath_ = std::string(KeyRoot) + tree->subKey_;
    // The key itself comes into being with its first value; opening only needs a key and a place for the file.
    try {
        // Called only for its exception: if it throws, the tree stays closed, though its key path
        // is already filled in.
        platform::RegistryFile();
        tree->open_ = platform::IsValidRegistryKey(tree->keyPath_);
    } catch (const platform::Error&) {
        tree->open_ = false;
    }
    return tree;
}

std::string TRegTree::ReadString(std::string_view name, std::string_view defaultValue) const {
    if (!open_) return std::string(defaultValue);
    std::optional<std::string> value;
    try {
        value = platform::ReadRegistryValue(keyPath_, name);
    } catch (const platform::Error&) {
        return std::string(defaultValue);
    }
    // The limit applies to the whole stored value, before the cut at a zero byte. Without a zero
    // byte, find gives npos and substr keeps everything.
    if (!value || value->size() > MaxRegValueBytes) return std::string(defaultValue);
    return value->substr(0, value->find('\0'));
}

void TRegTree::WriteString(std::string_view name, std::string_view text) {
    if (!open_) return;
    try {
        platform::WriteRegistryValue(keyPath_, name, text);
    } catch (const platform::Error&) {
        // Settings are best effort: a value that cannot be stored keeps the one from before.
    }
}

bool TRegTree::ReadBool(std::string_view name, bool defaultValue) const {
    // The default counts only when ReadString falls back to it; a stored "true" or an empty text
    // reads as false even if the default is true.
    return ReadString(name, defaultValue ? "1" : "0") == "1";
}

void TRegTree::WriteBool(std::string_view name, bool flag) {
    WriteString(name, flag ? "1" : "0");
}

int32_t TRegTree::ReadInt(std::string_view name, int32_t defaultValue) const {
    std::string text = ReadString(name, Decimal(defaultValue));
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    // Text left over, as in "12ab", an empty text and a number beyond 32 bits all give the
    // default. from_chars also refuses leading spaces and a plus sign.
    if (result.ec != std::errc() || result.ptr != end) return defaultValue;
    return value;
}

void TRegTree::WriteInt(std::string_view name, int32_t value) {
    WriteString(name, Decimal(value));
}

TRegTree& ProgramSettings() {
    return TheTrees().program;
}

void OpenProgramSettings() {
    TheTrees().program = std::move(*OpenRegTree(ProgramSubKey));
}

TRegTree& EditorSettings() {
    return TheTrees().editor;
}

void OpenEditorSettings() {
    TheTrees().editor = std::move(*OpenRegTree(EditorSubKey));
}

TRegTree& ProfileSettings() {
    return TheTrees().profile;
}

void OpenProfileSettings(std::string_view profileName) {
    // The old tree is replaced even when the new one comes back closed, so later writes don't land
    // in the previous profile's key.
    TheTrees().profile = std::move(*OpenRegTree(std::string(ProgramSubKey) + "\\" + std::string(profileName)));
}

void ResetSettingsTrees() {
    Trees& trees = TheTrees();
    trees.program = TRegTree();
    trees.editor = TRegTree();
    trees.profile = TRegTree();
}

}  // namespace core
