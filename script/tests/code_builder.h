// Hand assembly of code images for the interpreter's tests and benchmark: instructions in their operand formats,
// with labels for jump and call targets that are filled in when the code is finished.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "script/code_image.h"

namespace zorl::testing {

class CodeBuilder {
public:
    using Label = int;

    int32_t Here() const { return static_cast<int32_t>(code_.size()); }
    Label NewLabel() {
        labels_.push_back(-1);
        return static_cast<Label>(labels_.size() - 1);
    }
    CodeBuilder& Bind(Label label) {
        labels_[static_cast<size_t>(label)] = Here();
        return *this;
    }

    CodeBuilder& Raw(int32_t word) {
        code_.push_back(word);
        return *this;
    }
    CodeBuilder& Op(zorl::Op op) { return Raw(Word(op)); }
    CodeBuilder& Int(int32_t n) { return Op(zorl::Op::LD_INT).Raw(n); }
    CodeBuilder& Real(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return Op(zorl::Op::LD_REAL).Raw(static_cast<int32_t>(bits)).Raw(static_cast<int32_t>(bits >> 32));
    }
    CodeBuilder& Str(int32_t n) { return Op(zorl::Op::LD_STRING).Raw(n); }
    CodeBuilder& Jump(zorl::Op op, Label target) {
        Op(op);
        fixups_.emplace_back(Here(), target);
        return Raw(0);
    }
    // A '#' instruction: a variable or built-in number and two zero words.
    CodeBuilder& Var(zorl::Op op, int32_t n) { return Op(op).Raw(n).Raw(0).Raw(0); }
    CodeBuilder& CallTv(int32_t id) { return Var(zorl::Op::CALL_TV, id); }
    // A '$' instruction: a level, a local variable number and one zero word.
    CodeBuilder& Local(zorl::Op op, int32_t level, int32_t n) { return Op(op).Raw(level).Raw(n).Raw(0); }
    CodeBuilder& Call(Label target, int32_t d, int32_t k) {
        Op(zorl::Op::CALL);
        fixups_.emplace_back(Here(), target);
        return Raw(0).Raw(d).Raw(k);
    }
    CodeBuilder& Ppopn(int32_t n) { return Op(zorl::Op::PPOPN).Raw(n); }

    // Assignment to a local: address, PUSH, the value (emitted by `value`), ST_TO_ADDR.
    template <typename Value>
    CodeBuilder& SetLocal(int32_t level, int32_t n, Value value) {
        Local(zorl::Op::LD_ADDR_VAR, level, n).Op(zorl::Op::PUSH);
        value(*this);
        return Op(zorl::Op::ST_TO_ADDR);
    }

    std::vector<int32_t> Finish() const {
        std::vector<int32_t> code = code_;
        for (const auto& [at, label] : fixups_) {
            int32_t target = labels_[static_cast<size_t>(label)];
            if (target < 0) throw std::logic_error("label used but never bound");
            code[static_cast<size_t>(at)] = target;
        }
        return code;
    }

private:
    std::vector<int32_t> code_;
    std::vector<int32_t> labels_;
    std::vector<std::pair<int32_t, Label>> fixups_;
};

}  // namespace zorl::testing
