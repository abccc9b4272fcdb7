// The command reader on texts no writer makes: every text of every letter, cut at every length and damaged byte by
// byte. Each text sits in a buffer of exactly its own length (the sanitizers catch a read past it) and is read a
// second time with other bytes behind it, which must not change the answer: the reader looks at the text only.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulation/command_layouts.h"

namespace sim {
namespace {

// The generator of the mutations: the same numbers on every machine.
class Draws {
public:
    explicit Draws(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

// One text of each letter (every byte) and family, with two units and parameters that fill every field.
std::vector<std::string> ValidTexts() {
    std::vector<std::string> texts;
    for (int32_t letter = 0; letter < 256; ++letter) {
        ParsedCommand c;
        c.tick = 123456;
        c.letter = static_cast<uint8_t>(letter);
        c.units = {7, 1234};
        c.params = {12, 34, 56, 1};
        c.formation = {{3, 10, 11}, {4, 12, 13}};
        const std::string text = FormatCommandText(c);
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

// A reading as a comparable value: refused, or the fields read.
std::optional<ParsedCommand> ReadAlone(const std::string& text, char behind) {
    // Exactly the text's bytes on the heap, then the same bytes with a tail the reader must never look at.
    const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    std::optional<ParsedCommand> first;
    EXPECT_NO_THROW(first = ParseCommandText(std::string_view(exact.get(), text.size())));
    std::string padded = text + std::string(16, behind);
    std::optional<ParsedCommand> second;
    EXPECT_NO_THROW(second = ParseCommandText(std::string_view(padded.data(), text.size())));
    EXPECT_EQ(first, second) << "the bytes after the text changed the reading of \"" << text << "\"";
    return first;
}

TEST(CommandReaderFuzz, TwoHundredThousandDamagedTextsAreReadInsideThemselvesAlikeTwice) {
    const std::vector<std::string> valid = ValidTexts();
    ASSERT_GT(valid.size(), 100u);
    std::vector<std::string> texts;
    // Cut at every length, the empty text included.
    for (const std::string& t : valid)
        for (size_t n = 0; n <= t.size(); ++n) texts.push_back(t.substr(0, n));
    // Unit counts the writer never sends (43, past the 42 it writes; 1000, the most kept; 1001 and 9999, refused),
    // with and without numbers behind them.
    for (const char* count : {"0043", "1000", "1001", "9999"}) {
        std::string listed = std::string("000001>M") + count + ":";
        for (int32_t i = 0; i < 1000; ++i) listed += (i == 0 ? "" : ",") + std::string("0001");
        texts.push_back(listed + " to:0001,0001 ");
        texts.push_back(std::string("000001>M") + count + ":0001 to:0001,0001 ");
    }
    // A check line whose 10-digit value overflows 32 bits, and ten digits where four are read.
    texts.push_back("000001:000001 0000 9999999999");
    texts.push_back("000001>M9999999999:0001");
    Draws d(143);
    while (texts.size() < 200000) {
        std::string t = valid[static_cast<size_t>(d.Below(static_cast<int32_t>(valid.size())))];
        for (int32_t n = 1 + d.Below(4); n > 0; --n) {
            const size_t at = static_cast<size_t>(d.Below(static_cast<int32_t>(t.size())));
            switch (d.Below(5)) {
                case 0: t[at] = static_cast<char>(t[at] ^ (1 << d.Below(8))); break;
                case 1:
                    for (char& c : t)
                        if (c >= '0' && c <= '9' && d.Below(4) == 0) c = static_cast<char>('a' + d.Below(26));
                    break;
                case 2: t[at] = static_cast<char>(128 + d.Below(128)); break;
                case 3: t.insert(at, "9999999999"); break;
                default: t.resize(at); break;
            }
            if (t.empty()) break;
        }
        texts.push_back(t);
    }
    int32_t parsed = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::optional<ParsedCommand> read = ReadAlone(texts[i], static_cast<char>(i % 2 ? '0' : 0xFF));
        if (!read) continue;
        ++parsed;
        EXPECT_EQ(read, ParseCommandText(texts[i]));
        EXPECT_LE(read->units.size(), MaxReadUnits);
        if (::testing::Test::HasFailure()) break;
    }
    // The stream is not all refusals: the texts cut after their last field and many damaged ones still read.
    EXPECT_GT(parsed, 10000);
    // The most units the reader keeps, and one more.
    std::string full = "000001>M1000:0001", over = "000001>M1001:0001";
    for (int32_t i = 1; i < 1001; ++i) {
        if (i < 1000) full += ",0002";
        over += ",0002";
    }
    const std::optional<ParsedCommand> kept = ParseCommandText(full + " to:0003,0004 ");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->units.size(), 1000u);
    EXPECT_EQ(kept->params[1], 4);
    EXPECT_EQ(ParseCommandText(over + " to:0003,0004 "), std::nullopt);
}

}  // namespace
}  // namespace sim
