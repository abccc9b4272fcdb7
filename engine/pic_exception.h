// The error of the picture drawing code: bad drawing arguments and frame data that fails its checks at load.
#pragma once

#include "platform/error.h"

namespace engine {

class EPicException : public platform::Error {
public:
    using platform::Error::Error;
};

}  // namespace engine
