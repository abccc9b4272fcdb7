// Reading a large compressed pack entry: the pack code (unseal, inflate to the exact source size, checks) against
// zlib's own inflate of the same stream. Every read of an entry hands out a new buffer, so zlib inflates into a
// new buffer too ("ratio"); "ratio_reused" compares with zlib inflating into one buffer made once.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_format.h"
#include "core/pakformat/seal.h"

namespace {

constexpr size_t SourceSize = size_t{64} << 20;

struct Fixture {
    std::vector<uint8_t> pack;
    core::PackDirectory directory;
    std::vector<uint8_t> stream;  // the entry's zlib stream, unsealed

    Fixture() {
        // Game-like text: words from a small vocabulary with numbers, compressible but not trivially so.
        static const char* const words[] = {"tank ",     "hex ",  "base ",  "crate ",   "side ",
                                            "order ",    "ruin ", "\r\n",   "VEHICLE ", "END_OF_",
                                            "\"name\" ", "TRUE ", "FALSE ", "{ note } "};
        std::vector<uint8_t> source;
        source.reserve(SourceSize + 16);
        uint32_t seed = 1;
        while (source.size() < SourceSize) {
            seed = seed * 1103515245u + 12345u;
            std::string_view w = words[(seed >> 16) % 14];
            source.insert(source.end(), w.begin(), w.end());
            if ((seed >> 8) % 5 == 0) {
                char number[12];
                int n = std::snprintf(number, sizeof number, "%u ", (seed >> 4) % 10000);
                source.insert(source.end(), number, number + n);
            }
        }
        source.resize(SourceSize);
        core::PackImageWriter writer;
        core::PackEntry entry = writer.Add("Maps\\big.txt", core::PackMethod::Compressed, source);
        pack = writer.Finish();
        directory = core::ParsePackDirectory(pack, "bench.TVP");
        stream.assign(pack.begin() + entry.dataOffset, pack.begin() + entry.dataOffset + entry.storedSize);
        core::ToggleBlockSeal(stream);
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

double ReadThroughPack(const Fixture& f) {
    auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes = core::ReadPackEntry(f.directory.entries[0], f.directory.directoryOffset, f.pack);
    benchmark::DoNotOptimize(bytes.data());
    if (bytes.size() != SourceSize) std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BareInflate(const Fixture& f, uint8_t* out) {
    auto start = std::chrono::steady_clock::now();
    uLongf size = SourceSize;
    if (uncompress(out, &size, f.stream.data(), f.stream.size()) != Z_OK || size != SourceSize) std::abort();
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BareInflateNewBuffer(const Fixture& f) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<uint8_t[]> out(new uint8_t[SourceSize]);
    BareInflate(f, out.get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both paths in one run, alternating, so the ratio compares like with like.
void BM_PackReadVersusInflate(benchmark::State& state) {
    const Fixture& f = TheFixture();
    std::vector<uint8_t> reused(SourceSize);
    double pack = 0, bare = 0, bareReused = 0;
    for (auto _ : state) {
        bare += BareInflateNewBuffer(f);
        bareReused += BareInflate(f, reused.data());
        pack += ReadThroughPack(f);
    }
    state.counters["ratio"] = pack / bare;
    state.counters["ratio_reused"] = pack / bareReused;
    state.counters["pack_ms"] = 1000 * pack / state.iterations();
    state.counters["zlib_ms"] = 1000 * bare / state.iterations();
    state.counters["stored_MiB"] = f.stream.size() / 1048576.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SourceSize));
}
BENCHMARK(BM_PackReadVersusInflate)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
