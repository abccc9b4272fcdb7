// wavsynth: makes the WAV files of a sound list, for the default sound pack.
//
//   wavsynth LIST FOLDER
//
// Each line of LIST names one sound by its path inside the pack, then its rate, channels and bits, then the parts it
// is made of, one after another. A path may hold brace lists, "{a,b,c}", and then names one file for each choice
// (each list in turn, the first varying slowest), all with the same sound:
//   tone:HZ:MS:LEVEL   a sine of HZ for MS milliseconds, peak LEVEL (in 16-bit units)
//   noise:MS:LEVEL     a burst of pseudo-random noise (the same on every run), peak LEVEL
//   silence:MS
//   notes:TEMPO:LEVEL:RUN  a run of notes, TEMPO steps a minute, peak LEVEL; RUN is a comma-separated list of notes,
//                      each a letter A to G, an optional "#" or "b", an octave 0 to 8 and an optional "/" + its
//                      length in steps (1 by default), or "r" (+ "/" + steps) for a rest: "C4/2,E4,G4,r/2,Bb3"
//   loop=START:END     a "cue " chunk whose two points give the loop region, in milliseconds from the start
// Tones and bursts rise and fall over their first and last 5 ms, so parts join without clicks; a note (A4 is 440 Hz,
// equal temperament) has two overtones and dies away over its length, as a plucked string does. Blank lines and lines
// starting with "#" are skipped. The files go below FOLDER (a file that would not change is left as it is, so a pack
// update appends only what changed). Every chunk has an even size: a reader of the cue chunk skips no pad byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/wav_writer.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view UsageText = "usage: wavsynth LIST FOLDER\n";

class SynthError : public platform::Error {
public:
    using platform::Error::Error;
};

struct SynthFormat {
    uint32_t rate = 22050;
    uint16_t channels = 1;
    uint16_t bits = 16;
};

uint32_t ParseNumber(const std::string& text, const std::string& what) {
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value > 0xFFFFFFFFul)
        throw SynthError("bad " + what + " \"" + text + "\"");
    return static_cast<uint32_t>(value);
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

// The rise and fall of a part, 0 to 1.
double SynthEnvelope(uint32_t frame, uint32_t frames, uint32_t rate) {
    const uint32_t ramp = std::max<uint32_t>(1, std::min(rate / 200, frames / 2));
    if (frame < ramp) return double(frame) / ramp;
    if (frames - frame <= ramp) return double(frames - frame) / ramp;
    return 1.0;
}

class SoundMaker {
public:
    explicit SoundMaker(SynthFormat format) : format_(format) {}

    uint32_t Frames() const { return frames_; }
    uint32_t Rate() const { return format_.rate; }
    uint32_t FramesOf(uint32_t ms) const { return static_cast<uint32_t>(uint64_t(ms) * format_.rate / 1000); }

    void Tone(uint32_t hz, uint32_t ms, uint32_t level) {
        const uint32_t frames = FramesOf(ms);
        for (uint32_t i = 0; i < frames; ++i) {
            const double phase = 2 * 3.14159265358979 * hz * (double(i) / format_.rate);
            Frame(level * std::sin(phase) * SynthEnvelope(i, frames, format_.rate));
        }
    }
    void Noise(uint32_t ms, uint32_t level) {
        const uint32_t frames = FramesOf(ms);
        for (uint32_t i = 0; i < frames; ++i) {
            noise_ = noise_ * 1664525u + 1013904223u;
            const double unit = (double(noise_ >> 16) - 32768.0) / 32768.0;
            Frame(level * unit * SynthEnvelope(i, frames, format_.rate));
        }
    }
    // A note of `hz` for `frames`: the fundamental with its second and third harmonic, struck at once and decaying to
    // a third, with the ramps of every part at both ends.
    void Note(double hz, uint32_t frames, uint32_t level) {
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / format_.rate;
            const double w = 2 * 3.14159265358979 * hz * t;
            const double voice = (std::sin(w) + 0.35 * std::sin(2 * w) + 0.15 * std::sin(3 * w)) / 1.5;
            const double decay = 1.0 - (2.0 / 3.0) * (double(i) / frames);
            Frame(level * voice * decay * SynthEnvelope(i, frames, format_.rate));
        }
    }
    void Rest(uint32_t frames) {
        for (uint32_t i = frames; i > 0; --i) Frame(0);
    }
    void Silence(uint32_t ms) {
        for (uint32_t i = FramesOf(ms); i > 0; --i) Frame(0);
    }
    // Whole frames, and an even number of bytes.
    std::vector<uint8_t> Data() {
        if (data_.size() % 2 != 0) Frame(0);
        return data_;
    }

private:
    void Frame(double value) {
        const int32_t sample = std::clamp(platform::RoundHalfEven32(value), -32768, 32767);
        for (uint16_t c = 0; c < format_.channels; ++c) {
            if (format_.bits == 8) {
                data_.push_back(static_cast<uint8_t>(128 + (sample >> 8)));
            } else {
                data_.push_back(static_cast<uint8_t>(sample & 0xFF));
                data_.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
            }
        }
        ++frames_;
    }

    SynthFormat format_;
    std::vector<uint8_t> data_;
    uint32_t frames_ = 0;
    uint32_t noise_ = 0x2545F491u;
};

// The paths a name with brace lists stands for: "a{b,c}d{e,f}" gives abde, abdf, acde, acdf.
std::vector<std::string> ExpandBraces(const std::string& name) {
    std::vector<std::string> names{""};
    size_t at = 0;
    while (at < name.size()) {
        const size_t open = name.find_first_of("{}", at);
        const std::string plain = name.substr(at, open == std::string::npos ? std::string::npos : open - at);
        for (std::string& n : names) n += plain;
        if (open == std::string::npos) break;
        const size_t close = name.find_first_of("{}", open + 1);
        if (name[open] == '}' || close == std::string::npos || name[close] == '{')
            throw SynthError("unmatched brace in " + name);
        const std::vector<std::string> choices = SplitOn(name.substr(open + 1, close - open - 1) + ",", ',');
        if (choices.empty() || std::any_of(choices.begin(), choices.end(), [](const auto& c) { return c.empty(); }))
            throw SynthError("an empty choice in " + name);
        std::vector<std::string> grown;
        for (const std::string& n : names)
            for (const std::string& c : choices) grown.push_back(n + c);
        names = std::move(grown);
        at = close + 1;
    }
    return names;
}

// The frequency of a note's name ("A4" 440 Hz, "C#5", "Bb3").
double NoteFrequency(const std::string& note) {
    static constexpr int Semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw SynthError("bad note \"" + note + "\"");
    int semitone = Semitones[note[0] - 'A'];
    size_t at = 1;
    if (note[at] == '#' || note[at] == 'b') semitone += note[at++] == '#' ? 1 : -1;
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') throw SynthError("bad note \"" + note + "\"");
    const int midi = 12 * (note[at] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A run of notes at a tempo of steps a minute.
void PlayNotes(SoundMaker& maker, uint32_t tempo, uint32_t level, const std::string& run) {
    if (tempo == 0) throw SynthError("a tempo of 0");
    for (const std::string& item : SplitOn(run, ',')) {
        const size_t slash = item.find('/');
        const std::string note = item.substr(0, slash);
        const uint32_t steps = slash == std::string::npos ? 1 : ParseNumber(item.substr(slash + 1), "note length");
        const uint32_t frames = static_cast<uint32_t>(uint64_t(maker.Rate()) * 60 * steps / tempo);
        if (note == "r") {
            maker.Rest(frames);
        } else {
            maker.Note(NoteFrequency(note), frames, level);
        }
    }
}

// One line of the list: the pack paths and the files' bytes.
std::pair<std::vector<std::string>, std::vector<uint8_t>> MakeSound(const std::string& line) {
    std::istringstream in(line);
    std::string name, rate, channels, bits, word;
    if (!(in >> name >> rate >> channels >> bits)) throw SynthError("a sound needs a name, a rate, channels and bits");
    SynthFormat format{ParseNumber(rate, "rate"), static_cast<uint16_t>(ParseNumber(channels, "channel count")),
                       static_cast<uint16_t>(ParseNumber(bits, "bit count"))};
    if (format.rate < 100 || format.rate > 200000) throw SynthError("rate " + rate + " outside 100..200000");
    if (format.channels != 1 && format.channels != 2) throw SynthError("channels must be 1 or 2");
    if (format.bits != 8 && format.bits != 16) throw SynthError("bits must be 8 or 16");

    SoundMaker maker(format);
    std::optional<std::pair<uint32_t, uint32_t>> loop;
    while (in >> word) {
        if (word.rfind("loop=", 0) == 0) {
            std::vector<std::string> points = SplitOn(word.substr(5), ':');
            if (points.size() != 2) throw SynthError("loop=START:END wants two times");
            loop.emplace(ParseNumber(points[0], "loop start"), ParseNumber(points[1], "loop end"));
            continue;
        }
        std::vector<std::string> f = SplitOn(word, ':');
        if (f[0] == "tone" && f.size() == 4) {
            maker.Tone(ParseNumber(f[1], "frequency"), ParseNumber(f[2], "length"), ParseNumber(f[3], "level"));
        } else if (f[0] == "noise" && f.size() == 3) {
            maker.Noise(ParseNumber(f[1], "length"), ParseNumber(f[2], "level"));
        } else if (f[0] == "notes" && f.size() == 4) {
            PlayNotes(maker, ParseNumber(f[1], "tempo"), ParseNumber(f[2], "level"), f[3]);
        } else if (f[0] == "silence" && f.size() == 2) {
            maker.Silence(ParseNumber(f[1], "length"));
        } else {
            throw SynthError("unknown part \"" + word + "\"");
        }
    }
    if (maker.Frames() == 0) throw SynthError("the sound " + name + " is empty");

    std::vector<uint8_t> cues;
    if (loop) {
        const uint32_t start = maker.FramesOf(loop->first), end = maker.FramesOf(loop->second);
        if (start >= end || end > maker.Frames()) throw SynthError("the loop must lie inside the sound, start first");
        const core::WavCuePoint points[] = {{start, start}, {end, end}};
        cues = core::MakeCueChunk(points);
    }
    return {ExpandBraces(name), core::MakeWavFile(format.channels, format.rate, format.bits, maker.Data(), cues)};
}

int Synthesise(const fs::path& list, const fs::path& folder) {
    std::optional<fs::path> file = platform::ResolveExisting(list.string());
    if (!file) throw SynthError("no list " + list.string());
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(*file);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int number = 0;
    while (std::getline(text, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
        try {
            auto [names, wav] = MakeSound(line);
            for (const std::string& name : names) {
                std::string relative = name;
                for (char& c : relative)
                    if (c == '\\') c = '/';
                const fs::path target = folder / relative;
                std::error_code ec;
                if (fs::exists(target, ec) && platform::ReadFileBytes(target) == wav) continue;
                fs::create_directories(target.parent_path());
                platform::WriteFileAtomic(target, wav);
            }
        } catch (const SynthError& e) {
            throw SynthError(list.filename().string() + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    if (argc != 3) return tools::RefuseWithUsage(UsageText, 2);
    try {
        return Synthesise(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "wavsynth: " << e.what() << "\n";
        return 1;
    }
}
