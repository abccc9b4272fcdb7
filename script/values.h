// The ZORL script value `tvar`: the one datum every variable, register, stack slot, list element and built-in
// argument holds. A value is a plain 16-byte record with explicit ownership: the setters release what the target
// held, copies are always deep, and `finalize_var` releases. Holders zero-fill their storage (kind 0) before use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorl {

enum class VarKind : uint8_t { Empty = 0, Integer = 1, Real = 2, Reference = 3, String = 4, List = 5 };

// Scopes of a reference; 0 and above name a local variable that many function levels out from the running one.
constexpr int8_t ScopeGameVar = -4;
constexpr int8_t ScopeGlobal = -3;
constexpr int8_t ScopeExport = -2;
constexpr int8_t ScopeModule = -1;

// A counted string: exactly `length` bytes, not terminated, any byte allowed; the empty string has no buffer.
struct StrRec {
    int32_t length;
    char* bytes;
};

struct ListNode;

// Where a reference to a local variable was made: the parameter base of that frame. A reference that carries it
// designates that frame's slot wherever it is used; one without it resolves against the running frame.
struct RefFrame {
    int32_t base;
    int32_t present;
};

struct tvar {
    VarKind kind;
    int8_t scope;  // references only
    uint16_t reserved;
    int32_t word;  // integer: the value; reference: the 1-based index; list: the element count
    union {
        double real;      // real
        StrRec* str;      // string: the owned record
        ListNode* first;  // list: the first owned node
        RefFrame frame;   // reference to a local
    };
};
static_assert(sizeof(tvar) == 16, "a script value is a 16-byte record");

struct ListNode {
    tvar value;
    ListNode* next;
};

// --- construction and release ---

// Releases v's string record or every list node (each element first); v becomes empty. A value of an unknown kind
// is damaged and raises an error naming the running thread's instruction pointer.
void finalize_var(tvar& v);
// Releases dst, then makes it a deep copy of src (src may lie inside dst).
void copy_var(tvar& dst, const tvar& src);
// The same deep copy into storage that holds nothing yet.
void copy_var_raw(tvar& dst, const tvar& src);
// Releases dst, then hands src's contents to it; src becomes empty without anything being freed.
void move_var(tvar& dst, tvar& src);
void set_var_int(tvar& v, int32_t n);
void set_var_bool(tvar& v, bool b);
void set_var_real(tvar& v, double x);
// v takes ownership of s.
void set_var_string(tvar& v, StrRec* s);
void set_var_empty_list(tvar& v);
// A reference to a non-local variable, or to a local that resolves against the running frame.
void set_var_ref(tvar& v, int8_t scope, int32_t index);
// A reference to a local variable of the frame whose parameter base is `base`.
void set_var_local_ref(tvar& v, int8_t level, int32_t index, int32_t base);

// --- string records ---

StrRec* empty_str_rec();
StrRec* new_str_rec(std::string_view text);
StrRec* str_rec_copy(const StrRec* s);
// a := a's bytes followed by b's; b's bytes and record are freed; returns a.
StrRec* str_rec_concat(StrRec* a, StrRec* b);
bool str_rec_equal(const StrRec* a, const StrRec* b);
void free_str_rec(StrRec* s);
std::string str_rec_to_string(const StrRec* s);
StrRec* int_to_str_rec(int32_t n);
StrRec* real_to_str_rec(double x);

// --- conversions ---

// Reals round to nearest, halves to even, clamped to the 32-bit range (NaN gives 0); a reference gives its index,
// a string its length in bytes, a list its element count, empty 0.
int32_t var_to_int(const tvar& v);
double var_to_real(const tvar& v);
bool var_to_bool(const tvar& v);
std::string var_to_string(const tvar& v);
StrRec* var_to_str_rec(const tvar& v);
// Makes v a list in place and returns its first node: empty becomes the empty list, a list stays, any other value
// becomes a one-element list holding it.
ListNode* var_to_list(tvar& v);

// The text form of a real: at most 15 significant digits (or `significantDigits`, 1..17), fixed notation from
// 0.00001 up to 15 digits before the point, otherwise mantissa "E" exponent (1E20, 1.5E-7); "." always.
std::string RealToText(double x, int significantDigits = 15);

// The word that names a reference's scope in text forms: "TV", "GLOBAL", "EXPORT", "MODULE", or "VAR[" + level + "]".
std::string ReferenceScopeWord(int8_t scope);

// Appends the text of v: a list as "[" + its elements' texts joined by "," + "]" at any depth (walked without
// recursion), any other value as `scalar` writes it.
using ScalarTextWriter = void (*)(std::string& out, const tvar& v);
void AppendValueText(std::string& out, const tvar& v, ScalarTextWriter scalar);

// --- list building ---

void list_prepend_int(tvar& l, int32_t n);
// Appends at the end; `cursor` is the caller's last-node hint, kept between appends so building a list is linear.
void list_append_int(tvar& l, ListNode*& cursor, int32_t n);
void list_append_var(tvar& l, ListNode*& cursor, const tvar& v);
// v becomes a one-node list holding its former value; returns the node.
ListNode* list_wrap(tvar& v);
// target := front's nodes followed by target's (moved); front keeps its count and no nodes.
void list_concat(tvar& target, tvar& front);
// back's nodes are moved to the end of target; back keeps its count and no nodes.
void list_append_move(tvar& target, tvar& back);

// The node of element i (from 1; i below 1 gives the first) of list l, nil past its end. The walk to a later element
// of the same list starts where the last one ended while no node was freed or relinked since, so a read of a list by
// rising index is linear.
const ListNode* list_node_at(const tvar& l, int32_t i);
// Moves l's first element into out (released first) and removes its node; false when l holds no element.
bool list_take_first(tvar& l, tvar& out);

// --- set operations: b (released first) becomes the result, deep copies in first-met order without duplicates ---

void list_union(tvar& a, tvar& b);
void list_isect(tvar& a, tvar& b);
void list_diff(tvar& a, tvar& b);

// --- equality and ordering ---

bool values_equal(const tvar& x, const tvar& y);
bool value_in(const tvar& x, const tvar& l);
bool kinds_comparable(VarKind k1, VarKind k2);
int compare_vars(const tvar& a, const tvar& b);

// Number of string records and list nodes alive; tests use it to show that values release what they own.
int64_t ValueStorageInUse();

// A value released when it goes out of scope (operands taken off a stack, values built in tests).
class ScopedVar {
public:
    ScopedVar() : v{} {}
    ~ScopedVar() { finalize_var(v); }
    ScopedVar(const ScopedVar&) = delete;
    ScopedVar& operator=(const ScopedVar&) = delete;
    tvar v;
};

}  // namespace zorl
