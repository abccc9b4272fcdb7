/*
 * Maps each drop reason to a fixed English name through a single switch. It keeps no state, so
 * calls from different threads do not affect each other.
 */
#include "net/drop_counts.h"

namespace net {

// The views point at string literals, which live as long as the program, so a caller may keep one
// without copying.
std::string_view DropReasonName(DropReason reason) {
    switch (reason) {
        case DropReason::None: return "taken";
        case DropReason::TooLong: return "too long";
        case DropReason::TooShort: return "too short";
        case DropReason::LengthOutOfRange: return "length out of range";
        case DropReason::SizeMismatch: return "size mismatch";
        case DropReason::BadMarker: return "bad marker";
        case DropReason::BadCheckValue: return "bad check value";
        case DropReason::UnknownType: return "unknown type";
        case DropReason::BadPayloadSize: return "bad payload size";
        case DropReason::BadText: return "bad text";
        case DropReason::BadField: return "bad field";
        case DropReason::NotPermitted: return "not permitted";
        case DropReason::RefusedValue: return "refused value";
        case DropReason::ControlByteInCommand: return "control byte in command";
        case DropReason::BadMessageIndex: return "bad message index";
        case DropReason::MessageListFull: return "message list full";
        case DropReason::NotFromHost: return "not from the host";
        case DropReason::OutOfTurn: return "out of turn";
        case DropReason::UnknownSender: return "unknown sender";
        case DropReason::WrongState: return "wrong state";
        case DropReason::OutOfSequence: return "out of sequence";
        case DropReason::ImplausibleTick: return "implausible tick";
        case DropReason::JoinRateLimited: return "join rate limited";
        // Count is the number of reasons and not a reason, so it gets the fallback text.
        case DropReason::Count: break;
    }
    // Also reached by a number cast to DropReason that matches no enumerator.
    return "?";
}

}  // namespace net
