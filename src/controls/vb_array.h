// The array of texts that the list and combo box routines take: a dynamic array with a lower
// and an upper bound, as the forms' code dimensions it (ReDim a(lower To upper)).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/errors/runtime_error.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

class VbArray {
public:
    // An array without elements: its bounds cannot be read, and no index is inside it.
    VbArray() = default;
    // ReDim a(lower To upper): upper - lower + 1 empty texts.
    VbArray(LONG lower, LONG upper) { redim(lower, upper); }
    // The texts given, the first at index `lower`.
    explicit VbArray(std::vector<std::string> texts, LONG lower = 0)
        : lower_(lower), texts_(std::move(texts)) {}

    bool empty() const { return texts_.empty(); }
    // LBound and UBound; both raise "Subscript out of range" for an array without elements.
    LONG lBound() const {
        if (empty()) outOfRange();
        return lower_;
    }
    LONG uBound() const {
        if (empty()) outOfRange();
        return static_cast<LONG>(lower_ + static_cast<long long>(texts_.size()) - 1);
    }

    // a(index): raises "Subscript out of range" outside the bounds.
    std::string& operator[](LONG index) { return texts_[offset(index)]; }
    const std::string& operator[](LONG index) const { return texts_[offset(index)]; }

    // ReDim a(lower To upper): new empty texts.
    void redim(LONG lower, LONG upper) {
        if (upper < lower) outOfRange();
        lower_ = lower;
        texts_.assign(count(lower, upper), std::string());
    }
    // ReDim Preserve a(lower To upper): keeps the elements that remain, adds empty ones. Only
    // the upper bound may change; another lower bound raises "Subscript out of range".
    void redimPreserve(LONG lower, LONG upper) {
        if (upper < lower || (!empty() && lower != lower_)) outOfRange();
        lower_ = lower;
        texts_.resize(count(lower, upper));
    }

    // The elements from the lower bound up.
    const std::vector<std::string>& elements() const { return texts_; }

private:
    [[noreturn]] static void outOfRange() {
        throw RuntimeError(err::kSubscriptOutOfRange, "Subscript out of range");
    }
    static size_t count(LONG lower, LONG upper) {
        return static_cast<size_t>(static_cast<long long>(upper) - lower + 1);
    }
    size_t offset(LONG index) const {
        const long long at = static_cast<long long>(index) - lower_;
        if (at < 0 || at >= static_cast<long long>(texts_.size())) outOfRange();
        return static_cast<size_t>(at);
    }

    LONG lower_ = 0;
    std::vector<std::string> texts_;
};

}  // namespace wendrix
