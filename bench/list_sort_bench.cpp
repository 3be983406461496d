// The list routines over many items, at the largest list a list box holds (32767 items):
// LBoxSort on random and on already sorted texts (its slowest case), with the depth of its
// segment stacks checked against floor(log2 n) + 1, and LBoxArrayAdd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/lbox.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/forms/toolkit.h"

namespace wendrix {
namespace {

constexpr int kItems = 32767;

// The fixed seed gives the same titles on every run, so results can be compared. Both ranges are
// inclusive: lengths run from 4 to 24, and letter indexes from 0 to 61 cover the 62 characters of
// the alphabet. A change to the alphabet needs a matching change to that upper bound.
std::vector<std::string> randomTitles(int n) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(4, 24), letter(0, 61);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> titles(static_cast<size_t>(n));
    for (auto& t : titles) {
        const int len = length(random);
        for (int k = 0; k < len; ++k) t += alphabet[static_cast<size_t>(letter(random))];
    }
    return titles;
}

// Members are built in the order declared and before the constructor body, so form and both lists
// exist by the time setToolkit runs. The two references are bound to controls added to form, so
// form must stay declared above them. The destructor body takes the toolkit away while form is
// still alive.
struct Bench {
    Bench() { setToolkit(ui); }
    ~Bench() { setToolkit(nullptr); }
    std::shared_ptr<HeadlessToolkit> ui = std::make_shared<HeadlessToolkit>();
    Form form{"frmBench", "Bench", 6000, 4500};
    ListBox& list = form.add<ListBox>("lstBench", 0, 0, 4215, 1815, false);
    ListBox& sortedList = form.add<ListBox>("lstSorted", 0, 0, 4215, 1815, true);
};

void sortBench(benchmark::State& state, bool alreadySorted) {
    Bench b;
    std::vector<std::string> titles = randomTitles(kItems);
    if (alreadySorted) std::sort(titles.begin(), titles.end());
    for (const auto& t : titles) b.list.addItem(t);
    // For 32767, which is fifteen one bits, bit_width gives 15: floor(log2 n) is 14, plus 1.
    const int bound = std::bit_width(static_cast<unsigned>(kItems));  // floor(log2 n) + 1
    ListSortStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration left the list sorted, so the texts are put back in their starting
        // order, outside the timed part.
        for (int i = 0; i < kItems; ++i) b.list.setList(i, titles[static_cast<size_t>(i)]);
        state.ResumeTiming();
        LBoxSort(b.list, &stats);
        if (stats.maxStackDepth > bound) {
            state.SkipWithError("the sort's stacks went deeper than floor(log2 n) + 1");
            break;
        }
    }
    // Checked once, on the outcome of the last sort, by comparing the bytes of the texts.
    if (!std::is_sorted(b.list.items().begin(), b.list.items().end(),
                        [](const auto& x, const auto& y) { return x.text < y.text; }))
        state.SkipWithError("the list is not in order");
    state.counters["stack_depth"] = stats.maxStackDepth;
    state.counters["stack_bound"] = bound;
    state.counters["comparisons"] = static_cast<double>(stats.comparisons);
    state.counters["exchanges"] = static_cast<double>(stats.exchanges);
}

void BM_LBoxSortRandom(benchmark::State& state) { sortBench(state, false); }
void BM_LBoxSortAlreadySorted(benchmark::State& state) { sortBench(state, true); }

// Adds 32767 items to an unsorted (0) or a sorted (1) list, repainting once.
void BM_LBoxArrayAdd(benchmark::State& state) {
    Bench b;
    ListBox& target = state.range(0) ? b.sortedList : b.list;
    VbArray texts(randomTitles(kItems));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration must start from an empty list, or the count check below would see more
        // than kItems.
        target.clear();
        state.ResumeTiming();
        if (LBoxArrayAdd(target, texts) != kTrue || target.listCount() != kItems) {
            state.SkipWithError("LBoxArrayAdd failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_LBoxSortRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LBoxSortAlreadySorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LBoxArrayAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wendrix

BENCHMARK_MAIN();
