// The text driver: a pack entry held in memory and read like a text file, character by character or line by line.
//
// Texts, settings and data files of every subsystem are read this way. Lines follow the one rule of 8-bit text
// (SplitTextLines, core/text_sources.h): a line ends at CR LF, at a lone CR or at a lone LF, and the line end is not
// part of the line. The text ends at the end of the data; reading on gives the end-of-file character (code 26). Bytes
// come as they are stored; where they turn into UTF-16 they are taken as UTF-8, as everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace core {

class TPak;

// An input-output error of a text file, with the system's error number.
class InOutError : public platform::Error {
public:
    InOutError(int code, const std::string& message) : platform::Error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// The number a refused open gives (access denied), and the one for using a file that is not open.
inline constexpr int InOutAccessDenied = 5;
inline constexpr int InOutFileNotOpen = 103;

// The character a read gives at the end of a text.
inline constexpr char TextEndOfFile = 26;

enum class TextOpenMode { Read, Rewrite, Append };

class PakTextFile {
public:
    PakTextFile() = default;
    // Releases what the file still holds.
    ~PakTextFile() { Close(); }
    PakTextFile(const PakTextFile&) = delete;
    PakTextFile& operator=(const PakTextFile&) = delete;

    // Sets the closed file up on the whole text of an entry. `release` runs once, when the file closes (the pack's
    // driver releases its hold of the entry there). Whatever the file held before is released first.
    void Assign(std::string name, std::vector<uint8_t> data, std::function<void()> release = {});
    // Sets the file up on nothing: opening it fails with "Cannot open " + `name`.
    void AssignMissing(std::string name);

    // Only reading opens: any other mode, or a file set up on nothing, raises InOutError 5 "Cannot open " + the
    // name asked for. Opening again starts over at the first character.
    void Open(TextOpenMode mode = TextOpenMode::Read);
    bool IsOpen() const { return open_; }
    // Frees the text and runs the release. The file is then set up on nothing; closing again does nothing.
    void Close();

    // At the end of the text. Raises InOutError 103 on a file that is not open, as the reads do.
    bool Eof() const;
    // The next character as it stands (CR and LF too); the end-of-file character at the end.
    char ReadChar();
    // The characters up to the next line end, which is passed over; "" at the end.
    std::string ReadLine();

    // The entry name the file was set up on ("" when set up on nothing).
    const std::string& Name() const { return name_; }

private:
    void RequireOpen() const;

    std::string name_;
    std::string requestedName_;
    std::vector<uint8_t> data_;
    size_t position_ = 0;
    bool open_ = false;
    std::function<void()> release_;
};

// The pack's text driver: sets `file` up on the entry. A missing entry leaves it set up on nothing, so opening it
// fails with InOutError 5 "Cannot open " + name. An entry that is found but gives no bytes (one of stored size 0
// too) ends the program through FatalError with "Cannot open " + name. The file holds the entry until it closes.
void AssignTextFile(TPak& pak, PakTextFile& file, std::string_view name);

// Empties the list, then adds each line of the entry in order, through the text driver.
void LoadStringList(TPak& pak, std::vector<std::string>& list, std::string_view name);

}  // namespace core
