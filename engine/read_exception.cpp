/*
 * Passes the message on to the platform::Error base and adds no state.
 */
#include "engine/read_exception.h"

namespace engine {

EReadException::EReadException(const std::string& message) : platform::Error(message) {}

}  // namespace engine
