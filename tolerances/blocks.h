// Many independent trials on the machine's cores, with results that do not
// depend on how many cores: trial i is a function of i alone and its result
// goes to slot i, whichever thread computes it.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace quelvane {

// The machine's hardware threads, at least 1.
unsigned default_threads();

// Splits [0, count) into at most `threads` contiguous blocks of nearly
// equal size, calls block(first, end) for each, all at once on threads of
// their own (the first on the calling one), and returns when all are done.
// A block must write only what belongs to its own range.
void for_each_block(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& block);

// results[i] = trial(i) for every slot, on `threads` threads. trial is
// called concurrently, so it may only read what it shares.
template <class Result, class Trial>
void run_trials(std::span<Result> results, unsigned threads, const Trial& trial) {
    for_each_block(results.size(), threads, [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) results[i] = trial(i);
    });
}

}  // namespace quelvane
