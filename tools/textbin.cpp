// textbin: makes the text table file from its source.
//
//   textbin <source.txt> <texts.bin>
//
// The source holds UTF-8 lines "number<TAB>text" with the numbers ascending; numbers left out become empty texts.
// The table is written whole or not at all; a fault in the source is reported with its line and nothing is written.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "core/text_table_build.h"
#include "platform/file_io.h"
#include "tools/tool_usage.h"

namespace {

constexpr std::string_view UsageText = "usage: textbin <source.txt> <texts.bin>\n";

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    if (argc != 3) return tools::RefuseWithUsage(UsageText, 1);
    try {
        const std::vector<uint8_t> source = platform::ReadFileBytes(argv[1]);
        const std::vector<uint8_t> table = core::BuildTextTable(
            std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), argv[1]);
        const std::filesystem::path out(argv[2]);
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        platform::WriteFileAtomic(out, table);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "textbin: %s\n", e.what());
        return 1;
    }
    return 0;
}
