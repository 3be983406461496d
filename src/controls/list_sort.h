// The in-place sort of a list's item texts that LBoxSort and CBoxSort share.
#pragma once

#include "platform/forms/forms.h"

namespace wendrix {

// What one sort did, for tests and benchmarks (each sort starts it afresh).
struct ListSortStats {
    int maxStackDepth = 0;  // the most segments pending at once
    long long comparisons = 0;
    long long exchanges = 0;
};

// What the sort does after reporting a run-time error.
enum class SortFailure {
    SkipStep,  // go on with the next step (LBoxSort)
    Stop,      // end at once, the mouse pointer left as it is (CBoxSort)
};

// Sorts the item texts ascending by character code (case-sensitive), in place through the
// List property: a quicksort without recursion, the last item of each segment as pivot,
// the smaller part taken next, so at most floor(log2 n) + 1 segments are ever pending.
// The mouse pointer shows the hourglass meanwhile. Errors are reported as
// moduleName/procedureName and handled as `onError` says.
void SortListTexts(ListControl& list, SortFailure onError, const char* moduleName,
                   const char* procedureName, ListSortStats* stats = nullptr);

}  // namespace wendrix
