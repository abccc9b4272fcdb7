// Speed of the script interpreter on hand-assembled programs: a loop of integer arithmetic, and a chain of
// recursive function calls. Each reports the instructions it executes per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "tests/fixtures/code_builder.h"

namespace {

using fixtures::CodeBuilder;
using zorl::Op;

// for i := 1 to 100000 do s := (s + i * 7) mod 1000003;  (i and s are the block's locals 1 and 2)
std::vector<int32_t> ArithmeticLoop() {
    CodeBuilder b;
    auto top = b.NewLabel(), done = b.NewLabel();
    b.Int(0).Op(Op::PPUSH).Int(0).Op(Op::PPUSH);
    b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
    b.Int(100000).Op(Op::PUSH);
    b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
    b.SetLocal(0, 2, [](CodeBuilder& c) {
        c.Local(Op::LD_VAR, 0, 2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(7).Op(Op::MUL).Op(Op::PLUS);
        c.Op(Op::PUSH).Int(1000003).Op(Op::MOD);
    });
    b.Jump(Op::GO, top);
    b.Bind(done).Op(Op::POP).Op(Op::POP).Ppopn(2).Op(Op::END);
    return b.Finish();
}

// The block calls fib(20); fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), with n its parameter and result its local.
std::vector<int32_t> RecursiveCalls() {
    CodeBuilder b;
    auto fib = b.NewLabel(), recurse = b.NewLabel(), leave = b.NewLabel();
    b.Int(20).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::END);
    b.Bind(fib).Int(0).Op(Op::PPUSH);
    b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::LESS).Jump(Op::IFFALSE, recurse);
    b.SetLocal(0, 2, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 0, 1); }).Jump(Op::GO, leave);
    b.Bind(recurse).SetLocal(0, 2, [&](CodeBuilder& c) {
        c.Local(Op::LD_VAR, 0, 1).Op(Op::DEC).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::PUSH);
        c.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::MINUS).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::PLUS);
    });
    b.Bind(leave).Local(Op::LD_VAR, 0, 2).Op(Op::RET);
    return b.Finish();
}

void RunProgram(benchmark::State& state, std::vector<int32_t> code) {
    zorl::ResetScriptRuntime();
    zorl::CodeImage image;
    image.code = std::move(code);
    image.startingBlock = std::make_unique<zorl::ScriptBlock>();
    zorl::InstallCodeImage(std::move(image));
    zorl::ScriptBlock& block = *zorl::MutableScriptImage().startingBlock;
    zorl::tscriptthread* thread = zorl::alloc_thread();

    // One run step by step, to know how many instructions a run executes.
    int64_t perRun = 0;
    zorl::thread_start(*thread, block);
    while (thread->live) {
        zorl::ZORL_step(*thread);
        ++perRun;
    }

    for (auto _ : state) {
        zorl::thread_start(*thread, block);
        zorl::ZORL_run_threads(thread);
        benchmark::DoNotOptimize(thread->R);
    }
    state.counters["instructions"] =
        benchmark::Counter(static_cast<double>(perRun * state.iterations()), benchmark::Counter::kIsRate);
    zorl::ResetScriptRuntime();
}

void BM_ArithmeticLoop(benchmark::State& state) {
    RunProgram(state, ArithmeticLoop());
}
void BM_RecursiveCalls(benchmark::State& state) {
    RunProgram(state, RecursiveCalls());
}

BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveCalls)->Unit(benchmark::kMillisecond);

}  // namespace
