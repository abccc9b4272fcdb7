#include "script/interpreter.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <string>

#include "script/builtin_table.h"
#include "script/game_var_table.h"
#include "script/runtime_error.h"
#include "script/script_state.h"
#include "world/game_state.h"

namespace zorl {

namespace {

constexpr const char* CannotUseAddress = "cannot use address, result set to 0";
constexpr const char* CannotReadAddress = "cannot read address, instruction ignored";

// Where a reference leads: a variable's slot, a game variable, or nowhere.
struct Target {
    tvar* slot = nullptr;
    int32_t gameVar = 0;
    bool Valid() const { return slot != nullptr || gameVar != 0; }
};

int32_t Wrap(uint32_t value) {
    return static_cast<int32_t>(value);
}

[[gnu::always_inline]] inline tvar* Slot(std::vector<tvar>& variables, int32_t n) {
    // n - 1 as an unsigned number is below the size exactly when 1 <= n <= size.
    const size_t index = static_cast<size_t>(static_cast<uint32_t>(n) - 1u);
    return index < variables.size() ? variables.data() + index : nullptr;
}

Target GameVarTarget(int32_t n) {
    Target target;
    if (n >= 1 && n <= CurrentGameVariableTable().Count()) target.gameVar = n;
    return target;
}

// The parameter base of the frame `level` function levels out from the running one; code at depth 0 has base 0,
// and entries below the bottom of the call stack count as 0.
[[gnu::always_inline]] inline int32_t FrameBase(const tscriptthread& t, int32_t level) {
    int32_t k = t.callDepth - 2 - level;
    return k >= 0 && k < t.callDepth ? t.C[static_cast<size_t>(k)] : 0;
}

Target LocalTarget(tscriptthread& t, int32_t base, int32_t index) {
    int64_t slot = static_cast<int64_t>(base) + index - 1;
    Target target;
    if (slot >= 0 && slot < t.paramDepth) target.slot = &t.P[static_cast<size_t>(slot)];
    return target;
}

Target Resolve(tscriptthread& t, const tvar& ref) {
    if (ref.kind != VarKind::Reference) return {};
    ScriptVariableArrays& vars = ScriptVariables();
    switch (ref.scope) {
        case ScopeGameVar: return GameVarTarget(ref.word);
        case ScopeGlobal: return {Slot(vars.global, ref.word), 0};
        case ScopeExport: return {Slot(vars.exported, ref.word), 0};
        case ScopeModule: return {Slot(vars.module, ref.word), 0};
        default:
            if (ref.scope < 0) return {};
            // A reference made by this interpreter names the frame it was made in; one without it (an older saved
            // state) resolves against the running frame.
            return LocalTarget(t, ref.frame.present != 0 ? ref.frame.base : FrameBase(t, ref.scope), ref.word);
    }
}

void Read(const Target& target, tvar& out) {
    if (target.slot != nullptr) {
        copy_var(out, *target.slot);
    } else {
        copy_var(out, CurrentGameVariableTable().Get(target.gameVar));
    }
}

void Write(const Target& target, const tvar& value) {
    if (target.slot != nullptr) {
        copy_var(*target.slot, value);
    } else {
        CurrentGameVariableTable().Set(target.gameVar, value);
    }
}

int Compare(const tvar& a, const tvar& b) {
    if (kinds_comparable(a.kind, b.kind)) return compare_vars(a, b);
    int32_t x = var_to_int(a), y = var_to_int(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void SetMarked(int32_t mark, bool enabled) {
    const ScriptImageBlocks blocks = ScriptBlocks();
    for (const auto& trigger : blocks.Triggers()) {
        if (trigger->mark == mark) trigger->enabled = enabled;
    }
    for (const auto& handler : blocks.Handlers()) {
        if (handler != nullptr && handler->mark == mark) handler->enabled = enabled;
    }
}

// CALL's frame on C, bottom to top: return address, the display (the parameter bases of the d enclosing frames,
// outermost first), the frame's own parameter base, d. The caller checked that k parameters are there and that the
// frame fits. `ip` is the return address and becomes the target.
inline void PushCallFrame(tscriptthread& t, int32_t& ip, int32_t target, int32_t d, int32_t k) {
    const int32_t depth = t.callDepth;
    // The caller's own display followed by its base is the chain of frames the callee may see. A callee nested
    // directly in the caller sees all of it; one declared further out (a recursive or sibling call) sees only
    // its outermost d entries, never the caller's own frame in place of an enclosing one.
    const int32_t callerD = depth >= 3 ? t.C[static_cast<size_t>(depth - 1)] : -1;
    const bool outerChain = callerD >= 0 && callerD <= depth - 3 && d <= callerD;
    const int32_t from = outerChain ? depth - 2 - callerD : depth - 1 - d;

    // The display entries are copied from below the old top, so nothing is overwritten while copying.
    int32_t* c = t.C.data();
    c[t.callDepth++] = ip;
    for (int32_t j = 0; j < d; ++j) {
        int32_t at = from + j;
        c[t.callDepth++] = at >= 0 && at < depth ? c[at] : 0;
    }
    c[t.callDepth++] = t.paramDepth - k;
    c[t.callDepth++] = d;
    ip = target;
}

inline bool CallFits(const tscriptthread& t, int32_t d) {
    return d >= 0 && d <= StackSlots - 3 - t.callDepth;
}

// One instruction of one thread. Operands were fetched when the step began; ip already points past them.
class Step {
public:
    Step(tscriptthread& t, const int32_t* operands) : t_(t), r_(t.R), operand_(operands) {}

    void Execute(int32_t opcode) {
        switch (static_cast<Op>(opcode)) {
            case Op::IFFALSE:
                if (var_to_int(r_) == 0) t_.ip = operand_[0];
                break;
            case Op::IFTRUE:
                if (var_to_int(r_) != 0) t_.ip = operand_[0];
                break;
            case Op::GO: t_.ip = operand_[0]; break;
            case Op::ENABLE:
                if (t_.owner != nullptr) t_.owner->enabled = true;
                break;
            case Op::DISABLE:
                if (t_.owner != nullptr) t_.owner->enabled = false;
                break;
            case Op::ENABLE_MARKED: SetMarked(var_to_int(r_), true); break;
            case Op::DISABLE_MARKED: SetMarked(var_to_int(r_), false); break;
            case Op::MARK:
                if (t_.owner != nullptr) t_.owner->mark = var_to_int(r_);
                break;
            case Op::SYNC: t_.sync = true; break;
            case Op::ASYNC: t_.sync = false; break;
            case Op::PLUS:
                Arithmetic([](double x, double y) { return x + y; }, [](uint32_t x, uint32_t y) { return x + y; });
                break;
            case Op::MINUS:
                Arithmetic([](double x, double y) { return x - y; }, [](uint32_t x, uint32_t y) { return x - y; });
                break;
            case Op::MUL:
                Arithmetic([](double x, double y) { return x * y; }, [](uint32_t x, uint32_t y) { return x * y; });
                break;
            case Op::NEG: set_var_int(r_, Wrap(0u - static_cast<uint32_t>(var_to_int(r_)))); break;
            case Op::DIV: Divide(false); break;
            case Op::MOD: Divide(true); break;
            case Op::DIVREAL: DivideReal(); break;
            case Op::INC: set_var_int(r_, Wrap(static_cast<uint32_t>(var_to_int(r_)) + 1u)); break;
            case Op::DEC: set_var_int(r_, Wrap(static_cast<uint32_t>(var_to_int(r_)) - 1u)); break;
            case Op::EQUAL: Comparison([](int c) { return c == 0; }); break;
            case Op::LESS: Comparison([](int c) { return c < 0; }); break;
            case Op::LESSEQUAL: Comparison([](int c) { return c <= 0; }); break;
            case Op::GREATER: Comparison([](int c) { return c > 0; }); break;
            case Op::GREATEREQUAL: Comparison([](int c) { return c >= 0; }); break;
            case Op::NONEQUAL: Comparison([](int c) { return c != 0; }); break;
            case Op::AND: Logic([](bool x, bool y) { return x && y; }); break;
            case Op::OR: Logic([](bool x, bool y) { return x || y; }); break;
            case Op::XOR: Logic([](bool x, bool y) { return x != y; }); break;
            case Op::NOT: set_var_bool(r_, !var_to_bool(r_)); break;
            case Op::EMPTY: set_var_empty_list(r_); break;
            case Op::LIST: PrependToList(); break;
            case Op::ADD: {
                ScopedVar a;
                if (!Pop(a.v)) return;
                list_concat(r_, a.v);
                break;
            }
            case Op::STR: {
                ScopedVar a;
                if (!Pop(a.v)) return;
                set_var_string(r_, new_str_rec(var_to_string(a.v) + var_to_string(r_)));
                break;
            }
            case Op::ARRAY: Index(); break;
            case Op::IN: {
                ScopedVar a;
                if (!Pop(a.v)) return;
                set_var_bool(r_, value_in(a.v, r_));
                break;
            }
            case Op::UNION: SetOperation(list_union); break;
            case Op::ISECT: SetOperation(list_isect); break;
            case Op::DIFF: SetOperation(list_diff); break;
            case Op::DOUBLE:
                if (!NeedEval(1) || !RoomOnEval()) return;
                copy_var_raw(t_.E[Eval(0)], t_.E[Eval(-1)]);
                ++t_.evalDepth;
                break;
            case Op::PUSH:
                if (!RoomOnEval()) return;
                t_.E[Eval(0)] = r_;
                r_ = tvar{};
                ++t_.evalDepth;
                break;
            case Op::POP:
                if (!NeedEval(1)) return;
                --t_.evalDepth;
                move_var(r_, t_.E[Eval(0)]);
                break;
            case Op::FOR_IN: ForIn(); break;
            case Op::FOR_TO: ForStep(1); break;
            case Op::FOR_DOWNTO: ForStep(-1); break;
            case Op::PPUSH:
                if (t_.paramDepth >= StackSlots) return Fault("parameter stack overflow, thread ended");
                copy_var_raw(t_.P[static_cast<size_t>(t_.paramDepth)], r_);
                ++t_.paramDepth;
                break;
            case Op::PPOPN: {
                int32_t n = operand_[0];
                if (n < 0 || n > t_.paramDepth) return Fault("parameter stack underflow, thread ended");
                for (int32_t k = 0; k < n; ++k) finalize_var(t_.P[static_cast<size_t>(--t_.paramDepth)]);
                break;
            }
            case Op::LD_GLOB: Load({Slot(ScriptVariables().global, operand_[0]), 0}); break;
            case Op::LD_EXP: Load({Slot(ScriptVariables().exported, operand_[0]), 0}); break;
            case Op::LD_LOC: Load({Slot(ScriptVariables().module, operand_[0]), 0}); break;
            case Op::LD_TVVAR: Load(GameVarTarget(operand_[0])); break;
            case Op::LD_VAR: Load(LocalTarget(t_, FrameBase(t_, operand_[0]), operand_[1])); break;
            case Op::LD_FROM_GLOB: LoadThrough(Slot(ScriptVariables().global, operand_[0])); break;
            case Op::LD_FROM_EXP: LoadThrough(Slot(ScriptVariables().exported, operand_[0])); break;
            case Op::LD_FROM_LOC: LoadThrough(Slot(ScriptVariables().module, operand_[0])); break;
            case Op::LD_FROM_TVVAR: throw ScriptError("Unexpected instruction LD_FROM_TVVAR");
            case Op::LD_FROM_VAR: LoadThrough(LocalTarget(t_, FrameBase(t_, operand_[0]), operand_[1]).slot); break;
            case Op::LD_ADDR_GLOB: set_var_ref(r_, ScopeGlobal, operand_[0]); break;
            case Op::LD_ADDR_EXP: set_var_ref(r_, ScopeExport, operand_[0]); break;
            case Op::LD_ADDR_LOC: set_var_ref(r_, ScopeModule, operand_[0]); break;
            case Op::LD_ADDR_TVVAR: set_var_ref(r_, ScopeGameVar, operand_[0]); break;
            case Op::LD_ADDR_VAR:
                set_var_local_ref(r_, static_cast<int8_t>(operand_[0]), operand_[1], FrameBase(t_, operand_[0]));
                break;
            case Op::ST_TO_ADDR: {
                ScopedVar a;
                if (!Pop(a.v)) return;
                Target target = Resolve(t_, a.v);
                if (!target.Valid()) return ZORL_runtime_error(&t_, CannotReadAddress);
                Write(target, r_);
                break;
            }
            case Op::LD_INT: set_var_int(r_, operand_[0]); break;
            case Op::LD_REAL: {
                uint64_t bits = static_cast<uint32_t>(operand_[0]) |
                                (static_cast<uint64_t>(static_cast<uint32_t>(operand_[1])) << 32);
                double x;
                std::memcpy(&x, &bits, sizeof x);
                set_var_real(r_, x);
                break;
            }
            case Op::LD_STRING: {
                const std::vector<std::string>& strings = ScriptImage().strings;
                int32_t n = operand_[0];
                bool known = n >= 1 && static_cast<size_t>(n) <= strings.size();
                set_var_string(r_, known ? new_str_rec(strings[static_cast<size_t>(n) - 1]) : empty_str_rec());
                break;
            }
            case Op::CALL_TV: CallTv(operand_[0]); break;
            case Op::CALL: Call(operand_[0], operand_[1], operand_[2]); break;
            case Op::RET: Return(); break;
            case Op::END: t_.live = false; break;
            case Op::NOP:
            case Op::NOP2:
            case Op::NOP3:
            case Op::NOP4:
            case Op::NOP5:
            case Op::NOP6: break;
            default: Unknown(opcode); break;
        }
    }

private:
    size_t Eval(int offset) const { return static_cast<size_t>(t_.evalDepth + offset); }

    void Fault(const char* message) { EndThreadOnFault(t_, message); }

    void Unknown(int32_t opcode) {
        ZORL_runtime_error(&t_, "unknown instruction code " + std::to_string(opcode) + ", instruction ignored");
    }

    bool NeedEval(int32_t n) {
        if (t_.evalDepth >= n) return true;
        Fault("evaluation stack underflow, thread ended");
        return false;
    }

    bool RoomOnEval() {
        if (t_.evalDepth < StackSlots) return true;
        Fault("evaluation stack overflow, thread ended");
        return false;
    }

    // Moves the top of the evaluation stack into `out`, which holds nothing.
    bool Pop(tvar& out) {
        if (!NeedEval(1)) return false;
        --t_.evalDepth;
        out = t_.E[Eval(0)];
        t_.E[Eval(0)] = tvar{};
        return true;
    }

    template <typename RealOp, typename IntOp>
    void Arithmetic(RealOp realOp, IntOp intOp) {
        ScopedVar a;
        if (!Pop(a.v)) return;
        if (a.v.kind == VarKind::Real || r_.kind == VarKind::Real) {
            set_var_real(r_, realOp(var_to_real(a.v), var_to_real(r_)));
        } else {
            set_var_int(r_, Wrap(intOp(static_cast<uint32_t>(var_to_int(a.v)), static_cast<uint32_t>(var_to_int(r_)))));
        }
    }

    // Integer division truncates and the remainder takes the dividend's sign; the most negative integer divided
    // by -1 wraps to itself with remainder 0 instead of trapping.
    void Divide(bool remainder) {
        ScopedVar a;
        if (!Pop(a.v)) return;
        int32_t d = var_to_int(r_);
        if (d == 0) {
            ZORL_runtime_error(&t_, remainder ? "division by zero (mod), result counts as 0"
                                              : "division by zero (div), result counts as 0");
            set_var_int(r_, 0);
            return;
        }
        int32_t x = var_to_int(a.v);
        if (d == -1) {
            set_var_int(r_, remainder ? 0 : Wrap(0u - static_cast<uint32_t>(x)));
        } else {
            set_var_int(r_, remainder ? x % d : x / d);
        }
    }

    void DivideReal() {
        ScopedVar a;
        if (!Pop(a.v)) return;
        double d = var_to_real(r_);
        if (d == 0.0) {
            ZORL_runtime_error(&t_, "division by zero (/), result counts as 0.0");
            set_var_real(r_, 0.0);
            return;
        }
        set_var_real(r_, var_to_real(a.v) / d);
    }

    template <typename Test>
    void Comparison(Test test) {
        ScopedVar a;
        if (!Pop(a.v)) return;
        set_var_bool(r_, test(Compare(a.v, r_)));
    }

    template <typename Combine>
    void Logic(Combine combine) {
        ScopedVar a;
        if (!Pop(a.v)) return;
        set_var_bool(r_, combine(var_to_bool(a.v), var_to_bool(r_)));
    }

    template <typename Operation>
    void SetOperation(Operation operation) {
        ScopedVar a;
        if (!Pop(a.v)) return;
        operation(a.v, r_);
    }

    // The popped value goes in front of the list in R.
    void PrependToList() {
        ScopedVar a;
        if (!Pop(a.v)) return;
        list_wrap(a.v);
        list_concat(r_, a.v);
    }

    void Index() {
        int32_t i = var_to_int(r_);
        ScopedVar a;
        if (!Pop(a.v)) return;
        ListNode* node = var_to_list(a.v);
        for (int32_t k = 1; node != nullptr && k < i; ++k) node = node->next;
        if (node == nullptr) {
            set_var_int(r_, 0);
        } else {
            move_var(r_, node->value);  // the list is released right after
        }
    }

    void ForIn() {
        if (!NeedEval(2)) return;
        tvar& rest = t_.E[Eval(-1)];
        ScopedVar element;
        if (!list_take_first(rest, element.v)) {
            set_var_bool(r_, false);
            return;
        }
        Target target = Resolve(t_, t_.E[Eval(-2)]);
        if (target.Valid()) {
            Write(target, element.v);
        } else {
            ZORL_runtime_error(&t_, CannotReadAddress);
        }
        set_var_bool(r_, true);
    }

    void ForStep(int32_t step) {
        if (!NeedEval(2)) return;
        Target target = Resolve(t_, t_.E[Eval(-2)]);
        int32_t limit = var_to_int(t_.E[Eval(-1)]);
        ScopedVar value;
        if (target.Valid()) {
            Read(target, value.v);
        } else {
            ZORL_runtime_error(&t_, CannotReadAddress);
        }
        int32_t v = Wrap(static_cast<uint32_t>(var_to_int(value.v)) + static_cast<uint32_t>(step));
        if (target.Valid()) {
            set_var_int(value.v, v);
            Write(target, value.v);
        }
        set_var_bool(r_, step > 0 ? limit >= v : limit <= v);
    }

    void Load(const Target& target) {
        if (!target.Valid()) {
            ZORL_runtime_error(&t_, CannotUseAddress);
            set_var_int(r_, 0);
            return;
        }
        Read(target, r_);
    }

    // R := the variable that the reference held in `holder` designates.
    void LoadThrough(const tvar* holder) {
        Target target;
        if (holder != nullptr) target = Resolve(t_, *holder);
        Load(target);
    }

    void CallTv(int32_t id) {
        finalize_var(r_);
        try {
            CallBuiltin(id, r_, t_);
        } catch (const std::exception& error) {
            const std::span<const BuiltinEntry> table = CurrentBuiltinTable();
            if (id < 1 || static_cast<size_t>(id) > table.size()) throw;
            const BuiltinEntry& entry = table[static_cast<size_t>(id) - 1];
            throw ScriptError("ZORL function \"" + std::string(entry.name) + "\" : " + error.what());
        }
    }

    void Call(int32_t target, int32_t d, int32_t k) {
        if (k < 0 || k > t_.paramDepth) return Fault("parameter stack underflow, thread ended");
        if (!CallFits(t_, d)) return Fault("call stack overflow, thread ended");
        PushCallFrame(t_, t_.ip, target, d, k);
    }

    void Return() {
        if (t_.callDepth < 2) return Fault("call stack underflow, thread ended");
        int32_t d = t_.C[static_cast<size_t>(t_.callDepth - 1)];
        int32_t base = t_.C[static_cast<size_t>(t_.callDepth - 2)];
        if (d < 0 || d > t_.callDepth - 3 || base < 0 || base > t_.paramDepth) {
            return Fault("call stack underflow, thread ended");
        }
        t_.callDepth -= 2;
        while (t_.paramDepth > base) finalize_var(t_.P[static_cast<size_t>(--t_.paramDepth)]);
        t_.callDepth -= d;
        t_.ip = t_.C[static_cast<size_t>(--t_.callDepth)];
    }

    tscriptthread& t_;
    tvar& r_;
    const int32_t* operand_;
};

// The general form of every instruction, out of the run loop.
[[gnu::noinline]] void GeneralStep(tscriptthread& t, const DecodedInstruction& d) {
    Step(t, d.operand).Execute(d.opcode);
}

// --- the run loop ---
//
// The instructions that most programs spend their time in are handled here directly when their values own nothing
// (empty, integers, reals, references): no value is built or released through the general operations. Anything else
// (strings, lists, a fault, a stack at its bound) takes the general step above, which does exactly the same for
// plain values, only slower.

// A value that owns no storage: copying it is copying its 16 bytes, and overwriting it releases nothing.
[[gnu::always_inline]] inline bool IsPlainValue(const tvar& v) {
    return static_cast<uint8_t>(v.kind) <= static_cast<uint8_t>(VarKind::Reference);
}

[[gnu::always_inline]] inline bool IsNumericValue(const tvar& v) {
    return v.kind == VarKind::Integer || v.kind == VarKind::Real;
}

[[gnu::always_inline]] inline tvar IntValue(int32_t n) {
    tvar v{};
    v.kind = VarKind::Integer;
    v.word = n;
    return v;
}

[[gnu::always_inline]] inline tvar RealValue(double x) {
    tvar v{};
    v.kind = VarKind::Real;
    v.real = x;
    return v;
}

// A reference to a local of the frame based at `base`, as `set_var_local_ref` makes it.
[[gnu::always_inline]] inline tvar LocalRefValue(int32_t level, int32_t index, int32_t base) {
    tvar v{};
    v.kind = VarKind::Reference;
    v.scope = static_cast<int8_t>(level);
    v.word = index;
    v.frame = RefFrame{base, 1};
    return v;
}

[[gnu::always_inline]] inline double RealOf(const tvar& v) {
    return v.kind == VarKind::Integer ? static_cast<double>(v.word) : v.real;
}

// One array of non-local variables as the run loop reads it: where it starts and how many it holds.
struct VariableView {
    tvar* data;
    size_t count;
};

// The three arrays of non-local variables, taken when a run starts and again after every general step (which may
// install another image). Held apart from the vectors, their bounds need not be read again after each store of a
// value, which might otherwise have changed them.
struct FastVariables {
    VariableView global;
    VariableView exported;
    VariableView module;
};

FastVariables ViewOf(ScriptVariableArrays& vars) {
    return {{vars.global.data(), vars.global.size()},
            {vars.exported.data(), vars.exported.size()},
            {vars.module.data(), vars.module.size()}};
}

[[gnu::always_inline]] inline tvar* Slot(const VariableView& variables, int32_t n) {
    const size_t index = static_cast<size_t>(static_cast<uint32_t>(n) - 1u);
    return index < variables.count ? variables.data + index : nullptr;
}

// The slot of local `index` in the frame with parameter base `base`; null outside the parameter stack.
[[gnu::always_inline]] inline tvar* LocalSlot(tscriptthread& t, int32_t base, int32_t index) {
    const int64_t slot = static_cast<int64_t>(base) + index - 1;
    return slot >= 0 && slot < t.paramDepth ? &t.P[static_cast<size_t>(slot)] : nullptr;
}

// The slot of local `index` `level` function levels out, when it holds a value that owns nothing; else null.
[[gnu::always_inline]] inline const tvar* PlainLocal(tscriptthread& t, int32_t level, int32_t index) {
    const tvar* slot = LocalSlot(t, FrameBase(t, level), index);
    return slot != nullptr && IsPlainValue(*slot) ? slot : nullptr;
}

// The slot a reference designates when it names a global, exported or module variable, or a local of a known frame;
// null for a game variable, a local without its frame, or a variable that does not exist.
[[gnu::always_inline]] inline tvar* VariableSlot(tscriptthread& t, FastVariables& vars, const tvar& ref) {
    if (ref.kind != VarKind::Reference) return nullptr;
    switch (ref.scope) {
        case ScopeModule: return Slot(vars.module, ref.word);
        case ScopeGlobal: return Slot(vars.global, ref.word);
        case ScopeExport: return Slot(vars.exported, ref.word);
        default: return ref.scope >= 0 && ref.frame.present != 0 ? LocalSlot(t, ref.frame.base, ref.word) : nullptr;
    }
}

// Module variable `n` when it holds a value that owns nothing; else null.
[[gnu::always_inline]] inline const tvar* PlainModuleVariable(FastVariables& vars, int32_t n) {
    const tvar* slot = Slot(vars.module, n);
    return slot != nullptr && IsPlainValue(*slot) ? slot : nullptr;
}

// `var_to_int` without the call for an integer.
[[gnu::always_inline]] inline int32_t IntOf(const tvar& v) {
    return v.kind == VarKind::Integer ? v.word : var_to_int(v);
}

// A reference to a variable outside any frame, as `set_var_ref` makes it. Built whole, so that it is written and
// read again as one 16-byte value.
[[gnu::always_inline]] inline tvar RefValue(int8_t scope, int32_t index) {
    tvar v{};
    v.kind = VarKind::Reference;
    v.scope = scope;
    v.word = index;
    return v;
}

[[gnu::always_inline]] inline tvar& EvalTop(tscriptthread& t) {
    return t.E[static_cast<size_t>(t.evalDepth - 1)];
}

// A copy of a value that owns nothing. An integer is rebuilt from its number: a value just stored by parts is then
// read again by parts, which the processor forwards from its stores (a 16-byte read of it would wait for them).
[[gnu::always_inline]] inline tvar PlainCopy(const tvar& v) {
    return v.kind == VarKind::Integer ? IntValue(v.word) : v;
}

// Takes the top of the evaluation stack, which owns nothing, off it.
[[gnu::always_inline]] inline void DropPlainTop(tscriptthread& t) {
    t.E[static_cast<size_t>(--t.evalDepth)] = tvar{};
}

// Pushes a value that owns nothing; the caller made sure there is room.
[[gnu::always_inline]] inline void PushPlain(tscriptthread& t, const tvar& v) {
    t.E[static_cast<size_t>(t.evalDepth++)] = v;
}

// The binary operators on two numbers, as the general step computes them: integers wrap in 32 bits, a real on
// either side makes the arithmetic real, comparisons order as `compare_vars` does. False (nothing computed) for any
// other operands, and for a division the general step must report or treat apart (by 0 or by -1).
inline bool NumericBinary(int32_t opcode, const tvar& a, const tvar& b, tvar& out) {
    if (!IsNumericValue(a) || !IsNumericValue(b)) return false;
    const bool integers = a.kind == VarKind::Integer && b.kind == VarKind::Integer;
    switch (static_cast<Op>(opcode)) {
        case Op::PLUS:
        case Op::MINUS:
        case Op::MUL: {
            if (integers) {
                const uint32_t x = static_cast<uint32_t>(a.word), y = static_cast<uint32_t>(b.word);
                out = IntValue(Wrap(opcode == Word(Op::PLUS) ? x + y : (opcode == Word(Op::MINUS) ? x - y : x * y)));
            } else {
                const double x = RealOf(a), y = RealOf(b);
                out = RealValue(opcode == Word(Op::PLUS) ? x + y : (opcode == Word(Op::MINUS) ? x - y : x * y));
            }
            return true;
        }
        case Op::DIV:
        case Op::MOD:
            if (!integers || b.word == 0 || b.word == -1) return false;
            out = IntValue(opcode == Word(Op::DIV) ? a.word / b.word : a.word % b.word);
            return true;
        case Op::EQUAL:
        case Op::LESS:
        case Op::LESSEQUAL:
        case Op::GREATER:
        case Op::GREATEREQUAL:
        case Op::NONEQUAL: {
            int c;
            if (integers) {
                c = a.word < b.word ? -1 : (a.word > b.word ? 1 : 0);
            } else {
                const double x = RealOf(a), y = RealOf(b);
                c = x < y ? -1 : (x > y ? 1 : 0);
            }
            bool holds;
            switch (static_cast<Op>(opcode)) {
                case Op::EQUAL: holds = c == 0; break;
                case Op::LESS: holds = c < 0; break;
                case Op::LESSEQUAL: holds = c <= 0; break;
                case Op::GREATER: holds = c > 0; break;
                case Op::GREATEREQUAL: holds = c >= 0; break;
                default: holds = c != 0; break;
            }
            out = IntValue(holds ? 1 : 0);
            return true;
        }
        default: return false;
    }
}

// `FOR_TO` and `FOR_DOWNTO` when the loop variable is an integer variable (global, exported, module, or a local of
// a known frame) and the limit owns nothing; false otherwise.
[[gnu::always_inline]] inline bool LoopStep(tscriptthread& t, FastVariables& vars, bool up) {
    if (t.evalDepth < 2 || !IsPlainValue(t.R)) return false;
    const tvar& limit = t.E[static_cast<size_t>(t.evalDepth - 1)];
    tvar* slot = VariableSlot(t, vars, t.E[static_cast<size_t>(t.evalDepth - 2)]);
    if (slot == nullptr || slot->kind != VarKind::Integer || !IsPlainValue(limit)) return false;
    const int32_t v = Wrap(static_cast<uint32_t>(slot->word) + (up ? 1u : ~0u));
    *slot = IntValue(v);
    const int32_t bound = IntOf(limit);
    t.R = IntValue((up ? bound >= v : bound <= v) ? 1 : 0);
    return true;
}

// A copy of element `i` (from 1) of `list`, or 0 past its end, as ARRAY gives it.
inline tvar ListElementAt(const tvar& list, int32_t i) {
    const ListNode* node = list_node_at(list, i);
    if (node == nullptr) return IntValue(0);
    if (IsPlainValue(node->value)) return node->value;
    tvar copy{};
    copy_var_raw(copy, node->value);
    return copy;
}

// The variable a joining group's list or element is in, named by the instruction `opcode` (a local of the frame
// `level` levels out, or a module, global or exported variable) and its operands; null when there is none.
[[gnu::always_inline]] inline tvar* AppendGroupVariable(tscriptthread& t, FastVariables& vars, int32_t opcode,
                                                        int32_t level, int32_t index) {
    switch (static_cast<Op>(opcode)) {
        case Op::LD_ADDR_VAR:
        case Op::LD_VAR: return LocalSlot(t, FrameBase(t, level), index);
        case Op::LD_ADDR_LOC:
        case Op::LD_LOC: return Slot(vars.module, level);
        case Op::LD_ADDR_GLOB:
        case Op::LD_GLOB: return Slot(vars.global, level);
        case Op::LD_ADDR_EXP:
        case Op::LD_EXP: return Slot(vars.exported, level);
        default: return nullptr;
    }
}

// The element a joining group adds, as its loading instruction (`d.indexOperand[1]`, with its operands in
// `d.indexOperand[0]` and `d.pairOperand`) would set R to, into `out` (empty); false when the instruction alone
// would report a fault, nothing being changed.
[[gnu::always_inline]] inline bool AppendGroupElement(tscriptthread& t, FastVariables& vars,
                                                      const DecodedInstruction& d, tvar& out) {
    const int32_t first = d.indexOperand[0];
    switch (static_cast<Op>(d.indexOperand[1])) {
        case Op::LD_INT: out = IntValue(first); return true;
        case Op::LD_REAL: {
            const uint64_t bits =
                static_cast<uint32_t>(first) | (static_cast<uint64_t>(static_cast<uint32_t>(d.pairOperand)) << 32);
            double x;
            std::memcpy(&x, &bits, sizeof x);
            set_var_real(out, x);
            return true;
        }
        case Op::LD_STRING: {
            const std::vector<std::string>& strings = ScriptImage().strings;
            const bool known = first >= 1 && static_cast<size_t>(first) <= strings.size();
            set_var_string(out, known ? new_str_rec(strings[static_cast<size_t>(first) - 1]) : empty_str_rec());
            return true;
        }
        default: {
            const tvar* slot = AppendGroupVariable(t, vars, d.indexOperand[1], first, d.pairOperand);
            if (slot == nullptr) return false;
            copy_var_raw(out, *slot);
            return true;
        }
    }
}

// What a joining group's after-use of R is (in its entry's `pairOpcode`).
enum AppendResult : int32_t {
    AppendResultRead = 0,              // what follows may read R: it gets the joined list, as one by one
    AppendResultUnused = 1,            // what follows sets R first
    AppendResultUnusedByLoopStep = 2,  // a loop step follows, which sets R when the stack holds its two entries
};

// The pairs the run loop executes in one go, numbered after the opcodes.
enum RunPair : int32_t {
    NoPair = 0,
    PushLocal = OpcodeCount + 1,    // LD_VAR, PUSH
    PushConstant,                   // LD_INT, PUSH
    PushLocalAddress,               // LD_ADDR_VAR, PUSH
    LocalOperand,                   // LD_VAR, a binary operator
    ConstantOperand,                // LD_INT, a binary operator
    LoopTest,                       // FOR_TO or FOR_DOWNTO, IFFALSE
    IndexLocal,                     // LD_VAR, PUSH, LD_VAR, ARRAY: an element of a local list at a local index
    PushModule,                     // LD_LOC, PUSH
    PushModuleAddress,              // LD_ADDR_LOC, PUSH
    ModuleOperand,                  // LD_LOC, a binary operator
    IndexModule,                    // LD_LOC, PUSH, LD_LOC, ARRAY: an element of a module list at a module index
    AppendGroup,                    // LD_ADDR_x l, PUSH, LD_x l, PUSH, a load of a variable or a constant, ADD,
                                    // ST_TO_ADDR: l := l ^ e for a local, module, global or exported variable l
    LoopBack,                       // GO to a loop step and its test: the jump and the LoopTest at its target
    ParameterLocal,                 // LD_VAR, PPUSH
    ParameterConstant,              // LD_INT, PPUSH
    ReturnLocal,                    // LD_VAR, RET
    PushTwo,                        // two of the pushing pairs above (PushLocal, PushConstant, PushLocalAddress,
                                    // PushModule, PushModuleAddress) one after the other: 25 entries, by both kinds
    BinaryFamilies = PushTwo + 25,  // the binary operators by where their right operand comes from (see below)
};

// Words of a loop step and its test.
constexpr int32_t LoopTestLength = InstructionLength(Op::FOR_TO) + InstructionLength(Op::IFFALSE);
// The steps that share a length with one of their family.
static_assert(InstructionLength(Op::FOR_DOWNTO) == InstructionLength(Op::FOR_TO));
static_assert(InstructionLength(Op::LD_GLOB) == InstructionLength(Op::LD_LOC) &&
              InstructionLength(Op::LD_EXP) == InstructionLength(Op::LD_LOC));
static_assert(InstructionLength(Op::LD_ADDR_GLOB) == InstructionLength(Op::LD_ADDR_LOC) &&
              InstructionLength(Op::LD_ADDR_EXP) == InstructionLength(Op::LD_ADDR_LOC));
static_assert(InstructionLength(Op::DEC) == InstructionLength(Op::INC));

// Words of the instructions of a pair whose kind fixes them.
constexpr int32_t PairLength(RunPair pair) {
    switch (pair) {
        case PushLocal: return InstructionLength(Op::LD_VAR) + InstructionLength(Op::PUSH);
        case PushConstant: return InstructionLength(Op::LD_INT) + InstructionLength(Op::PUSH);
        case PushLocalAddress: return InstructionLength(Op::LD_ADDR_VAR) + InstructionLength(Op::PUSH);
        case PushModule: return InstructionLength(Op::LD_LOC) + InstructionLength(Op::PUSH);
        case PushModuleAddress: return InstructionLength(Op::LD_ADDR_LOC) + InstructionLength(Op::PUSH);
        case ParameterLocal: return InstructionLength(Op::LD_VAR) + InstructionLength(Op::PPUSH);
        case ParameterConstant: return InstructionLength(Op::LD_INT) + InstructionLength(Op::PPUSH);
        case IndexLocal:
            return InstructionLength(Op::LD_VAR) + InstructionLength(Op::PUSH) + InstructionLength(Op::LD_VAR) +
                   InstructionLength(Op::ARRAY);
        case IndexModule:
            return InstructionLength(Op::LD_LOC) + InstructionLength(Op::PUSH) + InstructionLength(Op::LD_LOC) +
                   InstructionLength(Op::ARRAY);
        default: return 0;  // a jump, a loop step (its length being that of FOR_TO), or a group of varying length
    }
}

// The binary operators the run loop computes itself, each in a form of its own for every place its right operand
// comes from, so that a step does not look at the operator again.
constexpr Op BinaryOperators[] = {Op::PLUS, Op::MINUS,     Op::MUL,     Op::DIV,          Op::MOD,     Op::EQUAL,
                                  Op::LESS, Op::LESSEQUAL, Op::GREATER, Op::GREATEREQUAL, Op::NONEQUAL};
constexpr int32_t BinaryOperatorCount = static_cast<int32_t>(std::size(BinaryOperators));
static_assert([] {
    for (Op op : BinaryOperators) {
        if (InstructionLength(op) != InstructionLength(Op::PLUS)) return false;
    }
    return true;
}());

// Where the right operand of a binary operator comes from: the instruction before the operator.
enum RightOperand : int32_t {
    RightInR,       // R: the operator comes first
    RightLocal,     // LD_VAR
    RightConstant,  // LD_INT
    RightModule,    // LD_LOC
    RightOperandCount,
};

// What the instruction after the operator does with the result.
enum ResultUse : int32_t {
    ResultInR,        // nothing the run loop joins to the operator
    ResultPushed,     // PUSH
    ResultParameter,  // PPUSH
    ResultTested,     // IFFALSE
    ResultStored,     // ST_TO_ADDR
    ResultUseCount,
};

// Words of the load before an operator that gives its right operand.
constexpr int32_t RightLength(RightOperand right) {
    switch (right) {
        case RightLocal: return InstructionLength(Op::LD_VAR);
        case RightConstant: return InstructionLength(Op::LD_INT);
        case RightModule: return InstructionLength(Op::LD_LOC);
        default: return 0;
    }
}

// Words of the instruction after an operator that takes its result.
constexpr int32_t UseLength(ResultUse use) {
    switch (use) {
        case ResultPushed: return InstructionLength(Op::PUSH);
        case ResultParameter: return InstructionLength(Op::PPUSH);
        case ResultTested: return InstructionLength(Op::IFFALSE);
        case ResultStored: return InstructionLength(Op::ST_TO_ADDR);
        default: return 0;
    }
}

ResultUse ResultUseOf(int32_t opcode) {
    switch (static_cast<Op>(opcode)) {
        case Op::PUSH: return ResultPushed;
        case Op::PPUSH: return ResultParameter;
        case Op::IFFALSE: return ResultTested;
        case Op::ST_TO_ADDR: return ResultStored;
        default: return ResultInR;
    }
}

// The operator's position in `BinaryOperators`; -1 for any other word.
constexpr int32_t BinaryIndex(int32_t opcode) {
    for (int32_t k = 0; k < BinaryOperatorCount; ++k) {
        if (Word(BinaryOperators[k]) == opcode) return k;
    }
    return -1;
}

constexpr int32_t BinaryDispatch(RightOperand right, ResultUse use, int32_t opcode) {
    return BinaryFamilies + (static_cast<int32_t>(right) * ResultUseCount + use) * BinaryOperatorCount +
           BinaryIndex(opcode);
}

// A binary operator whose left operand is a variable pushed just before it (LD_VAR or LD_LOC, PUSH) and whose
// right operand is loaded (not in R): the push, the load and the operator in one go, with the use of the result.
enum LeftOperand : int32_t {
    LeftLocal,   // LD_VAR, PUSH
    LeftModule,  // LD_LOC, PUSH
    LeftOperandCount,
};

// Dispatches of the binary operators by where their right operand comes from, and of the pushed variables with their
// operators.
constexpr int32_t BinaryDispatchCount =
    static_cast<int32_t>(RightOperandCount) * static_cast<int32_t>(ResultUseCount) * BinaryOperatorCount;
constexpr int32_t LoadedLeftDispatchCount = static_cast<int32_t>(LeftOperandCount) *
                                            (static_cast<int32_t>(RightOperandCount) - 1) *
                                            static_cast<int32_t>(ResultUseCount) * BinaryOperatorCount;

constexpr int32_t LoadedLeftFamilies = BinaryFamilies + BinaryDispatchCount;

constexpr int32_t LoadedLeftDispatch(LeftOperand left, RightOperand right, ResultUse use, int32_t opcode) {
    return LoadedLeftFamilies +
           ((static_cast<int32_t>(left) * (static_cast<int32_t>(RightOperandCount) - 1) +
             (static_cast<int32_t>(right) - 1)) *
                static_cast<int32_t>(ResultUseCount) +
            static_cast<int32_t>(use)) *
               BinaryOperatorCount +
           BinaryIndex(opcode);
}

// Two more groups after the families of binary operators.
enum LateGroup : int32_t {
    // GO to a LD_VAR, RET pair (ReturnLocal): the jump and the return in one go.
    JumpToReturn = LoadedLeftFamilies + LoadedLeftDispatchCount,
    // LD_ADDR_VAR or LD_ADDR_LOC, PUSH, a load of a local, a module variable or a constant, ST_TO_ADDR: `x := y`.
    AssignGroup,
};

// Where a binary operator's dispatch takes its right operand from and what it does with its result; false for a
// dispatch of no binary operator.
bool BinaryOfDispatch(int32_t dispatch, RightOperand& right, ResultUse& use, int32_t& opIndex) {
    const int32_t k = dispatch - BinaryFamilies;
    if (k < 0 || k >= BinaryDispatchCount) return false;
    opIndex = k % BinaryOperatorCount;
    use = static_cast<ResultUse>(k / BinaryOperatorCount % ResultUseCount);
    right = static_cast<RightOperand>(k / BinaryOperatorCount / ResultUseCount);
    return true;
}

bool IsBinaryOperator(int32_t opcode) {
    return BinaryIndex(opcode) >= 0;
}

RunPair PairOf(int32_t first, int32_t second) {
    switch (static_cast<Op>(first)) {
        case Op::LD_VAR:
            if (second == Word(Op::PUSH)) return PushLocal;
            if (second == Word(Op::PPUSH)) return ParameterLocal;
            if (second == Word(Op::RET)) return ReturnLocal;
            return IsBinaryOperator(second) ? LocalOperand : NoPair;
        case Op::LD_INT:
            if (second == Word(Op::PUSH)) return PushConstant;
            if (second == Word(Op::PPUSH)) return ParameterConstant;
            return IsBinaryOperator(second) ? ConstantOperand : NoPair;
        case Op::LD_ADDR_VAR: return second == Word(Op::PUSH) ? PushLocalAddress : NoPair;
        case Op::LD_LOC:
            if (second == Word(Op::PUSH)) return PushModule;
            return IsBinaryOperator(second) ? ModuleOperand : NoPair;
        case Op::LD_ADDR_LOC: return second == Word(Op::PUSH) ? PushModuleAddress : NoPair;
        case Op::FOR_TO:
        case Op::FOR_DOWNTO: return second == Word(Op::IFFALSE) ? LoopTest : NoPair;
        default: return NoPair;
    }
}

// Executes the instruction when its fast form applies; false leaves everything as it was for the general step.
// `ip` is the thread's instruction pointer, already past the instruction; jumps set it. `opcode` is the one to
// execute: the entry's own, or its pair's kind. `vars` are the script's variables. `address` is where the
// instruction starts: a step whose length its kind fixes moves `ip` on from it rather than by the entry's `next`
// or `pairNext`, so that the address of the next step does not wait for a load of this one's entry.
[[gnu::always_inline]] inline bool FastStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                            int32_t& ip, int32_t opcode, int32_t address, uint32_t& stepsLeft);

struct FirstStepResult {
    bool done;
    int32_t ip;
};

// The first instruction of a pair alone, when the pair as a whole does not apply.
[[gnu::noinline]] FirstStepResult FirstOfPairStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                                  int32_t ip) {
    uint32_t oneStep = 1;
    const bool done = FastStep(t, vars, d, ip, d.opcode, ip - InstructionLength(d.opcode), oneStep);
    return {done, ip};
}

// The same, with the instruction pointer kept by the caller (where it can stay in a register).
[[gnu::always_inline]] inline bool FirstOfPair(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                               int32_t& ip) {
    const FirstStepResult step = FirstOfPairStep(t, vars, d, ip);
    ip = step.ip;
    return step.done;
}

// A binary operator on two integers; false (nothing computed) for a division the general step reports or treats
// apart (by 0 or by -1).
template <Op O>
[[gnu::always_inline]] inline bool IntegerBinary(int32_t x, int32_t y, int32_t& out) {
    const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    if constexpr (O == Op::PLUS) {
        out = Wrap(ux + uy);
    } else if constexpr (O == Op::MINUS) {
        out = Wrap(ux - uy);
    } else if constexpr (O == Op::MUL) {
        out = Wrap(ux * uy);
    } else if constexpr (O == Op::DIV || O == Op::MOD) {
        if (y == 0 || y == -1) return false;
        out = O == Op::DIV ? x / y : x % y;
    } else if constexpr (O == Op::EQUAL) {
        out = x == y;
    } else if constexpr (O == Op::LESS) {
        out = x < y;
    } else if constexpr (O == Op::LESSEQUAL) {
        out = x <= y;
    } else if constexpr (O == Op::GREATER) {
        out = x > y;
    } else if constexpr (O == Op::GREATEREQUAL) {
        out = x >= y;
    } else {
        static_assert(O == Op::NONEQUAL);
        out = x != y;
    }
    return true;
}

// What `NumericBinary` computes, returned (in registers) rather than stored; empty when it computes nothing.
[[gnu::noinline]] tvar NumericResult(int32_t opcode, const tvar& a, const tvar& b) {
    tvar out{};
    if (!NumericBinary(opcode, a, b, out)) return tvar{};
    return out;
}

// `NumericResult` for one operator, integers without looking at the operator again. The result is a value, never a
// place in memory: stored by parts and read back whole, it would make the processor wait for the stores.
template <Op O>
[[gnu::always_inline]] inline tvar OperatorResult(const tvar& a, const tvar& b) {
    if (a.kind != VarKind::Integer || b.kind != VarKind::Integer) return NumericResult(Word(O), a, b);
    int32_t v;
    return IntegerBinary<O>(a.word, b.word, v) ? IntValue(v) : tvar{};
}

// A kind that no value has: what `PushedValue` gives when a pushing pair has no fast form.
constexpr VarKind NoValue = static_cast<VarKind>(0xFF);

// The pushing pairs by their place in a PushTwo entry.
constexpr RunPair PushingPairs[] = {PushLocal, PushConstant, PushLocalAddress, PushModule, PushModuleAddress};
constexpr int32_t PushingPairCount = static_cast<int32_t>(std::size(PushingPairs));
static_assert(PushingPairCount * PushingPairCount == BinaryFamilies - PushTwo);

// The place of a pushing pair in `PushingPairs`; -1 for any other dispatch.
constexpr int32_t PushingPairIndex(int32_t dispatch) {
    for (int32_t k = 0; k < PushingPairCount; ++k) {
        if (PushingPairs[k] == dispatch) return k;
    }
    return -1;
}

// The value the pushing pair `Kind` with operands `a`, `b` pushes, when it owns nothing; else a value of kind
// `NoValue`. Nothing changes.
template <RunPair Kind>
[[gnu::always_inline]] inline tvar PushedValue(tscriptthread& t, FastVariables& vars, int32_t a, int32_t b) {
    tvar none{};
    none.kind = NoValue;
    if constexpr (Kind == PushLocal) {
        const tvar* slot = PlainLocal(t, a, b);
        return slot != nullptr ? PlainCopy(*slot) : none;
    } else if constexpr (Kind == PushConstant) {
        return IntValue(a);
    } else if constexpr (Kind == PushLocalAddress) {
        return LocalRefValue(a, b, FrameBase(t, a));
    } else if constexpr (Kind == PushModule) {
        const tvar* slot = PlainModuleVariable(vars, a);
        return slot != nullptr ? PlainCopy(*slot) : none;
    } else {
        static_assert(Kind == PushModuleAddress);
        return RefValue(ScopeModule, a);
    }
}

// Two pushing pairs in one go: both values are taken before anything changes; when either has no fast form, the
// first instruction runs alone.
template <int32_t First, int32_t Second>
[[gnu::always_inline]] inline bool PushTwoStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                               int32_t& ip, int32_t address) {
    if (!IsPlainValue(t.R) || t.evalDepth > StackSlots - 2) return FirstOfPair(t, vars, d, ip);
    const tvar first = PushedValue<PushingPairs[First]>(t, vars, d.operand[0], d.operand[1]);
    const tvar second = PushedValue<PushingPairs[Second]>(t, vars, d.indexOperand[0], d.indexOperand[1]);
    if (first.kind == NoValue || second.kind == NoValue) return FirstOfPair(t, vars, d, ip);
    PushPlain(t, first);
    PushPlain(t, second);
    t.R = tvar{};
    ip = address + PairLength(PushingPairs[First]) + PairLength(PushingPairs[Second]);
    return true;
}

// The loaded right operand of an operator: a local's or a module variable's plain value, or the constant (kept in
// `constant`); nullptr when the variable holds more than a plain value.
template <RightOperand Right>
[[gnu::always_inline]] inline const tvar* LoadedRight(tscriptthread& t, FastVariables& vars, int32_t first,
                                                      int32_t second, tvar& constant) {
    if constexpr (Right == RightLocal) {
        return PlainLocal(t, first, second);
    } else if constexpr (Right == RightConstant) {
        constant = IntValue(first);
        return &constant;
    } else {
        static_assert(Right == RightModule);
        return PlainModuleVariable(vars, first);
    }
}

// A binary operator with its right operand from `Right` and its result used as `Use` says, as the instructions give
// it one by one. When an operand, the operator or the use of the result needs more than the fast form, the first
// instruction alone (or nothing) is executed.
template <RightOperand Right, ResultUse Use, Op O>
[[gnu::always_inline]] inline bool BinaryStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                              int32_t& ip, int32_t address) {
    constexpr bool alone = Right == RightInR && Use == ResultInR;
    tvar& r = t.R;
    if (t.evalDepth < 1) return alone ? false : FirstOfPair(t, vars, d, ip);
    const tvar* right;
    tvar constant;
    if constexpr (Right == RightInR) {
        right = &r;
    } else {
        // The load overwrites R, so R must own nothing.
        if (!IsPlainValue(r)) return FirstOfPair(t, vars, d, ip);
        right = LoadedRight<Right>(t, vars, d.operand[0], d.operand[1], constant);
        if (right == nullptr) return FirstOfPair(t, vars, d, ip);
    }
    // Where the result goes must take it without the general step: a variable that owns nothing, a free slot.
    tvar* variable = nullptr;
    if constexpr (Use == ResultStored) {
        if (t.evalDepth < 2) return FirstOfPair(t, vars, d, ip);
        variable = VariableSlot(t, vars, t.E[static_cast<size_t>(t.evalDepth - 2)]);
        if (variable == nullptr || !IsPlainValue(*variable)) return FirstOfPair(t, vars, d, ip);
    } else if constexpr (Use == ResultParameter) {
        if (t.paramDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
    }
    const tvar result = OperatorResult<O>(EvalTop(t), *right);
    if (result.kind == VarKind::Empty) return alone ? false : FirstOfPair(t, vars, d, ip);
    if constexpr (Use == ResultPushed) {
        // The operator pops the left operand and PUSH puts the result where it was, leaving R empty.
        EvalTop(t) = result;
        r = tvar{};
    } else {
        DropPlainTop(t);
        r = result;
        if constexpr (Use == ResultParameter) {
            t.P[static_cast<size_t>(t.paramDepth++)] = result;
        } else if constexpr (Use == ResultStored) {
            *variable = result;
            DropPlainTop(t);
        }
    }
    constexpr int32_t length = RightLength(Right) + InstructionLength(O) + UseLength(Use);
    if constexpr (Use == ResultTested) {
        if (IntOf(result) == 0) {
            ip = d.indexOperand[0];
        } else {
            ip = address + length;
        }
    } else {
        ip = address + length;
    }
    return true;
}

// The push of a variable and a binary operator with its loaded right operand (`BinaryStep`) after it, as the
// instructions give it one by one: the pushed value is the operator's left operand, so it is read where it lies
// rather than through the evaluation stack. The group counts as the two steps it joins; when the thread has only one
// left, or any part of it needs more than the fast form, the first instruction alone is executed.
template <LeftOperand Left, RightOperand Right, ResultUse Use>
[[gnu::always_inline]] inline bool LoadedLeftStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                                  int32_t& ip, int32_t address, uint32_t& stepsLeft) {
    static_assert(Right != RightInR);
    tvar& r = t.R;
    // Both loads overwrite R, so R must own nothing; the push needs a free slot.
    if (stepsLeft < 2 || !IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
    const tvar* left;
    if constexpr (Left == LeftLocal) {
        left = PlainLocal(t, d.operand[0], d.operand[1]);
    } else {
        static_assert(Left == LeftModule);
        left = PlainModuleVariable(vars, d.operand[0]);
    }
    tvar constant;
    const tvar* right = LoadedRight<Right>(t, vars, d.indexOperand[0], d.indexOperand[1], constant);
    if (left == nullptr || right == nullptr) return FirstOfPair(t, vars, d, ip);
    // The operator pops the pushed value; a store then takes the address below it, the top before the group.
    tvar* variable = nullptr;
    if constexpr (Use == ResultStored) {
        if (t.evalDepth < 1) return FirstOfPair(t, vars, d, ip);
        variable = VariableSlot(t, vars, EvalTop(t));
        if (variable == nullptr || !IsPlainValue(*variable)) return FirstOfPair(t, vars, d, ip);
    } else if constexpr (Use == ResultParameter) {
        if (t.paramDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
    }
    // The operator is the entry's `pairOpcode`.
    tvar result;
    if (left->kind == VarKind::Integer && right->kind == VarKind::Integer) {
        const int32_t x = left->word, y = right->word;
        int32_t v;
        bool computed;
        switch (static_cast<Op>(d.pairOpcode)) {
            case Op::PLUS: computed = IntegerBinary<Op::PLUS>(x, y, v); break;
            case Op::MINUS: computed = IntegerBinary<Op::MINUS>(x, y, v); break;
            case Op::MUL: computed = IntegerBinary<Op::MUL>(x, y, v); break;
            case Op::DIV: computed = IntegerBinary<Op::DIV>(x, y, v); break;
            case Op::MOD: computed = IntegerBinary<Op::MOD>(x, y, v); break;
            case Op::EQUAL: computed = IntegerBinary<Op::EQUAL>(x, y, v); break;
            case Op::LESS: computed = IntegerBinary<Op::LESS>(x, y, v); break;
            case Op::LESSEQUAL: computed = IntegerBinary<Op::LESSEQUAL>(x, y, v); break;
            case Op::GREATER: computed = IntegerBinary<Op::GREATER>(x, y, v); break;
            case Op::GREATEREQUAL: computed = IntegerBinary<Op::GREATEREQUAL>(x, y, v); break;
            default: computed = IntegerBinary<Op::NONEQUAL>(x, y, v); break;
        }
        if (!computed) return FirstOfPair(t, vars, d, ip);
        result = IntValue(v);
    } else {
        result = NumericResult(d.pairOpcode, *left, *right);
        if (result.kind == VarKind::Empty) return FirstOfPair(t, vars, d, ip);
    }
    if constexpr (Use == ResultPushed) {
        // The result takes the slot the left operand was pushed to, leaving R empty.
        PushPlain(t, result);
        r = tvar{};
    } else {
        r = result;
        if constexpr (Use == ResultParameter) {
            t.P[static_cast<size_t>(t.paramDepth++)] = result;
        } else if constexpr (Use == ResultStored) {
            *variable = result;
            DropPlainTop(t);
        }
    }
    --stepsLeft;
    constexpr int32_t length = PairLength(Left == LeftLocal ? PushLocal : PushModule) + RightLength(Right) +
                               InstructionLength(Op::PLUS) + UseLength(Use);
    if constexpr (Use == ResultTested) {
        if (IntOf(result) == 0) {
            ip = d.pairOperand;
        } else {
            ip = address + length;
        }
    } else {
        ip = address + length;
    }
    return true;
}

// RET when its frame is sound and its parameters own nothing: releasing anything else may report a damaged value,
// which names the thread's instruction pointer. False changes nothing.
[[gnu::always_inline]] inline bool FastReturn(tscriptthread& t, int32_t& ip) {
    if (t.callDepth < 2) return false;
    const int32_t depth = t.callDepth;
    const int32_t frameD = t.C[static_cast<size_t>(depth - 1)];
    const int32_t base = t.C[static_cast<size_t>(depth - 2)];
    if (frameD < 0 || frameD > depth - 3 || base < 0 || base > t.paramDepth) return false;
    for (int32_t k = base; k < t.paramDepth; ++k) {
        if (!IsPlainValue(t.P[static_cast<size_t>(k)])) return false;
    }
    t.paramDepth = base;
    t.callDepth = depth - 3 - frameD;
    ip = t.C[static_cast<size_t>(t.callDepth)];
    return true;
}

[[gnu::always_inline]] inline bool FastStep(tscriptthread& t, FastVariables& vars, const DecodedInstruction& d,
                                            int32_t& ip, int32_t opcode, int32_t address, uint32_t& stepsLeft) {
    tvar& r = t.R;
    const int32_t* operand = d.operand;
    // The address after a one-instruction step of `op`.
    const auto after = [address](Op op) { return address + InstructionLength(op); };
    switch (opcode) {
        case Word(Op::IFFALSE):
            if (!IsPlainValue(r)) return false;
            ip = var_to_int(r) == 0 ? operand[0] : after(Op::IFFALSE);
            return true;
        case Word(Op::IFTRUE):
            if (!IsPlainValue(r)) return false;
            ip = var_to_int(r) != 0 ? operand[0] : after(Op::IFTRUE);
            return true;
        case Word(Op::GO): ip = operand[0]; return true;
        case Word(Op::LD_INT):
            if (!IsPlainValue(r)) return false;
            r = IntValue(operand[0]);
            ip = after(Op::LD_INT);
            return true;
        case Word(Op::PUSH):
            if (t.evalDepth >= StackSlots) return false;
            PushPlain(t, r);  // moved: whatever R holds now belongs to the slot
            r = tvar{};
            ip = after(Op::PUSH);
            return true;
        case Word(Op::POP):
            if (t.evalDepth < 1 || !IsPlainValue(r)) return false;
            r = EvalTop(t);
            EvalTop(t) = tvar{};
            --t.evalDepth;
            ip = after(Op::POP);
            return true;
        case Word(Op::DOUBLE):
            if (t.evalDepth < 1 || t.evalDepth >= StackSlots || !IsPlainValue(EvalTop(t))) return false;
            PushPlain(t, EvalTop(t));
            ip = after(Op::DOUBLE);
            return true;
        case Word(Op::PPUSH):
            if (t.paramDepth >= StackSlots || !IsPlainValue(r)) return false;
            t.P[static_cast<size_t>(t.paramDepth++)] = r;
            ip = after(Op::PPUSH);
            return true;
        case Word(Op::LD_VAR): {
            if (!IsPlainValue(r)) return false;
            const tvar* slot = PlainLocal(t, operand[0], operand[1]);
            if (slot == nullptr) return false;
            r = PlainCopy(*slot);
            ip = after(Op::LD_VAR);
            return true;
        }
        case Word(Op::LD_LOC):
        case Word(Op::LD_GLOB):
        case Word(Op::LD_EXP): {
            if (!IsPlainValue(r)) return false;
            const tvar* slot = Slot(opcode == Word(Op::LD_LOC)    ? vars.module
                                    : opcode == Word(Op::LD_GLOB) ? vars.global
                                                                  : vars.exported,
                                    operand[0]);
            if (slot == nullptr || !IsPlainValue(*slot)) return false;
            r = PlainCopy(*slot);
            ip = after(Op::LD_LOC);  // the three loads have one length
            return true;
        }
        case Word(Op::LD_ADDR_LOC):
        case Word(Op::LD_ADDR_GLOB):
        case Word(Op::LD_ADDR_EXP):
            if (!IsPlainValue(r)) return false;
            r = RefValue(opcode == Word(Op::LD_ADDR_LOC)    ? ScopeModule
                         : opcode == Word(Op::LD_ADDR_GLOB) ? ScopeGlobal
                                                            : ScopeExport,
                         operand[0]);
            ip = after(Op::LD_ADDR_LOC);
            return true;
        case Word(Op::LD_ADDR_VAR):
            if (!IsPlainValue(r)) return false;
            r = LocalRefValue(operand[0], operand[1], FrameBase(t, operand[0]));
            ip = after(Op::LD_ADDR_VAR);
            return true;
        case Word(Op::ST_TO_ADDR): {
            if (t.evalDepth < 1 || !IsPlainValue(r)) return false;
            tvar* slot = VariableSlot(t, vars, EvalTop(t));
            if (slot == nullptr || !IsPlainValue(*slot)) return false;
            *slot = r;
            DropPlainTop(t);
            ip = after(Op::ST_TO_ADDR);
            return true;
        }
        case Word(Op::PLUS):
        case Word(Op::MINUS):
        case Word(Op::MUL):
        case Word(Op::DIV):
        case Word(Op::MOD):
        case Word(Op::EQUAL):
        case Word(Op::LESS):
        case Word(Op::LESSEQUAL):
        case Word(Op::GREATER):
        case Word(Op::GREATEREQUAL):
        case Word(Op::NONEQUAL):
            if (t.evalDepth < 1 || !NumericBinary(opcode, EvalTop(t), r, r)) return false;
            DropPlainTop(t);
            ip = after(Op::PLUS);  // every binary operator is one word
            return true;
        case Word(Op::INC):
        case Word(Op::DEC):
            if (r.kind != VarKind::Integer) return false;
            r = IntValue(Wrap(static_cast<uint32_t>(r.word) + (opcode == Word(Op::INC) ? 1u : ~0u)));
            ip = after(Op::INC);
            return true;
        case Word(Op::CALL):
            if (operand[2] < 0 || operand[2] > t.paramDepth || !CallFits(t, operand[1])) return false;
            PushCallFrame(t, ip, operand[0], operand[1], operand[2]);
            return true;
        case Word(Op::RET): return FastReturn(t, ip);
        case Word(Op::FOR_TO):
        case Word(Op::FOR_DOWNTO):
            if (!LoopStep(t, vars, opcode == Word(Op::FOR_TO))) return false;
            ip = after(Op::FOR_TO);
            return true;

        // Pairs: all of the pair or, when some part of it needs the general step, its first instruction alone.
        case PushLocal: {
            const tvar* slot = PlainLocal(t, operand[0], operand[1]);
            if (slot == nullptr || !IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            PushPlain(t, PlainCopy(*slot));
            r = tvar{};
            ip = address + PairLength(PushLocal);
            return true;
        }
        case PushConstant:
            if (!IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            PushPlain(t, IntValue(operand[0]));
            r = tvar{};
            ip = address + PairLength(PushConstant);
            return true;
        case PushLocalAddress:
            if (!IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            PushPlain(t, LocalRefValue(operand[0], operand[1], FrameBase(t, operand[0])));
            r = tvar{};
            ip = address + PairLength(PushLocalAddress);
            return true;
#define ZORL_PUSH_TWO_CASE(first, second)               \
    case PushTwo + (first)*PushingPairCount + (second): \
        return PushTwoStep<first, second>(t, vars, d, ip, address);
#define ZORL_PUSH_TWO_CASES(first) \
    ZORL_PUSH_TWO_CASE(first, 0)   \
    ZORL_PUSH_TWO_CASE(first, 1)   \
    ZORL_PUSH_TWO_CASE(first, 2)   \
    ZORL_PUSH_TWO_CASE(first, 3)   \
    ZORL_PUSH_TWO_CASE(first, 4)
            ZORL_PUSH_TWO_CASES(0)
            ZORL_PUSH_TWO_CASES(1)
            ZORL_PUSH_TWO_CASES(2)
            ZORL_PUSH_TWO_CASES(3)
            ZORL_PUSH_TWO_CASES(4)
#undef ZORL_PUSH_TWO_CASES
#undef ZORL_PUSH_TWO_CASE
        case LoopTest:
            if (!LoopStep(t, vars, d.opcode == Word(Op::FOR_TO))) return false;
            ip = r.word == 0 ? d.pairOperand : address + LoopTestLength;
            return true;
        case ParameterLocal: {
            const tvar* slot = PlainLocal(t, operand[0], operand[1]);
            if (slot == nullptr || !IsPlainValue(r) || t.paramDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            const tvar value = PlainCopy(*slot);
            r = value;
            t.P[static_cast<size_t>(t.paramDepth++)] = value;
            ip = address + PairLength(ParameterLocal);
            return true;
        }
        case ParameterConstant:
            if (!IsPlainValue(r) || t.paramDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            r = IntValue(operand[0]);
            t.P[static_cast<size_t>(t.paramDepth++)] = IntValue(operand[0]);
            ip = address + PairLength(ParameterConstant);
            return true;
        case ReturnLocal: {
            // The value is taken before the return pops the frame it lies in.
            const tvar* slot = PlainLocal(t, operand[0], operand[1]);
            if (slot == nullptr || !IsPlainValue(r)) return FirstOfPair(t, vars, d, ip);
            const tvar value = *slot;
            if (!FastReturn(t, ip)) return FirstOfPair(t, vars, d, ip);
            r = value;
            return true;
        }
        case JumpToReturn: {
            // The jump always happens; the return after it, a step of its own, when its fast form applies. The
            // target lies inside the code (see the decoding).
            const DecodedInstruction& ret = (&d)[operand[0] - address];
            ip = operand[0];
            if (stepsLeft < 2 || !IsPlainValue(r)) return true;
            const tvar* slot = PlainLocal(t, ret.operand[0], ret.operand[1]);
            if (slot == nullptr) return true;
            const tvar value = *slot;
            if (!FastReturn(t, ip)) return true;
            r = value;
            --stepsLeft;
            return true;
        }
        case AssignGroup: {
            // Three steps: the address pushed, the value loaded, the store that pops the address.
            if (stepsLeft < 3 || !IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            tvar* variable = d.opcode == Word(Op::LD_ADDR_VAR) ? LocalSlot(t, FrameBase(t, operand[0]), operand[1])
                                                               : Slot(vars.module, operand[0]);
            if (variable == nullptr || !IsPlainValue(*variable)) return FirstOfPair(t, vars, d, ip);
            tvar value;
            switch (static_cast<Op>(d.pairOpcode)) {
                case Op::LD_INT: value = IntValue(d.indexOperand[0]); break;
                case Op::LD_VAR: {
                    const tvar* slot = PlainLocal(t, d.indexOperand[0], d.indexOperand[1]);
                    if (slot == nullptr) return FirstOfPair(t, vars, d, ip);
                    value = PlainCopy(*slot);
                    break;
                }
                default: {
                    const tvar* slot = PlainModuleVariable(vars, d.indexOperand[0]);
                    if (slot == nullptr) return FirstOfPair(t, vars, d, ip);
                    value = PlainCopy(*slot);
                    break;
                }
            }
            *variable = value;
            r = value;
            stepsLeft -= 2;
            ip = d.pairNext;
            return true;
        }
        case LoopBack:
            // The jump always happens; the step and its test only when their fast form applies.
            ip = operand[0];
            if (LoopStep(t, vars, d.pairOpcode == Word(Op::FOR_TO))) {
                ip = r.word == 0 ? d.pairOperand : ip + LoopTestLength;
            }
            return true;
        case IndexLocal: {
            // R := a copy of the element; the copy of the whole list that the four instructions make one by one
            // would be released right after.
            const tvar* list = LocalSlot(t, FrameBase(t, operand[0]), operand[1]);
            const tvar* index = PlainLocal(t, d.indexOperand[0], d.indexOperand[1]);
            if (list == nullptr || list->kind != VarKind::List || index == nullptr || !IsPlainValue(r) ||
                t.evalDepth >= StackSlots) {
                return FirstOfPair(t, vars, d, ip);
            }
            r = ListElementAt(*list, var_to_int(*index));
            ip = address + PairLength(IndexLocal);
            return true;
        }
        case PushModule: {
            const tvar* slot = PlainModuleVariable(vars, operand[0]);
            if (slot == nullptr || !IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            PushPlain(t, PlainCopy(*slot));
            r = tvar{};
            ip = address + PairLength(PushModule);
            return true;
        }
        case PushModuleAddress: {
            if (!IsPlainValue(r) || t.evalDepth >= StackSlots) return FirstOfPair(t, vars, d, ip);
            PushPlain(t, RefValue(ScopeModule, operand[0]));
            r = tvar{};
            ip = address + PairLength(PushModuleAddress);
            return true;
        }
        case IndexModule: {
            const tvar* list = Slot(vars.module, operand[0]);
            const tvar* index = PlainModuleVariable(vars, d.indexOperand[0]);
            if (list == nullptr || list->kind != VarKind::List || index == nullptr || !IsPlainValue(r) ||
                t.evalDepth >= StackSlots) {
                return FirstOfPair(t, vars, d, ip);
            }
            r = ListElementAt(*list, var_to_int(*index));
            ip = address + PairLength(IndexModule);
            return true;
        }
        case AppendGroup: {
            // One element joined to the list in place. The instructions one by one copy the list into R, join the
            // copy, copy the result into the variable and release the old list; R is left holding the result. When
            // the instruction after the group sets R without reading it, R's copy is not made either.
            tvar* list = AppendGroupVariable(t, vars, d.opcode, operand[0], operand[1]);
            if (list == nullptr || list->kind != VarKind::List || !IsPlainValue(r) || t.evalDepth + 2 > StackSlots) {
                return FirstOfPair(t, vars, d, ip);
            }
            ScopedVar element;
            if (!AppendGroupElement(t, vars, d, element.v)) return FirstOfPair(t, vars, d, ip);
            list_append_move(*list, element.v);
            const bool resultUnused = d.pairOpcode == AppendResultUnused ||
                                      (d.pairOpcode == AppendResultUnusedByLoopStep && t.evalDepth >= 2);
            if (!resultUnused) copy_var_raw(r, *list);
            ip = d.pairNext;
            return true;
        }
#define ZORL_BINARY_CASE(right, use, op)           \
    case BinaryDispatch(right, use, Word(Op::op)): \
        return BinaryStep<right, use, Op::op>(t, vars, d, ip, address);
#define ZORL_BINARY_CASES(right, use)          \
    ZORL_BINARY_CASE(right, use, PLUS)         \
    ZORL_BINARY_CASE(right, use, MINUS)        \
    ZORL_BINARY_CASE(right, use, MUL)          \
    ZORL_BINARY_CASE(right, use, DIV)          \
    ZORL_BINARY_CASE(right, use, MOD)          \
    ZORL_BINARY_CASE(right, use, EQUAL)        \
    ZORL_BINARY_CASE(right, use, LESS)         \
    ZORL_BINARY_CASE(right, use, LESSEQUAL)    \
    ZORL_BINARY_CASE(right, use, GREATER)      \
    ZORL_BINARY_CASE(right, use, GREATEREQUAL) \
    ZORL_BINARY_CASE(right, use, NONEQUAL)
#define ZORL_BINARY_USES(right)               \
    ZORL_BINARY_CASES(right, ResultInR)       \
    ZORL_BINARY_CASES(right, ResultPushed)    \
    ZORL_BINARY_CASES(right, ResultParameter) \
    ZORL_BINARY_CASES(right, ResultTested)    \
    ZORL_BINARY_CASES(right, ResultStored)
            ZORL_BINARY_USES(RightInR)
            ZORL_BINARY_USES(RightLocal)
            ZORL_BINARY_USES(RightConstant)
            ZORL_BINARY_USES(RightModule)
#undef ZORL_BINARY_USES
#undef ZORL_BINARY_CASE
#undef ZORL_BINARY_CASES
// The eleven operators of one form share its step, which reads the operator from the entry.
#define ZORL_LOADED_LEFT_CASE(left, right, use, op) case LoadedLeftDispatch(left, right, use, Word(Op::op)):
#define ZORL_LOADED_LEFT_CASES(left, right, use)          \
    ZORL_LOADED_LEFT_CASE(left, right, use, PLUS)         \
    ZORL_LOADED_LEFT_CASE(left, right, use, MINUS)        \
    ZORL_LOADED_LEFT_CASE(left, right, use, MUL)          \
    ZORL_LOADED_LEFT_CASE(left, right, use, DIV)          \
    ZORL_LOADED_LEFT_CASE(left, right, use, MOD)          \
    ZORL_LOADED_LEFT_CASE(left, right, use, EQUAL)        \
    ZORL_LOADED_LEFT_CASE(left, right, use, LESS)         \
    ZORL_LOADED_LEFT_CASE(left, right, use, LESSEQUAL)    \
    ZORL_LOADED_LEFT_CASE(left, right, use, GREATER)      \
    ZORL_LOADED_LEFT_CASE(left, right, use, GREATEREQUAL) \
    ZORL_LOADED_LEFT_CASE(left, right, use, NONEQUAL)     \
    return LoadedLeftStep<left, right, use>(t, vars, d, ip, address, stepsLeft);
#define ZORL_LOADED_LEFT_USES(left, right)               \
    ZORL_LOADED_LEFT_CASES(left, right, ResultInR)       \
    ZORL_LOADED_LEFT_CASES(left, right, ResultPushed)    \
    ZORL_LOADED_LEFT_CASES(left, right, ResultParameter) \
    ZORL_LOADED_LEFT_CASES(left, right, ResultTested)    \
    ZORL_LOADED_LEFT_CASES(left, right, ResultStored)
#define ZORL_LOADED_LEFT_RIGHTS(left)          \
    ZORL_LOADED_LEFT_USES(left, RightLocal)    \
    ZORL_LOADED_LEFT_USES(left, RightConstant) \
    ZORL_LOADED_LEFT_USES(left, RightModule)
            ZORL_LOADED_LEFT_RIGHTS(LeftLocal)
            ZORL_LOADED_LEFT_RIGHTS(LeftModule)
#undef ZORL_LOADED_LEFT_RIGHTS
#undef ZORL_LOADED_LEFT_USES
#undef ZORL_LOADED_LEFT_CASES
#undef ZORL_LOADED_LEFT_CASE
        default: return false;
    }
}

// The load of a variable that goes with the address instruction `address` (LD_ADDR_VAR: LD_VAR, and so on); 0 for
// an instruction that is none of those a joining group starts with.
int32_t LoadOfAddress(int32_t address) {
    switch (static_cast<Op>(address)) {
        case Op::LD_ADDR_VAR: return Word(Op::LD_VAR);
        case Op::LD_ADDR_LOC: return Word(Op::LD_LOC);
        case Op::LD_ADDR_GLOB: return Word(Op::LD_GLOB);
        case Op::LD_ADDR_EXP: return Word(Op::LD_EXP);
        default: return 0;
    }
}

bool LoadsElement(int32_t opcode) {
    switch (static_cast<Op>(opcode)) {
        case Op::LD_VAR:
        case Op::LD_LOC:
        case Op::LD_GLOB:
        case Op::LD_EXP:
        case Op::LD_INT:
        case Op::LD_REAL:
        case Op::LD_STRING: return true;
        default: return false;
    }
}

// What the code reached from `at` does with R first: a load or a loop step sets it without reading it. Jumps on
// the way are followed, a few of them.
AppendResult ResultUseAt(const std::vector<DecodedInstruction>& decoded, int32_t at) {
    for (int jumps = 0; jumps <= 4; ++jumps) {
        if (at < 0 || static_cast<size_t>(at) >= decoded.size()) return AppendResultRead;
        const DecodedInstruction& i = decoded[static_cast<size_t>(at)];
        if (i.next < 0) return AppendResultRead;
        switch (static_cast<Op>(i.opcode)) {
            case Op::GO: at = i.operand[0]; continue;
            case Op::FOR_TO:
            case Op::FOR_DOWNTO: return AppendResultUnusedByLoopStep;
            case Op::LD_GLOB:
            case Op::LD_EXP:
            case Op::LD_LOC:
            case Op::LD_TVVAR:
            case Op::LD_VAR:
            case Op::LD_FROM_GLOB:
            case Op::LD_FROM_EXP:
            case Op::LD_FROM_LOC:
            case Op::LD_FROM_VAR:
            case Op::LD_ADDR_GLOB:
            case Op::LD_ADDR_EXP:
            case Op::LD_ADDR_LOC:
            case Op::LD_ADDR_TVVAR:
            case Op::LD_ADDR_VAR:
            case Op::LD_INT:
            case Op::LD_REAL:
            case Op::LD_STRING:
            case Op::EMPTY: return AppendResultUnused;
            default: return AppendResultRead;
        }
    }
    return AppendResultRead;
}

// The group `LD_ADDR_x l; PUSH; LD_x l; PUSH; e; ADD; ST_TO_ADDR` starting at `address`, l a local (both its loads
// with the same level and number), module, global or exported variable and e a load of a variable or a constant,
// when the code holds it whole: the address after it, else -1. `element` gets e's first operand and its opcode,
// `elementSecond` its second operand, `resultUse` what the code after the group does with R.
int32_t AppendGroupAt(const std::vector<DecodedInstruction>& decoded, size_t address, int32_t element[2],
                      int32_t& elementSecond, AppendResult& resultUse) {
    const int32_t size = static_cast<int32_t>(decoded.size());
    const DecodedInstruction& first = decoded[address];
    const int32_t load = LoadOfAddress(first.opcode);
    if (load == 0) return -1;
    const bool local = first.opcode == Word(Op::LD_ADDR_VAR);
    const int32_t shape[] = {first.opcode,  Word(Op::PUSH),      load, Word(Op::PUSH), 0,
                             Word(Op::ADD), Word(Op::ST_TO_ADDR)};
    int32_t at = static_cast<int32_t>(address);
    for (size_t k = 0; k < std::size(shape); ++k) {
        if (at < 0 || at >= size) return -1;
        const DecodedInstruction& i = decoded[static_cast<size_t>(at)];
        const bool matches = k == 4 ? LoadsElement(i.opcode) : i.opcode == shape[k];
        if (!matches || i.next < 0) return -1;
        if (k == 2 && (i.operand[0] != first.operand[0] || (local && i.operand[1] != first.operand[1]))) return -1;
        if (k == 4) {
            element[0] = i.operand[0];
            element[1] = i.opcode;
            elementSecond = i.operand[1];
        }
        at = i.next;
    }
    resultUse = ResultUseAt(decoded, at);
    return at;
}

}  // namespace

std::vector<DecodedInstruction> DecodeInstructions(const std::vector<int32_t>& code) {
    const size_t size = code.size();
    std::vector<DecodedInstruction> decoded(size);
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        d.opcode = code[address];
        const size_t length = static_cast<size_t>(InstructionLength(d.opcode));
        d.next = length <= size - address ? static_cast<int32_t>(address + length) : -1;
        for (size_t k = 0; k < 3; ++k) d.operand[k] = address + 1 + k < size ? code[address + 1 + k] : 0;
    }
    // A pair needs both instructions whole inside the code.
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        // An instruction that runs past the end of the code takes the general step, which ends the thread.
        d.dispatch = d.opcode >= 1 && d.opcode <= OpcodeCount && d.next >= 0 ? d.opcode : 0;
        if (d.next < 0 || static_cast<size_t>(d.next) >= size) continue;
        const DecodedInstruction& second = decoded[static_cast<size_t>(d.next)];
        if (second.next < 0) continue;
        RunPair pair = PairOf(d.opcode, second.opcode);
        if (pair == PushLocal && second.next < static_cast<int32_t>(size)) {
            const DecodedInstruction& third = decoded[static_cast<size_t>(second.next)];
            if (third.opcode == Word(Op::LD_VAR) && third.next >= 0 && third.next < static_cast<int32_t>(size) &&
                decoded[static_cast<size_t>(third.next)].opcode == Word(Op::ARRAY)) {
                pair = IndexLocal;
                d.indexOperand[0] = third.operand[0];
                d.indexOperand[1] = third.operand[1];
                d.pairNext = decoded[static_cast<size_t>(third.next)].next;
                d.dispatch = pair;
                continue;
            }
        }
        if (second.opcode == Word(Op::PUSH)) {
            AppendResult resultUse = AppendResultRead;
            int32_t elementSecond = 0;
            const int32_t end = AppendGroupAt(decoded, address, d.indexOperand, elementSecond, resultUse);
            if (end >= 0) {
                d.dispatch = AppendGroup;
                d.pairOpcode = resultUse;
                d.pairOperand = elementSecond;
                d.pairNext = end;
                continue;
            }
        }
        if (pair == PushModule && second.next < static_cast<int32_t>(size)) {
            const DecodedInstruction& third = decoded[static_cast<size_t>(second.next)];
            if (third.opcode == Word(Op::LD_LOC) && third.next >= 0 && third.next < static_cast<int32_t>(size) &&
                decoded[static_cast<size_t>(third.next)].opcode == Word(Op::ARRAY)) {
                d.indexOperand[0] = third.operand[0];
                d.pairNext = decoded[static_cast<size_t>(third.next)].next;
                d.dispatch = IndexModule;
                continue;
            }
        }
        if (pair != NoPair) d.dispatch = pair;
        d.pairOpcode = second.opcode;
        d.pairOperand = second.operand[0];
        d.pairNext = second.next;
    }
    // Two pushing pairs in a row (the address and the value of `x := x ...`, both operands of an operator).
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        const int32_t first = PushingPairIndex(d.dispatch);
        if (first < 0 || d.pairNext >= static_cast<int32_t>(size)) continue;
        const DecodedInstruction& second = decoded[static_cast<size_t>(d.pairNext)];
        const int32_t secondIndex = PushingPairIndex(second.dispatch);
        if (secondIndex < 0) continue;
        d.dispatch = PushTwo + first * PushingPairCount + secondIndex;
        d.pairOpcode = second.dispatch;
        d.indexOperand[0] = second.operand[0];
        d.indexOperand[1] = second.operand[1];
        d.pairNext = second.pairNext;
    }
    // A binary operator: where its right operand comes from, and the instruction after it that takes the result.
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        RightOperand right = RightInR;
        switch (d.dispatch) {
            case LocalOperand: right = RightLocal; break;
            case ConstantOperand: right = RightConstant; break;
            case ModuleOperand: right = RightModule; break;
            default:
                if (!IsBinaryOperator(d.opcode) || d.next < 0) continue;
                break;
        }
        const DecodedInstruction& op = right == RightInR ? d : decoded[static_cast<size_t>(d.next)];
        ResultUse use = ResultInR;
        int32_t end = op.next;
        if (op.next < static_cast<int32_t>(size)) {
            const DecodedInstruction& after = decoded[static_cast<size_t>(op.next)];
            if (after.next >= 0) use = ResultUseOf(after.opcode);
            if (use != ResultInR) end = after.next;
            if (use == ResultTested) d.indexOperand[0] = after.operand[0];
        }
        d.dispatch = BinaryDispatch(right, use, op.opcode);
        d.pairNext = end;
    }
    // The push of a variable followed by a binary operator with a loaded right operand: the operator reads the
    // variable where it lies. The operator's entry keeps its own dispatch for code that jumps to it.
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        if ((d.dispatch != PushLocal && d.dispatch != PushModule) || d.pairNext >= static_cast<int32_t>(size)) continue;
        const DecodedInstruction& op = decoded[static_cast<size_t>(d.pairNext)];
        RightOperand right = RightInR;
        ResultUse use = ResultInR;
        int32_t opIndex = 0;
        if (!BinaryOfDispatch(op.dispatch, right, use, opIndex) || right == RightInR) continue;
        d.dispatch = LoadedLeftDispatch(d.dispatch == PushLocal ? LeftLocal : LeftModule, right, use,
                                        Word(BinaryOperators[opIndex]));
        d.indexOperand[0] = op.operand[0];
        d.indexOperand[1] = op.operand[1];
        d.pairOpcode = Word(BinaryOperators[opIndex]);
        d.pairOperand = op.indexOperand[0];
        d.pairNext = op.pairNext;
    }
    // `x := y` for a local or module x and a local, module variable or constant y.
    for (size_t address = 0; address < size; ++address) {
        DecodedInstruction& d = decoded[address];
        if ((d.dispatch != PushLocalAddress && d.dispatch != PushModuleAddress) ||
            d.pairNext >= static_cast<int32_t>(size)) {
            continue;
        }
        const DecodedInstruction& value = decoded[static_cast<size_t>(d.pairNext)];
        const bool loads = value.dispatch == Word(Op::LD_INT) || value.dispatch == Word(Op::LD_VAR) ||
                           value.dispatch == Word(Op::LD_LOC);
        if (!loads || value.next >= static_cast<int32_t>(size)) continue;
        const DecodedInstruction& store = decoded[static_cast<size_t>(value.next)];
        if (store.opcode != Word(Op::ST_TO_ADDR) || store.next < 0) continue;
        d.dispatch = AssignGroup;
        d.pairOpcode = value.opcode;
        d.indexOperand[0] = value.operand[0];
        d.indexOperand[1] = value.operand[1];
        d.pairNext = store.next;
    }
    // A jump to a return of a local.
    for (DecodedInstruction& d : decoded) {
        if (d.opcode != Word(Op::GO) || d.dispatch != Word(Op::GO)) continue;
        const int32_t target = d.operand[0];
        if (target < 0 || target >= static_cast<int32_t>(size)) continue;
        if (decoded[static_cast<size_t>(target)].dispatch == ReturnLocal) d.dispatch = JumpToReturn;
    }
    // A jump back to a loop step and its test (the end of every for-to and for-downto body) runs with them. The
    // step's entry carries everything the jump needs after it.
    for (DecodedInstruction& d : decoded) {
        if (d.opcode != Word(Op::GO) || d.next < 0) continue;
        const int32_t target = d.operand[0];
        if (target < 0 || target >= static_cast<int32_t>(size)) continue;
        const DecodedInstruction& step = decoded[static_cast<size_t>(target)];
        if (step.dispatch != LoopTest) continue;
        d.dispatch = LoopBack;
        d.pairOpcode = step.opcode;
        d.pairOperand = step.pairOperand;
        d.pairNext = step.pairNext;
    }
    return decoded;
}

void ZORL_step(tscriptthread& t) {
    CurrentThread = &t;
    const std::vector<DecodedInstruction>& instructions = ScriptInstructions();
    const int32_t address = t.ip;
    if (static_cast<uint32_t>(address) >= instructions.size() || instructions[static_cast<size_t>(address)].next < 0) {
        EndThreadOnFault(t, "instruction pointer outside the code, thread ended");
        return;
    }
    const DecodedInstruction& d = instructions[static_cast<size_t>(address)];
    int32_t ip = d.next;
    t.ip = ip;
    // One instruction: pairs are for the run loop.
    uint32_t oneStep = 1;
    FastVariables vars = ViewOf(ScriptVariables());
    if (FastStep(t, vars, d, ip, d.dispatch > OpcodeCount ? d.opcode : d.dispatch, address, oneStep)) {
        t.ip = ip;
    } else {
        GeneralStep(t, d);
    }
}

namespace {

// Ends a thread that ran its steps without waiting, with the name of the source that started it.
[[gnu::noinline, gnu::cold]] void EndThreadRunningOn(tscriptthread& t) {
    std::string message = "script thread ran " + std::to_string(MaxStepsWithoutWait) + " instructions without waiting";
    const std::vector<std::string>& sources = world::MissionScriptSources;
    if (t.owner != nullptr && t.owner->sourceFile >= 0 && static_cast<size_t>(t.owner->sourceFile) < sources.size() &&
        !sources[static_cast<size_t>(t.owner->sourceFile)].empty()) {
        message += " (in " + sources[static_cast<size_t>(t.owner->sourceFile)].substr(1) + ")";
    }
    EndThreadOnFault(t, message + ", thread ended");
}

}  // namespace

// The steps of `ZORL_step`, with the instruction pointer held here between them, and pairs in one go. Only a
// general step can end the thread, make it wait, or run other threads; after one, `CurrentThread` is this thread
// again, as each step sets it.
void RunThreadUntilBlocked(tscriptthread& t) {
    if (!t.live || t.waitKind != WaitKind::None) return;
    CurrentThread = &t;
    FastVariables vars = ViewOf(ScriptVariables());
    const std::vector<DecodedInstruction>& instructions = ScriptInstructions();
    const DecodedInstruction* code = instructions.data();
    uint32_t size = static_cast<uint32_t>(instructions.size());
    int32_t ip = t.ip;
    uint32_t stepsLeft = MaxStepsWithoutWait + 1;  // the step after the last one allowed ends the thread
    for (;;) {
        if (--stepsLeft == 0) [[unlikely]] {
            t.ip = ip;
            EndThreadRunningOn(t);
            return;
        }
        if (static_cast<uint32_t>(ip) >= size) {
            t.ip = ip;
            EndThreadOnFault(t, "instruction pointer outside the code, thread ended");
            return;
        }
        const DecodedInstruction& d = code[ip];
        const int32_t address = ip;
        ip = d.next;
        if (FastStep(t, vars, d, ip, d.dispatch, address, stepsLeft)) continue;
        // An instruction that runs past the end of the code has no fast form (its dispatch is 0).
        if (d.next < 0) {
            t.ip = address;
            EndThreadOnFault(t, "instruction pointer outside the code, thread ended");
            return;
        }
        t.ip = ip;
        GeneralStep(t, d);
        if (!t.live || t.waitKind != WaitKind::None) return;
        CurrentThread = &t;
        code = instructions.data();  // the same vector object; what it holds is only replaced with the image
        size = static_cast<uint32_t>(instructions.size());
        vars = ViewOf(ScriptVariables());
        ip = t.ip;
    }
}

}  // namespace zorl
