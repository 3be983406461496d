// LBoxArrayAdd of 32767 items into a list box that the Qt renderer shows: with repainting off
// for the loop, the renderer mirrors the items once, not once per item.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/lbox.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/winsys/winapi.h"

namespace wendrix {
namespace {

constexpr int kItems = 32767;
int argc = 1;
char name[] = "wendrix_list_add_qt_bench";
char* argv[] = {name, nullptr};

VbArray randomTitles() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(4, 24), letter(0, 25);
    std::vector<std::string> titles(kItems);
    for (auto& t : titles) {
        const int len = length(random);
        for (int k = 0; k < len; ++k) t += static_cast<char>('a' + letter(random));
    }
    return VbArray(std::move(titles));
}

// Adds the items to an unsorted (0) or a sorted (1) list on a shown form, the events the
// adding posted processed as well.
void BM_LBoxArrayAddWithQtRenderer(benchmark::State& state) {
    auto kit = std::make_shared<QtToolkit>(argc, argv, false);
    setToolkit(kit);
    const VbArray texts = randomTitles();
    int repaintsPerAdd = 0;
    {
        Form form("frmBench", "Bench", 6000, 4500);
        ListBox& list = form.add<ListBox>("lstBench", 120, 120, 4215, 3615, state.range(0) != 0);
        form.show();
        QCoreApplication::processEvents();
        for (auto _ : state) {
            state.PauseTiming();
            SendMessageA(list.hWnd(), LB_RESETCONTENT, 0, 0);
            QCoreApplication::processEvents();
            const int before = list.repaintCount();
            state.ResumeTiming();
            const Flag added = LBoxArrayAdd(list, texts);
            QCoreApplication::processEvents();
            state.PauseTiming();
            repaintsPerAdd = list.repaintCount() - before;
            if (added != kTrue || list.listCount() != kItems || repaintsPerAdd != 1) {
                state.SkipWithError("LBoxArrayAdd did not add the items with one repaint");
                break;
            }
            state.ResumeTiming();
        }
        form.unload();
    }
    setToolkit(nullptr);
    state.counters["repaints_per_add"] = repaintsPerAdd;
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_LBoxArrayAddWithQtRenderer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wendrix

// Never on the caller's display: the widgets live on the offscreen platform.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
