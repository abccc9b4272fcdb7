#include "script/values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/rounding.h"
#include "script/runtime_error.h"
#include "script/threads.h"

namespace zorl {

namespace {

int64_t liveStorage = 0;  // string records plus list nodes

// The last node of the list that `list_append_move` joined to last, so that joining to the same list again does not
// walk it. `chains` counts every freeing or relinking of a node; while it stays as the hint saw it, the nodes from
// `first` on are linked as they were then, so a list that still starts at `first` still ends at `last`.
uint64_t chains = 0;
struct TailHint {
    const ListNode* first;
    ListNode* last;
    uint64_t chains;
} tailHint{nullptr, nullptr, ~uint64_t{0}};

// The node that `list_node_at` found last, element `index` of the list that starts at `first`, valid while `chains`
// stands as it was then: a walk to a later element of the same list starts there.
struct PositionHint {
    const ListNode* first;
    const ListNode* node;
    int32_t index;
    uint64_t chains;
} positionHint{nullptr, nullptr, 0, ~uint64_t{0}};

bool IsKnownKind(VarKind kind) {
    return static_cast<uint8_t>(kind) <= static_cast<uint8_t>(VarKind::List);
}

[[noreturn]] void RaiseDamaged() {
    int32_t ip = CurrentThread != nullptr ? CurrentThread->ip : 0;
    throw ScriptError("Error in \"finalize_var\", report mission name and number " + std::to_string(ip) + " to dorvik");
}

ListNode* NewNode() {
    ListNode* node = new ListNode{};
    ++liveStorage;
    return node;
}

void FreeNode(ListNode* node) {
    ++chains;
    delete node;
    --liveStorage;
}

StrRec* NewRecord(const char* bytes, size_t length) {
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw platform::Error("script string longer than 2147483647 bytes");
    }
    StrRec* s = new StrRec{static_cast<int32_t>(length), nullptr};
    ++liveStorage;
    if (length > 0) {
        s->bytes = new char[length];
        std::memcpy(s->bytes, bytes, length);
    }
    return s;
}

// Releases a chain of nodes without recursing into nested lists: a nested list's nodes are spliced into the chain
// still to be freed, so deeply nested values cannot exhaust the machine stack.
void FreeChain(ListNode* chain) {
    bool damaged = false;
    while (chain != nullptr) {
        ListNode* node = chain;
        chain = node->next;
        tvar& element = node->value;
        if (element.kind == VarKind::List && element.first != nullptr) {
            ListNode* tail = element.first;
            while (tail->next != nullptr) tail = tail->next;
            tail->next = chain;
            chain = element.first;
        } else if (element.kind == VarKind::String) {
            free_str_rec(element.str);
        } else if (!IsKnownKind(element.kind)) {
            damaged = true;
        }
        FreeNode(node);
    }
    if (damaged) RaiseDamaged();
}

ListNode* LastNode(ListNode* from) {
    if (from == nullptr) return nullptr;
    while (from->next != nullptr) from = from->next;
    return from;
}

void AppendNode(tvar& l, ListNode*& cursor, ListNode* node) {
    ListNode* last = LastNode(cursor != nullptr ? cursor : l.first);
    if (last == nullptr) {
        l.first = node;
    } else {
        last->next = node;
    }
    ++l.word;
    ++chains;
    cursor = node;
}

bool ListHolds(const tvar& list, const tvar& x) {
    for (const ListNode* n = list.first; n != nullptr; n = n->next) {
        if (values_equal(n->value, x)) return true;
    }
    return false;
}

// Appends a copy of each element of `source` that the result does not hold yet.
void AppendDistinct(tvar& result, ListNode*& cursor, const ListNode* source, const tvar* filter, bool keepIfIn) {
    for (const ListNode* n = source; n != nullptr; n = n->next) {
        if (filter != nullptr && value_in(n->value, *filter) != keepIfIn) continue;
        if (ListHolds(result, n->value)) continue;
        list_append_var(result, cursor, n->value);
    }
}

void ReplaceWith(tvar& target, tvar& result) {
    finalize_var(target);
    target = result;
    result = tvar{};
}

int Sign(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The text of a value that is not a list.
void AppendScalarText(std::string& out, const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer: out += std::to_string(v.word); break;
        case VarKind::Real: out += RealToText(v.real); break;
        case VarKind::Reference:
            out += ReferenceScopeWord(v.scope);
            out += ": ";
            out += std::to_string(v.word);
            break;
        case VarKind::String: out.append(v.str->bytes != nullptr ? v.str->bytes : "", v.str->length); break;
        default: break;
    }
}

}  // namespace

std::string ReferenceScopeWord(int8_t scope) {
    switch (scope) {
        case ScopeGameVar: return "TV";
        case ScopeGlobal: return "GLOBAL";
        case ScopeExport: return "EXPORT";
        case ScopeModule: return "MODULE";
        default: return "VAR[" + std::to_string(scope) + "]";
    }
}

// Lists are walked with a stack of their own, here and in every walk below, so that no nesting a script can build
// reaches the machine stack.
void AppendValueText(std::string& out, const tvar& v, ScalarTextWriter scalar) {
    if (v.kind != VarKind::List) {
        scalar(out, v);
        return;
    }
    struct Level {
        const ListNode* next;
        bool first;
    };
    std::vector<Level> open{{v.first, true}};
    out += '[';
    while (!open.empty()) {
        Level& level = open.back();
        if (level.next == nullptr) {
            out += ']';
            open.pop_back();
            continue;
        }
        const tvar& element = level.next->value;
        if (!level.first) out += ',';
        level.first = false;
        level.next = level.next->next;
        if (element.kind == VarKind::List) {
            out += '[';
            open.push_back({element.first, true});  // `level` is not used past here
        } else {
            scalar(out, element);
        }
    }
}

// --- construction and release ---

void finalize_var(tvar& v) {
    switch (v.kind) {
        case VarKind::Empty:
        case VarKind::Integer:
        case VarKind::Real:
        case VarKind::Reference: break;
        case VarKind::String: free_str_rec(v.str); break;
        case VarKind::List: {
            ListNode* chain = v.first;
            v = tvar{};
            FreeChain(chain);
            break;
        }
        default: v = tvar{}; RaiseDamaged();
    }
    v = tvar{};
}

void copy_var_raw(tvar& dst, const tvar& src) {
    if (src.kind == VarKind::String) {
        StrRec* copy = str_rec_copy(src.str);
        dst = src;
        dst.str = copy;
        return;
    }
    dst = src;
    if (src.kind != VarKind::List) return;
    dst.first = nullptr;
    // Each level: the next source node to copy and where its copy is to be linked. Every node is linked as soon as
    // it is made and holds a value of its own, so a failed allocation leaves a copy that releases cleanly.
    struct Level {
        const ListNode* next;
        ListNode** link;
    };
    std::vector<Level> open{{src.first, &dst.first}};
    try {
        while (!open.empty()) {
            Level& level = open.back();
            if (level.next == nullptr) {
                open.pop_back();
                continue;
            }
            const tvar& element = level.next->value;
            level.next = level.next->next;
            ListNode* copy = NewNode();
            *level.link = copy;
            level.link = &copy->next;
            if (element.kind == VarKind::String) {
                StrRec* text = str_rec_copy(element.str);
                copy->value = element;
                copy->value.str = text;
            } else if (element.kind == VarKind::List) {
                copy->value = element;
                copy->value.first = nullptr;
                open.push_back({element.first, &copy->value.first});  // `level` is not used past here
            } else {
                copy->value = element;
            }
        }
    } catch (...) {
        finalize_var(dst);
        throw;
    }
}

void copy_var(tvar& dst, const tvar& src) {
    if (&dst == &src) return;
    tvar copy{};
    copy_var_raw(copy, src);  // before releasing dst: src may be part of it
    ReplaceWith(dst, copy);
}

void move_var(tvar& dst, tvar& src) {
    if (&dst == &src) return;
    tvar moved = src;
    src = tvar{};
    ReplaceWith(dst, moved);
}

void set_var_int(tvar& v, int32_t n) {
    finalize_var(v);
    v.kind = VarKind::Integer;
    v.word = n;
}

void set_var_bool(tvar& v, bool b) {
    set_var_int(v, b ? 1 : 0);
}

void set_var_real(tvar& v, double x) {
    finalize_var(v);
    v.kind = VarKind::Real;
    v.real = x;
}

void set_var_string(tvar& v, StrRec* s) {
    TREV_ASSERT(s != nullptr, "a string value needs its record");
    finalize_var(v);
    v.kind = VarKind::String;
    v.str = s;
}

void set_var_empty_list(tvar& v) {
    finalize_var(v);
    v.kind = VarKind::List;
}

void set_var_ref(tvar& v, int8_t scope, int32_t index) {
    finalize_var(v);
    v.kind = VarKind::Reference;
    v.scope = scope;
    v.word = index;
}

void set_var_local_ref(tvar& v, int8_t level, int32_t index, int32_t base) {
    set_var_ref(v, level, index);
    v.frame = RefFrame{base, 1};
}

// --- string records ---

StrRec* empty_str_rec() {
    return NewRecord(nullptr, 0);
}

StrRec* new_str_rec(std::string_view text) {
    return NewRecord(text.data(), text.size());
}

StrRec* str_rec_copy(const StrRec* s) {
    return NewRecord(s->bytes, static_cast<size_t>(s->length));
}

StrRec* str_rec_concat(StrRec* a, StrRec* b) {
    size_t length = static_cast<size_t>(a->length) + static_cast<size_t>(b->length);
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw platform::Error("script string longer than 2147483647 bytes");
    }
    char* bytes = length > 0 ? new char[length] : nullptr;
    if (a->length > 0) std::memcpy(bytes, a->bytes, a->length);
    if (b->length > 0) std::memcpy(bytes + a->length, b->bytes, b->length);
    delete[] a->bytes;
    a->bytes = bytes;
    a->length = static_cast<int32_t>(length);
    free_str_rec(b);
    return a;
}

bool str_rec_equal(const StrRec* a, const StrRec* b) {
    return a->length == b->length && (a->length == 0 || std::memcmp(a->bytes, b->bytes, a->length) == 0);
}

void free_str_rec(StrRec* s) {
    if (s == nullptr) return;
    delete[] s->bytes;
    delete s;
    --liveStorage;
}

std::string str_rec_to_string(const StrRec* s) {
    return s->length > 0 ? std::string(s->bytes, static_cast<size_t>(s->length)) : std::string();
}

StrRec* int_to_str_rec(int32_t n) {
    return new_str_rec(std::to_string(n));
}

StrRec* real_to_str_rec(double x) {
    return new_str_rec(RealToText(x));
}

// --- conversions ---

int32_t var_to_int(const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer:
        case VarKind::Reference:
        case VarKind::List: return v.word;
        case VarKind::Real: return platform::RoundHalfEven32(v.real);
        case VarKind::String: return v.str->length;
        default: return 0;
    }
}

double var_to_real(const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer:
        case VarKind::Reference:
        case VarKind::List: return v.word;
        case VarKind::Real: return v.real;
        case VarKind::String: return v.str->length;
        default: return 0.0;
    }
}

bool var_to_bool(const tvar& v) {
    switch (v.kind) {
        case VarKind::Integer:
        case VarKind::Reference:
        case VarKind::List: return v.word != 0;
        case VarKind::Real: return v.real != 0.0;
        case VarKind::String: return v.str->length != 0;
        default: return false;
    }
}

std::string var_to_string(const tvar& v) {
    std::string out;
    AppendValueText(out, v, AppendScalarText);
    return out;
}

StrRec* var_to_str_rec(const tvar& v) {
    if (v.kind == VarKind::String) return str_rec_copy(v.str);
    return new_str_rec(var_to_string(v));
}

ListNode* var_to_list(tvar& v) {
    if (v.kind == VarKind::List) return v.first;
    if (v.kind == VarKind::Empty) {
        set_var_empty_list(v);
        return nullptr;
    }
    return list_wrap(v);
}

std::string RealToText(double x, int significantDigits) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0.0) return "0";

    // Round to the significant digits first; the exponent of the rounded value decides the notation.
    char buffer[48];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, significantDigits - 1).ptr;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent <= 14) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            size_t whole = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

// --- list building ---

void list_prepend_int(tvar& l, int32_t n) {
    var_to_list(l);
    ListNode* node = NewNode();
    set_var_int(node->value, n);
    node->next = l.first;
    l.first = node;
    ++l.word;
    ++chains;
}

void list_append_int(tvar& l, ListNode*& cursor, int32_t n) {
    var_to_list(l);
    ListNode* node = NewNode();
    set_var_int(node->value, n);
    AppendNode(l, cursor, node);
}

void list_append_var(tvar& l, ListNode*& cursor, const tvar& v) {
    ListNode* node = NewNode();
    copy_var_raw(node->value, v);  // before l changes: v may be l itself
    var_to_list(l);
    AppendNode(l, cursor, node);
}

ListNode* list_wrap(tvar& v) {
    ListNode* node = NewNode();
    node->value = v;
    v = tvar{};
    v.kind = VarKind::List;
    v.word = 1;
    v.first = node;
    return node;
}

void list_concat(tvar& target, tvar& front) {
    TREV_ASSERT(&target != &front, "a list cannot be joined to itself");
    var_to_list(target);
    var_to_list(front);
    ListNode* frontLast = LastNode(front.first);
    if (frontLast != nullptr) {
        frontLast->next = target.first;
        target.first = front.first;
    }
    target.word += front.word;
    front.first = nullptr;
    ++chains;
}

void list_append_move(tvar& target, tvar& back) {
    TREV_ASSERT(&target != &back, "a list cannot be joined to itself");
    var_to_list(target);
    var_to_list(back);
    const bool hinted = target.first != nullptr && tailHint.first == target.first && tailHint.chains == chains;
    ListNode* last = hinted ? tailHint.last : LastNode(target.first);
    ListNode* joined = back.first;
    if (last == nullptr) {
        target.first = joined;
    } else {
        last->next = joined;
    }
    target.word += back.word;
    back.first = nullptr;
    ++chains;
    tailHint = {target.first, joined != nullptr ? LastNode(joined) : last, chains};
}

const ListNode* list_node_at(const tvar& l, int32_t i) {
    const ListNode* node = l.first;
    if (node == nullptr) return nullptr;
    int32_t k = 1;
    if (positionHint.first == node && positionHint.chains == chains && positionHint.index <= i) {
        node = positionHint.node;
        k = positionHint.index;
    }
    for (; node != nullptr && k < i; ++k) node = node->next;
    if (node != nullptr) positionHint = {l.first, node, k, chains};
    return node;
}

bool list_take_first(tvar& l, tvar& out) {
    var_to_list(l);
    ListNode* node = l.first;
    if (node == nullptr) return false;
    l.first = node->next;
    --l.word;
    move_var(out, node->value);
    FreeNode(node);
    return true;
}

// --- set operations ---

void list_union(tvar& a, tvar& b) {
    var_to_list(a);
    var_to_list(b);
    tvar result{};
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    AppendDistinct(result, cursor, a.first, nullptr, true);
    AppendDistinct(result, cursor, b.first, nullptr, true);
    ReplaceWith(b, result);
}

void list_isect(tvar& a, tvar& b) {
    var_to_list(a);
    tvar result{};
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    AppendDistinct(result, cursor, a.first, &b, true);
    ReplaceWith(b, result);
}

void list_diff(tvar& a, tvar& b) {
    var_to_list(a);
    tvar result{};
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    AppendDistinct(result, cursor, a.first, &b, false);
    ReplaceWith(b, result);
}

// --- equality and ordering ---

bool values_equal(const tvar& x, const tvar& y) {
    if (x.kind != y.kind) return false;
    switch (x.kind) {
        case VarKind::Empty: return true;
        case VarKind::Integer: return x.word == y.word;
        case VarKind::Real: return x.real == y.real;
        case VarKind::Reference: return x.scope == y.scope && x.word == y.word;
        case VarKind::String: return str_rec_equal(x.str, y.str);
        case VarKind::List: break;
        default: return false;
    }
    // Two lists: pairs of elements in order, nested pairs of lists on a stack of their own.
    if (x.word != y.word) return false;
    std::vector<std::pair<const ListNode*, const ListNode*>> open{{x.first, y.first}};
    while (!open.empty()) {
        auto& [a, b] = open.back();
        if (a == nullptr || b == nullptr) {
            if (a != b) return false;
            open.pop_back();
            continue;
        }
        const tvar& ea = a->value;
        const tvar& eb = b->value;
        a = a->next;
        b = b->next;
        if (ea.kind == VarKind::List && eb.kind == VarKind::List) {
            if (ea.word != eb.word) return false;
            open.emplace_back(ea.first, eb.first);  // `a` and `b` are not used past here
        } else if (!values_equal(ea, eb)) {
            return false;
        }
    }
    return true;
}

bool value_in(const tvar& x, const tvar& l) {
    if (l.kind == VarKind::List) return ListHolds(l, x);
    return values_equal(x, l);
}

bool kinds_comparable(VarKind k1, VarKind k2) {
    auto numeric = [](VarKind k) { return k == VarKind::Integer || k == VarKind::Real; };
    return k1 == k2 || (numeric(k1) && numeric(k2));
}

namespace {

// The order of two values of which at most one is a list.
int CompareScalars(const tvar& a, const tvar& b) {
    if (a.kind != b.kind) {
        // An integer meets a real as a real; any other pair of kinds (only inside lists) orders by kind.
        if (kinds_comparable(a.kind, b.kind)) return Sign(var_to_real(a), var_to_real(b));
        return a.kind < b.kind ? -1 : 1;
    }
    switch (a.kind) {
        case VarKind::Integer: return a.word < b.word ? -1 : (a.word > b.word ? 1 : 0);
        case VarKind::Real: return Sign(a.real, b.real);
        case VarKind::Reference:
            if (a.scope != b.scope) return a.scope < b.scope ? -1 : 1;
            return a.word < b.word ? -1 : (a.word > b.word ? 1 : 0);
        case VarKind::String: {
            int32_t common = a.str->length < b.str->length ? a.str->length : b.str->length;
            int byBytes = common > 0 ? std::memcmp(a.str->bytes, b.str->bytes, common) : 0;
            if (byBytes != 0) return byBytes < 0 ? -1 : 1;
            return a.str->length < b.str->length ? -1 : (a.str->length > b.str->length ? 1 : 0);
        }
        default: return 0;
    }
}

}  // namespace

int compare_vars(const tvar& a, const tvar& b) {
    if (a.kind != VarKind::List || b.kind != VarKind::List) return CompareScalars(a, b);
    // Two lists: the shorter is less; of equal counts the first pair of elements that differs decides, nested pairs
    // of lists taken on a stack of their own.
    if (a.word != b.word) return a.word < b.word ? -1 : 1;
    std::vector<std::pair<const ListNode*, const ListNode*>> open{{a.first, b.first}};
    while (!open.empty()) {
        auto& [x, y] = open.back();
        if (x == nullptr || y == nullptr) {
            open.pop_back();
            continue;
        }
        const tvar& ex = x->value;
        const tvar& ey = y->value;
        x = x->next;
        y = y->next;
        if (ex.kind == VarKind::List && ey.kind == VarKind::List) {
            if (ex.word != ey.word) return ex.word < ey.word ? -1 : 1;
            open.emplace_back(ex.first, ey.first);  // `x` and `y` are not used past here
        } else if (int pair = CompareScalars(ex, ey); pair != 0) {
            return pair;
        }
    }
    return 0;
}

int64_t ValueStorageInUse() {
    return liveStorage;
}

}  // namespace zorl
