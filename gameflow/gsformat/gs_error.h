// The read error of a game-state file: a damaged or foreign map or saved game. It carries the reader's text, the
// file's name and where the reader stood (the line of a text file, the byte offset of a binary one), so that the
// loader's caller can report it. It is the keyword files' read error, so one handler serves the rules and the game
// states.
#pragma once

#include <cstdint>
#include <string>

#include "core/keyword_reader.h"

namespace flow {

class EGameStateError : public core::EReadException {
public:
    enum class Where { Line, Byte };

    // The message is fileName + ": " + text + " at line n" (or " at byte n").
    EGameStateError(std::string text, std::string fileName, Where where, int64_t position);

    const std::string& Text() const { return text_; }
    const std::string& FileName() const { return fileName_; }
    Where Kind() const { return where_; }
    int64_t Position() const { return position_; }

private:
    std::string text_;
    std::string fileName_;
    Where where_;
    int64_t position_;
};

}  // namespace flow
