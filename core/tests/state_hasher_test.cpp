// The state hash: its stream of bytes, fixed field by field, hashed with XXH3, whether values go in one by one, as
// blocks or as packed runs, and however the buffer splits the stream.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/state_table.h"

namespace core {
namespace {

// Blue's two bytes differ, so both the width of the underlying type and the order of its bytes
// show in the hash.
enum class Colour : uint16_t { Red = 3, Blue = 0x1234 };

// The default values are part of the fixed stream: AddFixture hashes a Sample{}, so a changed
// default, a new member or another order of members gives a value other than FixtureHash.
struct Sample {
    int8_t small = 5;
    uint64_t wide = 77;
    std::string name = "abc";
    std::array<int16_t, 3> run{-1, 0, 1};
};

// Holds members of fixed size only, with a gap behind `first` where int64_t is aligned to 8 bytes.
// The aggregate case below passes only if that gap stays out of the stream.
struct Plain {
    uint8_t first = 1;
    int64_t wide = -2;
    std::array<uint16_t, 2> pair{3, 4};
    Colour colour = Colour::Red;
};

// The fixed values of core/tests/state_hasher_model.py, in its order.
void AddFixture(StateHasher& h) {
    h.Add(int8_t{-2}, uint16_t{0xBEEF}, int32_t{-70000}, uint64_t{0x0123456789ABCDEF}, true, false, Colour::Blue, 1.5f,
          -0.25);
    h.Add(std::string("orders"), std::u16string(u"Zo\u00eb"));
    h.Add(std::array<int32_t, 4>{1, -1, 2, -2}, std::vector<uint8_t>{}, std::deque<int16_t>{7, -7});
    h.Add(Sample{});
    h.Add(std::unique_ptr<int32_t>{}, std::make_unique<int32_t>(9));
    h.AddPacked(uint8_t{1}, int32_t{-3}, std::array<uint8_t, 3>{4, 5, 6}, true);
    // 20,000 bytes of values in one call. The product wraps modulo 2^32, which is defined for
    // uint32_t, so the values do not depend on the platform.
    std::vector<uint32_t> big(5000);
    for (uint32_t i = 0; i < big.size(); ++i) big[i] = i * 2654435761u;
    h.Add(big);
    // A round adds 16 bytes in small pieces: 2 for the uint16_t, then 2 for the int16_t, 4 for the
    // array's count and 8 for its two elements. 3000 rounds make 48,000 bytes, which meet the
    // buffer's edges differently from the single block above.
    for (int32_t i = 0; i < 3000; ++i) {
        h.Add(static_cast<uint16_t>(i));
        h.AddPacked(static_cast<int16_t>(-i), std::array<int32_t, 2>{i, -i});
    }
}

// Computed by core/tests/state_hasher_model.py.
constexpr uint64_t FixtureHash = 11445122876956501426ull;

TEST(StateHasherTest, TheFixtureHashesToTheValueComputedFromTheStreamsDefinition) {
    StateHasher h;
    AddFixture(h);
    EXPECT_EQ(h.Value(), FixtureHash);
    // Taking the value on the way changes nothing.
    StateHasher looked;
    looked.Add(int8_t{-2});
    (void)looked.Value();
    StateHasher whole;
    whole.Add(int8_t{-2});
    EXPECT_EQ(looked.Value(), whole.Value());
}

TEST(StateHasherTest, BlocksAndPackedRunsAreTheStreamOfTheirFieldsOneByOne) {
    // `fast` and `slow` must put the same bytes into two separate hashers. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*fast)(StateHasher&);
        void (*slow)(StateHasher&);
    };
    const Case cases[] = {
        {"an array of int32 as a block",
         [](StateHasher& h) {
             h.Add(std::array<int32_t, 3>{1, -2, 3});
         },
         [](StateHasher& h) { h.Add(uint32_t{3}, int32_t{1}, int32_t{-2}, int32_t{3}); }},
        {"an array of bools as a block",
         [](StateHasher& h) {
             h.Add(std::array<bool, 2>{true, false});
         },
         [](StateHasher& h) { h.Add(uint32_t{2}, true, false); }},
        {"a string as a block", [](StateHasher& h) { h.Add(std::string("ab")); },
         [](StateHasher& h) { h.Add(uint32_t{2}, 'a', 'b'); }},
        {"a packed run",
         [](StateHasher& h) {
             // An array inside a packed run brings its count along: behind the colour come the
             // count 2, then -1 and 1, just as the Add of the array gives them below.
             h.AddPacked(uint8_t{7}, Colour::Red, std::array<int16_t, 2>{-1, 1}, false, 2.0);
         },
         [](StateHasher& h) {
             h.Add(uint8_t{7});
             h.Add(Colour::Red);
             h.Add(std::array<int16_t, 2>{-1, 1});
             h.Add(false);
             h.Add(2.0);
         }},
        {"several values, runs of scalars between a string and a vector",
         [](StateHasher& h) {
             h.Add(int8_t{-1}, uint32_t{9}, std::string("x"), true, std::vector<int16_t>{4}, 0.5f, Colour::Blue);
         },
         [](StateHasher& h) {
             h.Add(int8_t{-1});
             h.Add(uint32_t{9});
             h.Add(std::string("x"));
             h.Add(true);
             h.Add(std::vector<int16_t>{4});
             h.Add(0.5f);
             h.Add(Colour::Blue);
         }},
        {"an aggregate of scalars", [](StateHasher& h) { h.Add(Plain{}); },
         [](StateHasher& h) {
             h.Add(uint8_t{1});
             h.Add(int64_t{-2});
             h.Add(std::array<uint16_t, 2>{3, 4});
             h.Add(Colour::Red);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateHasher fast;
        StateHasher slow;
        c.fast(fast);
        c.slow(slow);
        // The byte counts are compared apart from the hashes, so a failure tells a missing or
        // extra byte from a wrong one.
        EXPECT_EQ(fast.ByteCount(), slow.ByteCount());
        EXPECT_EQ(fast.Value(), slow.Value());
    }
}

}  // namespace
}  // namespace core
