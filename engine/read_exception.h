// The error of a data file that cannot be read as its format says: the rules files raise it with messages that end
// in " (at line n)".
#pragma once

#include <string>

#include "platform/error.h"

namespace engine {

class EReadException : public platform::Error {
public:
    explicit EReadException(const std::string& message);
};

}  // namespace engine
