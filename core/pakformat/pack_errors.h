// The errors of the pack format layer. The pack reader decides what each one means for the program.
#pragma once

#include <string>

#include "platform/error.h"

namespace core {

// A pack's trailer or directory is damaged or hostile: "File " + path + " has corrupted header.".
class PackHeaderError : public platform::Error {
public:
    explicit PackHeaderError(const std::string& path)
        : platform::Error("File " + path + " has corrupted header."), path_(path) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One entry cannot be read or decoded; the message names the entry.
class PackEntryError : public platform::Error {
public:
    using platform::Error::Error;
};

// zlib refused a stream (damaged, cut short or out of memory); the message is zlib's own.
class ZlibError : public PackEntryError {
public:
    using PackEntryError::PackEntryError;
};

}  // namespace core
