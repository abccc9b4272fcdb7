/*
 * Each draw loads its stream's slot of the seed table into sharedSeed, advances and scales it
 * there, and writes the new seed back to the slot. Since the load comes first, no draw depends on
 * which stream was drawn before. DrawRandomStream checks its stream number at run time; the
 * numbered functions pass constants and go straight to DrawFrom. The machine-local generator uses
 * the same arithmetic on an atomic of its own, so it touches neither the table nor sharedSeed. The
 * cells at the end let a state hasher read the seeds.
 */
#include "core/random_streams.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/clock.h"

namespace core {

namespace {

struct RandomSeeds {
    std::array<uint32_t, RandomStreamCount> seeds{};
    int selected = 1;
};

RandomSeeds seedTable;
uint32_t sharedSeed = 0;
std::atomic<uint32_t> machineLocalSeed{0};

// Relies on unsigned wrap-around modulo 2^32; the same product in a signed type could overflow,
// which is undefined. From seed 0 the sequence starts 1, 134775814.
uint32_t Advance(uint32_t seed) {
    return seed * 134775813u + 1u;
}

// The range is taken as unsigned, as the generator has always done; only the caller's range gives the result meaning.
int32_t Scale(uint32_t seed, int32_t n) {
    // Both factors must be widened before the multiplication, or the upper half that forms the
    // result is lost. Seed 2147483648 with n = 6 gives 3 * 2^32, so the draw is 3.
    const uint64_t product = static_cast<uint64_t>(seed) * static_cast<uint32_t>(n);
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

int32_t DrawShared(int32_t n) {
    sharedSeed = Advance(sharedSeed);
    return Scale(sharedSeed, n);
}

// Guards the table index: 0 or 23 throws here instead of reaching slot -1 or 22. The seed
// accessors therefore refuse MachineLocalStream too.
void CheckStream(int stream) {
    if (stream < 1 || stream > RandomStreamCount) {
        throw RandomStreamRangeError("Random stream " + std::to_string(stream) + " is out of range (1.." +
                                     std::to_string(RandomStreamCount) + ")");
    }
}

// The stream must already be known to lie in 1..22, as slot stream - 1 is taken unchecked. Without
// the store back through the reference, the stream would give the same value at every draw.
int32_t DrawFrom(int stream, int32_t n) {
    uint32_t& seed = seedTable.seeds[static_cast<size_t>(stream - 1)];
    sharedSeed = seed;
    const int32_t value = DrawShared(n);
    seed = sharedSeed;
    return value;
}

}  // namespace

int32_t RandomStream1(int32_t n) {
    return DrawFrom(1, n);
}
int32_t RandomStream2(int32_t n) {
    return DrawFrom(2, n);
}
int32_t RandomStream3(int32_t n) {
    return DrawFrom(3, n);
}
int32_t RandomStream4(int32_t n) {
    return DrawFrom(4, n);
}
int32_t RandomStream5(int32_t n) {
    return DrawFrom(5, n);
}
int32_t RandomStream6(int32_t n) {
    return DrawFrom(6, n);
}
int32_t RandomStream7(int32_t n) {
    return DrawFrom(7, n);
}
int32_t RandomStream8(int32_t n) {
    return DrawFrom(8, n);
}
int32_t RandomStream9(int32_t n) {
    return DrawFrom(9, n);
}
int32_t RandomStream10(int32_t n) {
    return DrawFrom(10, n);
}
int32_t RandomStream11(int32_t n) {
    return DrawFrom(11, n);
}
int32_t RandomStream12(int32_t n) {
    return DrawFrom(12, n);
}
int32_t RandomStream13(int32_t n) {
    return DrawFrom(13, n);
}
int32_t RandomStream14(int32_t n) {
    return DrawFrom(14, n);
}
int32_t RandomStream15(int32_t n) {
    return DrawFrom(15, n);
}
int32_t RandomStream16(int32_t n) {
    return DrawFrom(16, n);
}
int32_t RandomStream17(int32_t n) {
    return DrawFrom(17, n);
}
int32_t RandomStream18(int32_t n) {
    return DrawFrom(18, n);
}
int32_t RandomStream19(int32_t n) {
    return DrawFrom(19, n);
}
int32_t RandomStream20(int32_t n) {
    return DrawFrom(20, n);
}
int32_t RandomStream21(int32_t n) {
    return DrawFrom(21, n);
}
int32_t RandomStream22(int32_t n) {
    return DrawFrom(22, n);
}

int32_t DrawRandomStream(int stream, int32_t n) {
    // Has to come before CheckStream, which throws for the machine-local stream's number 0.
    if (stream == MachineLocalStream) return MachineLocalRandom(n);
    CheckStream(stream);
    return DrawFrom(stream, n);
}

void SeedRandomStreams(uint32_t seed) {
    // The stream seeds are themselves draws from this generator, so it is set first, and the loop
    // order decides which stream gets which seed. With seed 0 the first draw advances to 1 and
    // gives stream 1 the seed 0; the second advances to 134775814 and gives stream 2 the seed
    // 67387906.
    sharedSeed = seed;
    for (uint32_t& streamSeed : seedTable.seeds) {
        streamSeed = static_cast<uint32_t>(DrawShared(2147483647));
    }
    seedTable.selected = 1;
    // The loop leaves the state of its last draw in sharedSeed; this puts the selected stream's
    // seed there, as LoadRandomStream does.
    sharedSeed = seedTable.seeds[0];
    // Start-up and every game start come through here. The machine-local stream takes the clock, so that what only
    // this machine shows differs from run to run; the 22 streams above never see it.
    SeedMachineLocalRandom(platform::GetTickCount());
}

void SetRandomStreamSeed(int stream, uint32_t seed) {
    CheckStream(stream);
    seedTable.seeds[static_cast<size_t>(stream - 1)] = seed;
}

uint32_t RandomStreamSeed(int stream) {
    CheckStream(stream);
    return seedTable.seeds[static_cast<size_t>(stream - 1)];
}

int SelectedRandomStream() {
    return seedTable.selected;
}

// Storing the shared generator's seed into stream 1 here would hand stream 1 the seed of whichever stream was drawn
// last, so the saving machine's stream 1 would part from its peers'. Every draw already stores its stream's seed
// back, so the table is complete as it stands.
void SaveRandomStream() {}

void LoadRandomStream() {
    sharedSeed = seedTable.seeds[static_cast<size_t>(seedTable.selected - 1)];
}

int32_t MachineLocalRandom(int32_t n) {
    // A failed exchange puts the current value into seed, and next is worked out again from it, so
    // threads drawing at once each take a step of their own. Relaxed order is enough because the
    // seed guards no other data.
    uint32_t seed = machineLocalSeed.load(std::memory_order_relaxed);
    uint32_t next = Advance(seed);
    while (!machineLocalSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed)) next = Advance(seed);
    // Scales the local value, not a fresh load, which might already hold another thread's step.
    return Scale(next, n);
}

void SeedMachineLocalRandom(uint32_t seed) {
    machineLocalSeed.store(seed, std::memory_order_relaxed);
}

void ResetRandomStreams() {
    seedTable = RandomSeeds();
    sharedSeed = 0;
    machineLocalSeed.store(0, std::memory_order_relaxed);
}

namespace {

// The stream number is a template argument, so each stream gets its own function that needs only
// the hasher.
template <int Stream>
void HashStreamSeed(StateHasher& hasher) {
    hasher.Add(seedTable.seeds[Stream - 1]);
}

const StateCell randomStreamCells[] = {
    {"RandomStream1", Hashed, nullptr, HashStreamSeed<1>},
    {"RandomStream2", NotHashed, nullptr, HashStreamSeed<2>},
    {"RandomStream3", Hashed, nullptr, HashStreamSeed<3>},
    {"RandomStream4", NotHashed, nullptr, HashStreamSeed<4>},
    {"RandomStream5", Hashed, nullptr, HashStreamSeed<5>},
    {"RandomStream6", Hashed, nullptr, HashStreamSeed<6>},
    {"RandomStream7", Hashed, nullptr, HashStreamSeed<7>},
    {"RandomStream8", NotHashed, nullptr, HashStreamSeed<8>},
    {"RandomStream9", NotHashed, nullptr, HashStreamSeed<9>},
    {"RandomStream10", NotHashed, nullptr, HashStreamSeed<10>},
    {"RandomStream11", Hashed, nullptr, HashStreamSeed<11>},
    {"RandomStream12", Hashed, nullptr, HashStreamSeed<12>},
    {"RandomStream13", Hashed, nullptr, HashStreamSeed<13>},
    {"RandomStream14", Hashed, nullptr, HashStreamSeed<14>},
    {"RandomStream15", Hashed, nullptr, HashStreamSeed<15>},
    {"RandomStream16", Hashed, nullptr, HashStreamSeed<16>},
    {"RandomStream17", NotHashed, nullptr, HashStreamSeed<17>},
    {"RandomStream18", NotHashed, nullptr, HashStreamSeed<18>},
    {"RandomStream19", Hashed, nullptr, HashStreamSeed<19>},
    {"RandomStream20", NotHashed, nullptr, HashStreamSeed<20>},
    {"RandomStream21", NotHashed, nullptr, HashStreamSeed<21>},
    {"RandomStream22", NotHashed, nullptr, HashStreamSeed<22>},
};
// Ties the number of rows to RandomStreamCount at compile time. It doesn't compare names with
// template numbers, so those two must be kept in step by hand.
static_assert(std::size(randomStreamCells) == RandomStreamCount);

}  // namespace

std::span<const StateCell> RandomStreamCells() {
    return randomStreamCells;
}

}  // namespace core
