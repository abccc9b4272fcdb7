// The tables of game state. Every subsystem lists the mutable cells of the battlefield state it keeps in one table of
// StateCell entries: the cell's name, whether it is part of the state hash, its reset and its part of the hash. Reset
// and the per-tick hash loop over the tables, so a cell that is in its table is never forgotten by either.
//
// A cell that differs between the machines of one game (the viewing side, the selection, the message log) is in the
// table as not hashed: it is reset like the rest and left out of the hash.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

}  // namespace state_detail

// A 64-bit hash (FNV-1a) over the bytes of the values given to it, each integer in little-endian order of its own
// width, so that the same state gives the same hash on every machine. Values are taken apart field by field: an
// integer, enum, bool or real as its bytes; a string or a range as its length and then its elements; an aggregate
// struct field by field; a unique or shared pointer as whether it holds a value and then the value. A type with a
// function HashState(StateHasher&, const T&) beside it is hashed by that function instead. Pointers are refused: a
// reference to an object goes in as the object's number.
class StateHasher {
public:
    static constexpr uint64_t Start = 0xcbf29ce484222325ULL;

    template <class... T>
    void Add(const T&... values) {
        (AddOne(values), ...);
    }

    void AddBytes(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) AddByte(bytes[i]);
    }

    uint64_t Value() const { return value_; }

private:
    void AddByte(uint8_t byte) { value_ = (value_ ^ byte) * 0x100000001b3ULL; }

    template <class U>
    void AddUnsigned(U value) {
        for (size_t i = 0; i < sizeof(U); ++i) AddByte(static_cast<uint8_t>(value >> (8 * i)));
    }

    template <class T>
    void AddOne(const T& value) {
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
        } else if constexpr (state_detail::IsString<T> || std::ranges::range<const T>) {
            uint32_t count = 0;
            for (auto it = std::ranges::begin(value); it != std::ranges::end(value); ++it) ++count;
            AddUnsigned(count);
            for (const auto& element : value) AddOne(element);
        } else if constexpr (std::is_aggregate_v<T>) {
            state_detail::ForEachField(value, [this](const auto& field) { this->AddOne(field); });
        } else {
            static_assert(std::is_aggregate_v<T>, "this type needs a HashState(StateHasher&, const T&)");
        }
    }

    uint64_t value_ = Start;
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
