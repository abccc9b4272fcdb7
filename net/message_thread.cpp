#include "net/message_thread.h"

namespace net {

void TMessageThread::DatagramReceived(const NetAddress& sender, size_t length, std::span<const uint8_t> bytes) {
    // A datagram past the receive buffer has only its first bytes here; its size alone drops it.
    DecodeResult read =
        length > bytes.size() ? DecodeResult{DropReason::TooLong, {}} : ReadDatagram(bytes.data(), length);
    if (read.reason != DropReason::None) {
        drops_.Add(read.reason);
        return;
    }
    taken_.fetch_add(1, std::memory_order_relaxed);
    MessageReceived(sender, read.message);
}

}  // namespace net
