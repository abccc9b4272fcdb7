// The tables of game state. Every subsystem lists the mutable cells of the battlefield state it keeps in one table of
// StateCell entries: the cell's name, whether it is part of the state hash, its reset and its part of the hash. Reset
// and the per-tick hash loop over the tables, so a cell that is in its table is never forgotten by either.
//
// A cell that differs between the machines of one game (the viewing side, the selection, the message log) is in the
// table as not hashed: it is reset like the rest and left out of the hash.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct XXH3_state_s;

namespace core {

class StateHasher;

struct StateCell {
    std::string_view name;
    bool hashed = true;
    void (*reset)() = nullptr;
    void (*hash)(StateHasher& hasher) = nullptr;
};

inline constexpr bool Hashed = true;
// The cell differs between the machines of one game.
inline constexpr bool NotHashed = false;

namespace state_detail {

// Converts to any field type, so that the braces T{AnyField, ...} tell how many fields the aggregate T has.
struct AnyField {
    template <class T>
    operator T() const;
};
template <size_t>
using AnyFieldAt = AnyField;

template <class T, size_t... I>
constexpr bool BracesTake(std::index_sequence<I...>) {
    return requires {
        T{AnyFieldAt<I>{}...};
    };
}

inline constexpr size_t MaxFields = 40;

template <class T, size_t N = 0>
constexpr size_t FieldCount() {
    if constexpr (N > MaxFields) {
        return N;
    } else if constexpr (BracesTake<T>(std::make_index_sequence<N + 1>{})) {
        return FieldCount<T, N + 1>();
    } else {
        return N;
    }
}

template <class T>
inline constexpr bool IsString = false;
template <class C, class Tr, class A>
inline constexpr bool IsString<std::basic_string<C, Tr, A>> = true;
template <class C, class Tr>
inline constexpr bool IsString<std::basic_string_view<C, Tr>> = true;

template <class T>
inline constexpr bool IsOwningPointer = false;
template <class T, class D>
inline constexpr bool IsOwningPointer<std::unique_ptr<T, D>> = true;
template <class T>
inline constexpr bool IsOwningPointer<std::shared_ptr<T>> = true;

// Calls visit on every field of the aggregate in declaration order.
template <class T, class Visit>
void ForEachField(const T& value, Visit&& visit) {
    constexpr size_t N = FieldCount<T>();
    static_assert(N <= MaxFields, "an aggregate with this many fields needs a HashState of its own");
    // clang-format off
    if constexpr (N == 0) {
    } else if constexpr (N == 1) {
        auto& [f0] = value;
        (visit(f0));
    } else if constexpr (N == 2) {
        auto& [f0, f1] = value;
        (visit(f0), visit(f1));
    } else if constexpr (N == 3) {
        auto& [f0, f1, f2] = value;
        (visit(f0), visit(f1), visit(f2));
    } else if constexpr (N == 4) {
        auto& [f0, f1, f2, f3] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3));
    } else if constexpr (N == 5) {
        auto& [f0, f1, f2, f3, f4] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4));
    } else if constexpr (N == 6) {
        auto& [f0, f1, f2, f3, f4, f5] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5));
    } else if constexpr (N == 7) {
        auto& [f0, f1, f2, f3, f4, f5, f6] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6));
    } else if constexpr (N == 8) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7));
    } else if constexpr (N == 9) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8));
    } else if constexpr (N == 10) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9));
    } else if constexpr (N == 11) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10));
    } else if constexpr (N == 12) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11));
    } else if constexpr (N == 13) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12));
    } else if constexpr (N == 14) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13));
    } else if constexpr (N == 15) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14));
    } else if constexpr (N == 16) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15));
    } else if constexpr (N == 17) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16));
    } else if constexpr (N == 18) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17));
    } else if constexpr (N == 19) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18));
    } else if constexpr (N == 20) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19));
    } else if constexpr (N == 21) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20));
    } else if constexpr (N == 22) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21));
    } else if constexpr (N == 23) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22));
    } else if constexpr (N == 24) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23));
    } else if constexpr (N == 25) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24));
    } else if constexpr (N == 26) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25));
    } else if constexpr (N == 27) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26));
    } else if constexpr (N == 28) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27));
    } else if constexpr (N == 29) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28));
    } else if constexpr (N == 30) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29));
    } else if constexpr (N == 31) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30));
    } else if constexpr (N == 32) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31));
    } else if constexpr (N == 33) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32));
    } else if constexpr (N == 34) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33));
    } else if constexpr (N == 35) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34));
    } else if constexpr (N == 36) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34), visit(f35));
    } else if constexpr (N == 37) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34), visit(f35), visit(f36));
    } else if constexpr (N == 38) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34), visit(f35), visit(f36), visit(f37));
    } else if constexpr (N == 39) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34), visit(f35), visit(f36), visit(f37), visit(f38));
    } else if constexpr (N == 40) {
        auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39] = value;
        (visit(f0), visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9), visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17), visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25), visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32), visit(f33), visit(f34), visit(f35), visit(f36), visit(f37), visit(f38), visit(f39));
    }
    // clang-format on
}

template <class T>
inline constexpr bool IsScalar =
    std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <class T>
inline constexpr bool IsScalarArray = false;
template <class E, size_t N>
inline constexpr bool IsScalarArray<std::array<E, N>> = IsScalar<E>;

// The length of a scalar's or a scalar array's part of the stream.
template <class T>
constexpr size_t PackedSize() {
    if constexpr (IsScalarArray<T>) {
        return sizeof(uint32_t) + std::tuple_size_v<T> * sizeof(typename T::value_type);
    } else {
        static_assert(IsScalar<T>, "only integers, enums, bools, reals and fixed arrays of them are packed");
        return sizeof(T);
    }
}

}  // namespace state_detail

// A 64-bit hash (XXH3, seed 0) over a stream of the bytes of the values given to it, each integer in little-endian
// order of its own width, so that the same state gives the same hash on every machine. Values are taken apart field
// by field: an integer, enum, bool or real as its bytes; a string or a range as its length (32 bits) and then its
// elements; an aggregate struct field by field; a unique or shared pointer as whether it holds a value and then the
// value. A type with a function HashState(StateHasher&, const T&) beside it is hashed by that function instead.
// Pointers are refused: a reference to an object goes in as the object's number.
//
// The stream is gathered in a buffer of a few kilobytes that goes to the streaming hash when full and at Value(). A
// contiguous run of integers, enums or reals (a std::array or vector of them, a string) goes in as one block, since
// on a little-endian machine its bytes in memory are already its part of the stream.
class StateHasher {
public:
    StateHasher();
    ~StateHasher();
    StateHasher(const StateHasher&) = delete;
    StateHasher& operator=(const StateHasher&) = delete;

    template <class... T>
    [[gnu::always_inline]] void Add(const T&... values) {
        (AddOne(values), ...);
    }

    // The same stream as Add for a run of scalars and fixed arrays of scalars, written in one go: the run's length
    // is known at compile time, so it costs one test of the buffer's room. For hot records such as the map's hexes.
    template <class... T>
    [[gnu::always_inline]] void AddPacked(const T&... values) {
        static_assert(std::endian::native == std::endian::little, "packed runs are written as they lie in memory");
        constexpr size_t total = (state_detail::PackedSize<T>() + ...);
        static_assert(total <= BufferSize);
        uint8_t* out = Reserve(total);
        (PutPacked(out, values), ...);
        Commit(total);
    }

    // Bytes as they stand, without a count.
    [[gnu::always_inline]] void AddBytes(const void* bytes, size_t count) {
        // An empty run (an empty vector's data may be null) adds nothing, and memcpy must not be given null.
        if (count == 0) return;
        if (count <= BufferSize - used_) {
            std::memcpy(buffer_ + used_, bytes, count);
            used_ += count;
        } else {
            AddLongBytes(bytes, count);
        }
    }

    // Room for `count` bytes (at most BufferSize) written in place; Commit tells how many were written. For the
    // records whose fields are packed by hand.
    uint8_t* Reserve(size_t count) {
        if (count > BufferSize - used_) Flush();
        return buffer_ + used_;
    }
    void Commit(size_t count) { used_ += count; }

    // The hash of everything added so far; adding more goes on from there.
    uint64_t Value() const;
    // The length of the stream so far.
    uint64_t ByteCount() const { return flushed_ + used_; }

    static constexpr size_t BufferSize = 8192;

private:
    template <class T>
    [[gnu::always_inline]] static void PutPacked(uint8_t*& out, const T& value) {
        if constexpr (state_detail::IsScalarArray<T>) {
            const auto count = static_cast<uint32_t>(std::tuple_size_v<T>);
            std::memcpy(out, &count, sizeof count);
            std::memcpy(out + sizeof count, value.data(), sizeof value);
            out += sizeof count + sizeof value;
        } else if constexpr (std::is_same_v<T, bool>) {
            *out++ = value ? 1 : 0;
        } else {
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
    }

    void Flush() const;
    void AddLongBytes(const void* bytes, size_t count);

    [[gnu::always_inline]] void AddByte(uint8_t byte) {
        if (used_ == BufferSize) Flush();
        buffer_[used_++] = byte;
    }

    template <class U>
    [[gnu::always_inline]] void AddUnsigned(U value) {
        if (sizeof(U) > BufferSize - used_) Flush();
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(buffer_ + used_, &value, sizeof(U));
        } else {
            for (size_t i = 0; i < sizeof(U); ++i) buffer_[used_ + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        used_ += sizeof(U);
    }

    // A run of scalars whose bytes in memory are their stream.
    template <class E>
    static constexpr bool IsBlockElement =
        state_detail::IsScalar<E>&& std::is_trivially_copyable_v<E>&& std::endian::native == std::endian::little &&
        !requires(StateHasher & h, const E& e) {
        HashState(h, e);
    };

    template <class T>
    static constexpr bool IsBlockRange() {
        if constexpr (std::ranges::contiguous_range<const T> && std::ranges::sized_range<const T>) {
            return IsBlockElement<std::ranges::range_value_t<const T>>;
        } else {
            return false;
        }
    }

    template <class T>
    [[gnu::always_inline]] void AddOne(const T& value) {
        if constexpr (requires { HashState(*this, value); }) {
            HashState(*this, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            AddByte(value ? 1 : 0);
        } else if constexpr (std::is_enum_v<T>) {
            AddOne(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T>) {
            AddUnsigned(static_cast<std::make_unsigned_t<T>>(value));
        } else if constexpr (std::is_same_v<T, float>) {
            AddUnsigned(std::bit_cast<uint32_t>(value));
        } else if constexpr (std::is_same_v<T, double>) {
            AddUnsigned(std::bit_cast<uint64_t>(value));
        } else if constexpr (state_detail::IsOwningPointer<T>) {
            AddByte(value != nullptr ? 1 : 0);  // what it holds, never where
            if (value != nullptr) AddOne(*value);
        } else if constexpr (std::is_pointer_v<T>) {
            static_assert(!std::is_pointer_v<T>, "a pointer value differs between machines: hash what it names");
        } else if constexpr (IsBlockRange<T>()) {
            using E = std::ranges::range_value_t<const T>;
            static_assert(sizeof(bool) == 1, "a bool's byte, 0 or 1, is its part of the stream");
            const auto count = static_cast<uint32_t>(std::ranges::size(value));
            AddUnsigned(count);
            AddBytes(std::ranges::data(value), count * sizeof(E));
        } else if constexpr (state_detail::IsString<T> || std::ranges::range<const T>) {
            uint32_t count = 0;
            if constexpr (std::ranges::sized_range<const T>) {
                count = static_cast<uint32_t>(std::ranges::size(value));
            } else {
                for (auto it = std::ranges::begin(value); it != std::ranges::end(value); ++it) ++count;
            }
            AddUnsigned(count);
            for (const auto& element : value) AddOne(element);
        } else if constexpr (std::is_aggregate_v<T>) {
            state_detail::ForEachField(value, [this](const auto& field) { this->AddOne(field); });
        } else {
            static_assert(std::is_aggregate_v<T>, "this type needs a HashState(StateHasher&, const T&)");
        }
    }

    std::unique_ptr<XXH3_state_s, void (*)(XXH3_state_s*)> state_;
    mutable uint64_t flushed_ = 0;
    mutable size_t used_ = 0;
    mutable uint8_t buffer_[BufferSize];
};

// The hash of one cell: the variable field by field. Used as the hash of a table entry: core::HashOf<SideTeam>.
template <auto& Variable>
void HashOf(StateHasher& hasher) {
    hasher.Add(Variable);
}

// Runs the reset of every cell, in table order.
void ResetCells(std::span<const StateCell> cells);
// Adds every hashed cell, in table order, each after its name.
void HashCells(StateHasher& hasher, std::span<const StateCell> cells);

}  // namespace core
