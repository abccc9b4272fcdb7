/*
 * Builds the full message for the base exception and keeps its parts for callers to query.
 */
#include "gameflow/gsformat/gs_error.h"

#include <utility>

namespace flow {
namespace {

std::string Compose(const std::string& text, const std::string& fileName, EGameStateError::Where where,
                    int64_t position) {
    const char* at = where == EGameStateError::Where::Line ? " at line " : " at byte ";
    return fileName + ": " + text + at + std::to_string(position);
}

}  // namespace

// The base is initialised before the members, so Compose reads both strings before they are moved
// away.
EGameStateError::EGameStateError(std::string text, std::string fileName, Where where, int64_t position)
    : EReadException(Compose(text, fileName, where, position)),
      text_(std::move(text)),
      fileName_(std::move(fileName)),
      where_(where),
      position_(position) {}

}  // namespace flow
