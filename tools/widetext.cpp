// widetext: turns a UTF-8 text into the UTF-16 form the game reads its word lists in.
//
//   widetext <source.txt> <list.wri>
//
// The result is a byte-order mark and the text in little-endian UTF-16, each line ending in CR LF (a source may end
// its lines in LF or CR LF; a leading UTF-8 byte-order mark is dropped). A source that is not UTF-8 is reported and
// nothing is written.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"
#include "tools/tool_usage.h"

namespace {

constexpr std::string_view UsageText = "usage: widetext <source.txt> <list.wri>\n";

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    if (argc != 3) return tools::RefuseWithUsage(UsageText, 1);
    try {
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(argv[1]);
        std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
        const std::u16string text = platform::Utf8ToUtf16(source);
        if (platform::Utf16ToUtf8(text) != source) {
            std::fprintf(stderr, "widetext: %s is not UTF-8\n", argv[1]);
            return 1;
        }
        std::vector<uint8_t> out{0xFF, 0xFE};
        auto put = [&out](char16_t c) {
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(static_cast<uint8_t>(c >> 8));
        };
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) put(u'\r');
            put(text[i]);
        }
        const std::filesystem::path target(argv[2]);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        platform::WriteFileAtomic(target, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "widetext: %s\n", e.what());
        return 1;
    }
    return 0;
}
