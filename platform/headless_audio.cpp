/*
 * Mixes sound into a ring in memory, with time given by the caller or by the platform clock
 * instead of by hardware. Open makes the mixer and sizes the ring; until it has succeeded,
 * Advance, Output and ClearOutput do nothing. Advance and the pacer hook both end in
 * MixMilliseconds, which turns time into frames and writes them behind the kept ones, dropping the
 * oldest. These three calls take the mixer's lock because the hook works on the same ring.
 */
#include "platform/headless_audio.h"

#include <algorithm>

#include "platform/clock.h"

namespace platform {

HeadlessAudioDevice::~HeadlessAudioDevice() {
    if (!mixer_) return;
    auto lock = mixer_->Enter();
    // Buffers may outlive the device; their calls then mix nothing.
    mixer_->SetPacer(nullptr);
}

bool HeadlessAudioDevice::Open(uint32_t outputRate) {
    if (mixer_) return true;
    if (outputRate < 100 || outputRate > 200000) {
        error_ = "Unsupported output rate " + std::to_string(outputRate);
        return false;
    }
    // At least one frame, since ring positions are taken modulo this. 5000 ms at 22,050 Hz keep
    // 110,250 frames.
    const size_t capacity = std::max<size_t>(1, size_t(options_.keepMs) * outputRate / 1000);
    kept_.assign(2 * capacity, 0);
    mixer_ = std::make_shared<AudioMixer>(outputRate);
    if (options_.followClock) {
        lastTick_ = CurrentClock().TickCount();
        mixer_->SetPacer([this] { FollowClock(); });
    }
    return true;
}

void HeadlessAudioDevice::FollowClock() {
    const uint32_t now = CurrentClock().TickCount();
    const uint32_t elapsed = TicksElapsed(lastTick_, now);
    // Set even when the elapsed time is then thrown away, so the next call counts from the new
    // clock.
    lastTick_ = now;
    // A clock that went back (another one was installed) starts the count afresh.
    if (elapsed > 0x7FFFFFFFu) return;
    MixMilliseconds(elapsed);
}

void HeadlessAudioDevice::MixMilliseconds(uint64_t milliseconds) {
    const uint64_t total = milliseconds * mixer_->OutputRate() + partFrame_;
    // At 44,100 Hz, 15 ms make 661,500 thousandths: 661 frames now and 500 carried, so the next 15
    // ms give 662.
    uint64_t frames = total / 1000;
    partFrame_ = total % 1000;
    const size_t capacity = kept_.size() / 2;
    if (frames > capacity) {
        // What would fall out of the kept output at once is only counted.
        mixer_->SkipLocked(frames - capacity);
        frames = capacity;
    }
    while (frames > 0) {
        const size_t write = (keptStart_ + keptCount_) % capacity;
        const uint32_t count = uint32_t(std::min<uint64_t>(frames, capacity - write));
        mixer_->MixLocked(kept_.data() + 2 * write, count);
        frames -= count;
        keptCount_ += count;
        if (keptCount_ > capacity) {
            keptStart_ = (keptStart_ + keptCount_ - capacity) % capacity;
            keptCount_ = capacity;
        }
    }
}

void HeadlessAudioDevice::Advance(uint32_t milliseconds) {
    if (!mixer_) return;
    auto lock = mixer_->Enter();
    MixMilliseconds(milliseconds);
}

std::vector<int16_t> HeadlessAudioDevice::Output() {
    if (!mixer_) return {};
    auto lock = mixer_->Enter();
    const size_t capacity = kept_.size() / 2;
    std::vector<int16_t> out;
    out.reserve(2 * keptCount_);
    for (size_t i = 0; i < keptCount_; ++i) {
        const size_t frame = (keptStart_ + i) % capacity;
        out.push_back(kept_[2 * frame]);
        out.push_back(kept_[2 * frame + 1]);
    }
    return out;
}

void HeadlessAudioDevice::ClearOutput() {
    if (!mixer_) return;
    auto lock = mixer_->Enter();
    // The carried part of a frame and the last tick stay, so clearing does not shift the timing.
    keptStart_ = 0;
    keptCount_ = 0;
}

}  // namespace platform
