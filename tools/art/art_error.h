// The errors of the art tools: a bad picture, catalogue or set, named in the message.
#pragma once

#include "platform/error.h"

namespace art {

class EArtError : public platform::Error {
public:
    using platform::Error::Error;
};

}  // namespace art
