#include "controls/list_sort.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/errors/faults.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/toolkit.h"

namespace wendrix {
namespace {

constexpr int kHourglass = 11;
constexpr int kDefaultPointer = 0;

struct StopSorting {};

class Sorter {
public:
    Sorter(ListControl& list, SortFailure onError, const char* moduleName,
           const char* procedureName, ListSortStats& stats)
        : list_(list), onError_(onError), module_(moduleName), procedure_(procedureName),
          stats_(stats) {}

    void run() {
        try {
            step([] { toolkit().setMousePointer(kHourglass); });
            sort();
        } catch (const StopSorting&) {
            if (onError_ == SortFailure::Stop) return;
        }
        try {
            toolkit().setMousePointer(kDefaultPointer);
        } catch (const RuntimeError& e) {
            report(e);
        }
    }

private:
    void sort() {
        // Two stacks of segment bounds; the top entry is the last one.
        std::vector<int> firsts{0};
        std::vector<int> lasts{list_.listCount() - 1};
        stats_.maxStackDepth = 1;
        std::string pivot;
        while (!firsts.empty()) {
            const int first = firsts.back();
            const int last = lasts.back();
            if (first >= last) {
                firsts.pop_back();
                lasts.pop_back();
                continue;
            }
            int i = first - 1;
            int j = last;
            step([&] { pivot = text(last); });
            while (i < j) {
                ++i;
                --j;
                // Item `last` holds the pivot's text, so the scan stops there at the latest;
                // the bound only matters when the pivot could not be read.
                while (compare(i, pivot) < 0 && i < last) ++i;
                while (compare(j, pivot) > 0 && j > i) --j;
                if (i < j) exchange(i, j);
            }
            j = last;
            if (i != j && compare(i, j) > 0) exchange(i, j);
            // The smaller part goes on top, to be sorted next; on a tie the right part.
            if (i - first < last - i) {
                firsts.back() = i + 1;
                firsts.push_back(first);
                lasts.push_back(i - 1);
            } else {
                lasts.back() = i - 1;
                firsts.push_back(i + 1);
                lasts.push_back(last);
            }
            stats_.maxStackDepth = std::max(stats_.maxStackDepth, static_cast<int>(firsts.size()));
        }
    }

    // Runs one step of the sort; a run-time error in it is reported, then handled as the
    // caller asked. Two failing steps in a row mean the list can no longer be read at all:
    // every further step would fail the same way, so a skipping sort ends there too.
    template <class F>
    bool step(F&& body) {
        try {
            body();
            failuresInARow_ = 0;
            return true;
        } catch (const RuntimeError& e) {
            report(e);
            if (onError_ == SortFailure::Stop || ++failuresInARow_ >= 2) throw StopSorting{};
            return false;
        }
    }

    void report(const RuntimeError& e) const {
        ErrReport(module_, procedure_, e.number(), e.description());
    }

    // List(i), and List(i) = text. They pass the fault injector as toolkit operations do.
    const std::string& text(int i) const {
        faults::check("List");
        return list_.list(i);
    }
    void setText(int i, const std::string& value) {
        faults::check("SetList");
        list_.setList(i, value);
    }

    // The sign of List(i) against a text, by character code; a comparison that fails counts
    // as equal, which ends any scan.
    int compare(int i, const std::string& other) {
        int result = 0;
        step([&] {
            ++stats_.comparisons;
            result = text(i).compare(other);
        });
        return result;
    }
    int compare(int i, int j) {
        int result = 0;
        step([&] {
            ++stats_.comparisons;
            result = text(i).compare(text(j));
        });
        return result;
    }

    // Exchanges the texts of items i and j as one step: when the second write fails, the
    // first is undone, so no text is ever lost.
    void exchange(int i, int j) {
        step([&] {
            const std::string a = text(i);
            const std::string b = text(j);
            setText(i, b);
            try {
                setText(j, a);
            } catch (const RuntimeError&) {
                try {
                    setText(i, a);
                } catch (const RuntimeError&) {
                }
                throw;
            }
            ++stats_.exchanges;
        });
    }

    ListControl& list_;
    SortFailure onError_;
    const char* module_;
    const char* procedure_;
    ListSortStats& stats_;
    int failuresInARow_ = 0;
};

}  // namespace

void SortListTexts(ListControl& list, SortFailure onError, const char* moduleName,
                   const char* procedureName, ListSortStats* stats) {
    ListSortStats local;
    ListSortStats& counted = stats ? *stats : local;
    counted = ListSortStats{};
    Sorter(list, onError, moduleName, procedureName, counted).run();
}

}  // namespace wendrix
