// Tests of the sequence and film forms: their calls up noted while the recorder lives, and the fake clock with every
// sleep noted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "shell/video_forms.h"

namespace shell::video_test {

// Installed while it lives. A question is noted as "query <text> / <answer> / ..." and answered with `answer`; the
// other calls up are the test's to note.
class RecordingVideoFormHooks : public VideoFormHooks {
public:
    RecordingVideoFormHooks() { SetVideoFormHooks(this); }
    ~RecordingVideoFormHooks() override { SetVideoFormHooks(nullptr); }

    int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> answers) override {
        std::string line = "query " + Narrow(text);
        for (const std::u16string& option : answers) line += " / " + Narrow(option);
        calls.push_back(line);
        return answer;
    }

    static std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

    int32_t answer = 0;
    std::vector<std::string> calls;
};

// The clock in use while it lives: the test's fake clock, with every sleep noted (the tick it began at, its length).
class SleepLog final : public platform::Clock {
public:
    explicit SleepLog(platform::FakeClock& clock) : clock_(clock) { platform::SetClock(this); }
    ~SleepLog() override { platform::SetClock(&clock_); }
    uint32_t TickCount() override { return clock_.TickCount(); }
    void Sleep(uint32_t milliseconds) override {
        slept.emplace_back(clock_.TickCount(), milliseconds);
        clock_.Sleep(milliseconds);
    }
    // The lengths alone, in order.
    std::vector<uint32_t> Lengths() const {
        std::vector<uint32_t> lengths;
        for (const auto& [at, ms] : slept) lengths.push_back(ms);
        return lengths;
    }
    std::vector<std::pair<uint32_t, uint32_t>> slept;

private:
    platform::FakeClock& clock_;
};

}  // namespace shell::video_test
