// tvscenario: writes a generated battle as a tvrun scenario, for the determinism checks.
//
//   tvscenario [--hostile] SEED TICKS
//
// The scenario (tests/fixtures/sim_scenario.h) goes to standard output; its commands lie in ticks 1..TICKS, so
// "tvrun --scenario FILE --ticks TICKS" replays it whole. --hostile writes the same battlefield with the hostile
// command stream instead. A wrong command line gives the usage on standard error and exit code 2.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/fixtures/sim_scenario.h"
#include "tools/tool_usage.h"

namespace {

constexpr const char* Usage = "usage: tvscenario [--hostile] SEED TICKS\n";

bool Number(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= lo && value <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(Usage);
    int first = 1;
    const bool hostile = argc > 1 && std::string_view(argv[1]) == "--hostile";
    if (hostile) first = 2;
    int64_t seed = 0, ticks = 0;
    if (argc != first + 2 || !Number(argv[first], 0, 4294967295LL, seed) ||
        !Number(argv[first + 1], 1, 100000000, ticks)) {
        return tools::RefuseWithUsage(Usage, 2);
    }
    const std::string text = hostile
                                 ? fixtures::HostileScenario(static_cast<uint32_t>(seed), static_cast<int32_t>(ticks))
                                 : fixtures::SimScenario(static_cast<uint32_t>(seed), static_cast<int32_t>(ticks));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
