// The heap line of the developer console, the multiplayer statistics and the frame-rate line.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// "TotAlloc: " + allocated + "  HeapSize: " + committed + " (TA-HS= " + (committed - allocated) + ")". Each number is
// written in decimal with a "." three characters from its end and a second "." seven characters from its end (after
// the first went in); a point that would fall before the first character goes to the very start, so 12345 is
// ".12.345". The difference gets its second point only where it falls inside the text, so it never starts with one.
std::string HeapStatusText(int64_t allocatedBytes, int64_t committedBytes);
// The same for the heap of this process: the bytes in use and the bytes the allocator holds from the system.
std::string HeapStatusText();

}  // namespace core
