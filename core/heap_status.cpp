/*
 * Formats two byte counts and their difference as one line, taking the counts from glibc's
 * mallinfo2 when the caller gives none.
 */
#include "core/heap_status.h"

#include <malloc.h>

namespace core {

namespace {

void InsertPoint(std::string& text, std::ptrdiff_t charactersAfter) {
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(text.size()) - charactersAfter;
    text.insert(static_cast<size_t>(at < 0 ? 0 : at), 1, '.');
}

std::string Grouped(int64_t value, bool difference) {
    std::string text = std::to_string(value);
    InsertPoint(text, 3);
    // 1234567 becomes 1234.567, then 1.234.567. The size test counts the first point, so a
    // difference of 123456 stays 123.456.
    if (!difference || text.size() >= 8) InsertPoint(text, 7);
    return text;
}

}  // namespace

std::string HeapStatusText(int64_t allocatedBytes, int64_t committedBytes) {
    return "TotAlloc: " + Grouped(allocatedBytes, false) + "  HeapSize: " + Grouped(committedBytes, false) +
           " (TA-HS= " + Grouped(committedBytes - allocatedBytes, true) + ")";
}

std::string HeapStatusText() {
    struct mallinfo2 info = mallinfo2();
    // hblkhd, the mmapped bytes, is outside both uordblks and arena, so it is added to each.
    int64_t allocated = static_cast<int64_t>(info.uordblks + info.hblkhd);
    int64_t committed = static_cast<int64_t>(info.arena + info.hblkhd);
    return HeapStatusText(allocated, committed);
}

}  // namespace core
