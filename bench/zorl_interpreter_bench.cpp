// Speed of the script interpreter on hand-assembled programs laid out as the compiler emits them: loops of integer
// arithmetic, chains of recursive function calls, and list work. Each reports its time per run and the
// instructions it executes per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "tests/fixtures/code_builder.h"

namespace {

using fixtures::CodeBuilder;
using zorl::Op;

// for i := 1 to steps do s := (s + i * 7) mod 1000003;  (i and s are the block's locals 1 and 2)
std::vector<int32_t> ArithmeticLoop(int32_t steps) {
    CodeBuilder b;
    auto top = b.NewLabel(), done = b.NewLabel();
    b.Int(0).Op(Op::PPUSH).Int(0).Op(Op::PPUSH);
    b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
    b.Int(steps).Op(Op::PUSH);
    b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
    b.SetLocal(0, 2, [](CodeBuilder& c) {
        c.Local(Op::LD_VAR, 0, 2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(7).Op(Op::MUL).Op(Op::PLUS);
        c.Op(Op::PUSH).Int(1000003).Op(Op::MOD);
    });
    b.Jump(Op::GO, top);
    b.Bind(done).Op(Op::POP).Op(Op::POP).Local(Op::LD_VAR, 0, 2).Ppopn(2).Op(Op::END);  // R := s
    return b.Finish();
}

// The block calls fib(n); fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), with n its parameter and result its local.
std::vector<int32_t> RecursiveCalls(int32_t n) {
    CodeBuilder b;
    auto fib = b.NewLabel(), recurse = b.NewLabel(), leave = b.NewLabel();
    b.Int(n).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::END);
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

// Emits the counted loop "for <local counter> := 1 to <count> do <body>".
template <typename Body>
void CountedLoop(CodeBuilder& b, int32_t counter, int32_t count, Body body) {
    auto top = b.NewLabel(), done = b.NewLabel();
    b.Local(Op::LD_ADDR_VAR, 0, counter).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
    b.Int(count).Op(Op::PUSH);
    b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
    body(b);
    b.Jump(Op::GO, top);
    b.Bind(done).Op(Op::POP).Op(Op::POP);
}

// The block's locals l, i, s and x (1 to 4):
//   l := []; for i := 1 to n do l := l ^ i;  s := 0; for x in l do s := s + x;  for i := 1 to n do s := s + l[i];
std::vector<int32_t> ListWork(int32_t n) {
    CodeBuilder b;
    auto body = b.NewLabel();
    b.Jump(Op::GO, body).Bind(body);
    for (int k = 0; k < 4; ++k) b.Int(0).Op(Op::PPUSH);
    b.SetLocal(0, 1, [](CodeBuilder& c) { c.Op(Op::EMPTY); });
    CountedLoop(b, 2, n, [](CodeBuilder& c) {
        c.SetLocal(0, 1,
                   [](CodeBuilder& e) { e.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ADD); });
    });
    b.SetLocal(0, 3, [](CodeBuilder& c) { c.Int(0); });
    auto top = b.NewLabel(), done = b.NewLabel();
    b.Local(Op::LD_ADDR_VAR, 0, 4).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
    b.Bind(top).Op(Op::FOR_IN).Jump(Op::IFFALSE, done);
    b.SetLocal(0, 3,
               [](CodeBuilder& c) { c.Local(Op::LD_VAR, 0, 3).Op(Op::PUSH).Local(Op::LD_VAR, 0, 4).Op(Op::PLUS); });
    b.Jump(Op::GO, top).Bind(done).Op(Op::POP).Op(Op::POP);
    CountedLoop(b, 2, n, [](CodeBuilder& c) {
        c.SetLocal(0, 3, [](CodeBuilder& e) {
            e.Local(Op::LD_VAR, 0, 3).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2);
            e.Op(Op::ARRAY).Op(Op::PLUS);
        });
    });
    b.Local(Op::LD_VAR, 0, 3).Ppopn(4).Op(Op::END);  // R := s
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
    state.SetLabel("result " + zorl::var_to_string(thread->R));
    state.counters["instructions"] =
        benchmark::Counter(static_cast<double>(perRun * state.iterations()), benchmark::Counter::kIsRate);
    zorl::ResetScriptRuntime();
}

void BM_ArithmeticLoop(benchmark::State& state) {
    RunProgram(state, ArithmeticLoop(100000));
}
void BM_RecursiveCalls(benchmark::State& state) {
    RunProgram(state, RecursiveCalls(20));
}
// The sizes of the script benchmarks: 10^6 integer steps, fib(27), and 2,000 list elements.
void BM_IntegerSteps(benchmark::State& state) {
    RunProgram(state, ArithmeticLoop(1000000));
}
void BM_Fib27(benchmark::State& state) {
    RunProgram(state, RecursiveCalls(27));
}
void BM_ListWork(benchmark::State& state) {
    RunProgram(state, ListWork(2000));
}

BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegerSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWork)->Unit(benchmark::kMillisecond);

}  // namespace
