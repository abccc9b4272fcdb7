#include "core/tmutex.h"

#include "platform/error.h"

namespace core {

void TMutex::Enter() {
    // The owner would pass the system mutex of old, or hang on ours: stop it before it waits.
    TREV_ASSERT(owner_.load() != std::this_thread::get_id(), "TMutex entered twice by one thread");
    mutex_.lock();
    if (held_) {
        mutex_.unlock();
        TREV_ASSERT(false, "TMutex held while free");
    }
    held_ = true;
    owner_.store(std::this_thread::get_id());
}

void TMutex::Leave() {
    TREV_ASSERT(owner_.load() == std::this_thread::get_id(), "TMutex left by a thread that did not enter it");
    TREV_ASSERT(held_, "TMutex left while not held");
    held_ = false;
    owner_.store(std::thread::id());
    mutex_.unlock();
}

}  // namespace core
