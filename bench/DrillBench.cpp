// The drill's operations alone, without the window, to set the click against.

#include "TDrillState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A pair can be matched once per start of its task, so matching works through
// this many boards before it restarts them all, off the clock.
constexpr std::size_t MatchBoards = 4096;

void StartingATask(benchmark::State& state)
{
    TDrillState drill;
    int task = 0;
    for (auto _ : state) {
        drill.StartTask(task + 1);
        task = (task + 1) % TaskCount;
        benchmark::DoNotOptimize(drill);
    }
}

void MatchingAPair(benchmark::State& state)
{
    std::vector<TDrillState> boards(MatchBoards); // each with task 1 started
    std::size_t board = 0;
    int tag = 1;
    std::int64_t rightCount = 0;
    for (auto _ : state) {
        TDrillState& drill = boards[board];
        drill.SelectExpression(tag);
        rightCount += drill.TryAnswer(tag) == TAnswerOutcome::Right;
        if (++tag > PairCount) {
            tag = 1;
            if (++board == boards.size()) {
                board = 0;
                state.PauseTiming();
                for (TDrillState& each : boards)
                    each.StartTask(1);
                state.ResumeTiming();
            }
        }
    }
    if (rightCount != state.iterations())
        state.SkipWithError("a select and answer of the same tag was no match");
}

void AnsweringWrong(benchmark::State& state)
{
    TDrillState drill; // nothing selected, so every answer is wrong
    int tag = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drill.TryAnswer(tag + 1));
        tag = (tag + 1) % PairCount;
    }
    // The count stops at its maximum instead of wrapping round.
    const std::int64_t expected = std::min<std::int64_t>(state.iterations(), std::numeric_limits<std::int32_t>::max());
    if (drill.ErrorCount() != expected)
        state.SkipWithError("an answer with nothing selected counted no error");
}

} // namespace

BENCHMARK(StartingATask);
BENCHMARK(MatchingAPair);
BENCHMARK(AnsweringWrong);

BENCHMARK_MAIN();
