// Many independent trials on the machine's cores, with results that do not
// depend on how many cores: trial i is a function of i alone and its result
// goes to slot i, whichever thread computes it.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace quelvane {

// The machine's hardware threads, at least 1.
unsigned default_threads();

// Told how far a long computation has come, as the fraction of it done,
// from 0 to 1.
using Progress = std::function<void(double fraction_done)>;

// The share of whole's progress from `from` to `to`, for one step of a
// computation of several: its fraction f is told as from + f (to - from).
// Empty when whole is.
Progress part_of(const Progress& whole, double from, double to);

// A computation's steps, one after the other, each with its share of the
// whole's progress by its weight (about its time).
class Steps {
public:
    Steps(Progress whole, double total_weight) : whole_(std::move(whole)), total_(total_weight) {}
    // The next step's progress.
    Progress next(double weight);

private:
    Progress whole_;
    double total_, done_ = 0;
};

using Block = std::function<void(std::size_t first, std::size_t end)>;

// Calls block(first, end) for contiguous blocks that together cover
// [0, count) once, on `threads` threads at once, and returns when all are
// done. The blocks are small, about a sixteenth of a thread's share, and
// each thread takes the next one as soon as it is free: a thread slowed by
// other work on the machine does fewer. A block must write only what
// belongs to its own range. Without progress, the calling thread is one of
// the threads; with it, the calling thread waits, telling progress the
// fraction of the items done about ten times a second and 1 once all are:
// progress is only ever called on the calling thread. Should a block throw
// (std::bad_alloc), no more are taken and the exception is thrown again
// here, on the calling thread, once every thread is done.
void for_each_block(std::size_t count, unsigned threads, const Block& block, const Progress& progress = {});

}  // namespace quelvane
