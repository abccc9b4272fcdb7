/*
 * Defines the shared display state with its values before set-up, and the lock functions around
 * one recursive mutex.
 */
#include "engine/display_cells.h"

namespace engine {

namespace {

// Built on first use, so locking does not depend on the order in which globals are initialised.
std::recursive_mutex& ScreenMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

TDisplayState DisplayState;
std::atomic<bool> WindowClosing{false};
std::atomic<uint32_t> Heartbeat{0};
std::atomic<int32_t> ScreenBufferIndex{0};
int32_t LetterSpacing = 0;
bool DisableVidMem = false;
std::atomic<bool> DisableAsyncMouse{false};
std::array<uint16_t, 65536> DepthColorTable{};
int32_t InterfaceIndex = 0;
bool GamePaused = false;
TCursorSurfaces CursorSurfaces;

void LockSurfaceMutex() {
    ScreenMutex().lock();
}

void UnlockSurfaceMutex() {
    ScreenMutex().unlock();
}

}  // namespace engine
