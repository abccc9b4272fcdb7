// Small integer helpers shared by the world, rendering, the interface and the shell.
#pragma once

#include <cstdint>

namespace core {

constexpr int32_t Min(int32_t a, int32_t b) {
    return a < b ? a : b;
}
constexpr int32_t Max(int32_t a, int32_t b) {
    return a > b ? a : b;
}
constexpr int32_t MinOf3(int32_t a, int32_t b, int32_t c) {
    return Min(Min(a, b), c);
}
constexpr int32_t MaxOf3(int32_t a, int32_t b, int32_t c) {
    return Max(Max(a, b), c);
}
// `a` with the bits of `mask` cleared.
constexpr uint8_t ClearBits(uint8_t a, uint8_t mask) {
    return static_cast<uint8_t>(a & ~mask);
}

}  // namespace core
