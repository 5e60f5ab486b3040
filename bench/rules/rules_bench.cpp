// Rounds per second of settling one roll with all 50 spots staked, on one core: the outcome
// table (RollCredit) and the ordered lists the dealer uses (EvaluateRoll), each against the
// naive string-keyed baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "naive_settlement.h"
#include "rules/roll_table.h"
#include "rules/settlement.h"

namespace {

using namespace sicbo::rules;

constexpr std::size_t kRolls = 4096;  // a power of two: the index wraps with a mask

// Pre-drawn dice, so the compiler cannot fold a constant roll.
const std::vector<Dice>& Rolls() {
    static const std::vector<Dice> rolls = [] {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> face(1, 6);
        std::vector<Dice> out(kRolls);
        for (Dice& d : out) d = Dice{face(random), face(random), face(random)};
        return out;
    }();
    return rolls;
}

Stakes EveryStake() {
    Stakes stakes{};
    for (std::size_t i = 0; i < kBetCount; ++i) stakes[i] = 100 + 7 * static_cast<std::int64_t>(i);
    return stakes;
}

sicbo::bench::NaiveStakes NaiveEveryStake() {
    sicbo::bench::NaiveStakes stakes;
    const Stakes same = EveryStake();
    for (std::size_t i = 0; i < kBetCount; ++i) stakes[std::string(kBetKeys[i])] = same[i];
    return stakes;
}

void BM_RollCredit(benchmark::State& state) {
    const auto& rolls = Rolls();
    const Stakes stakes = EveryStake();
    std::size_t i = 0;
    for (auto _ : state) {
        auto credit = RollCredit(rolls[i++ & (kRolls - 1)], stakes);
        benchmark::DoNotOptimize(credit);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateRollLists(benchmark::State& state) {
    const auto& rolls = Rolls();
    const Stakes stakes = EveryStake();
    SettlementResult result;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateRoll(rolls[i++ & (kRolls - 1)], stakes, result));
        benchmark::DoNotOptimize(result.winningBetsValue.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NaiveMapBaseline(benchmark::State& state) {
    const auto& rolls = Rolls();
    const auto stakes = NaiveEveryStake();
    std::size_t i = 0;
    for (auto _ : state) {
        const Dice& d = rolls[i++ & (kRolls - 1)];
        auto credit = sicbo::bench::NaiveRollCredit(d.dice1, d.dice2, d.dice3, stakes);
        benchmark::DoNotOptimize(credit);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_NaiveMapBaseline);
BENCHMARK(BM_RollCredit);
BENCHMARK(BM_EvaluateRollLists);

// Keeps rounds per second of each benchmark (the median when repeated) for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found == run.counters.end() || run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) rate[run.run_name.function_name] = found->second.value;
        }
    }
};

// The baseline must settle exactly like the library, or the ratio means nothing.
bool BaselineAgrees() {
    const Stakes stakes = EveryStake();
    const auto naive = NaiveEveryStake();
    for (int o = 0; o < kOutcomeCount; ++o) {
        const Dice d = OutcomeDice(o);
        if (RollCredit(d, stakes) != sicbo::bench::NaiveRollCredit(d.dice1, d.dice2, d.dice3, naive)) {
            std::fprintf(stderr, "baseline disagrees on %d%d%d\n", d.dice1, d.dice2, d.dice3);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!BaselineAgrees()) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& r = reporter.rate;
    const auto base = r.find("BM_NaiveMapBaseline");
    std::printf("\nrounds per second, one core, all 50 spots staked:\n");
    for (const auto& [name, perSecond] : r) std::printf("  %-22s %14.0f\n", name.c_str(), perSecond);
    if (base != r.end() && base->second > 0) {
        for (const char* name : {"BM_RollCredit", "BM_EvaluateRollLists"}) {
            const auto it = r.find(name);
            if (it != r.end()) std::printf("  %-22s %8.1fx the naive baseline\n", name, it->second / base->second);
        }
    }
    return 0;
}
