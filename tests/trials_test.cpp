// The blocks that the Monte Carlo's work is shared out in, their progress,
// and its figures on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/response.h"
#include "builds.h"
#include "tolerances/blocks.h"
#include "tolerances/montecarlo.h"

namespace {

using namespace quelvane;

// The calls of a progress: on which threads, with which fractions.
struct Told {
    // Kept in the order of the calls, since the checks below read the first, the last and the
    // order itself.
    std::vector<double> fractions;
    // Repeated calls from one thread leave one entry, so a set of one means that no other thread
    // called.
    std::set<std::thread::id> threads;

    // The closure holds this object's address, so the Told has to outlive the work it is handed
    // to. It takes no lock, which rests on the calls coming from one thread.
    Progress progress() {
        return [this](double f) {
            fractions.push_back(f);
            threads.insert(std::this_thread::get_id());
        };
    }
    // On the calling thread alone, never falling, ending at 1.
    void expect_well_told(const std::string& name) const {
        // An ASSERT leaves this function alone, not the test that called it; it keeps front() and
        // back() below off an empty vector.
        ASSERT_FALSE(fractions.empty()) << name;
        // The id is taken here, so this has to be called on the thread that started the work.
        EXPECT_EQ(threads, std::set{std::this_thread::get_id()}) << name;
        // Equal neighbours pass: a fraction may be told twice, but not fall.
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << name;
        EXPECT_GE(fractions.front(), 0) << name;
        EXPECT_EQ(fractions.back(), 1) << name;
    }
};

TEST(Blocks, CoverTheRangeOnceInContiguousBlocksOnAtMostTheThreadsAsked) {
    for (std::size_t count : {0, 1, 5, 64, 1000, 100003})
        for (unsigned threads : {0u, 1u, 3u, 8u, 2000u})
            for (bool with_progress : {false, true}) {
                const std::string name = std::to_string(count) + " items, " + std::to_string(threads) + " threads" +
                                         (with_progress ? ", progress" : "");
                // Disjoint blocks touch different elements, so the counting needs no lock; the
                // mutex is for the two containers that all blocks share.
                std::vector<int> runs(count);
                std::mutex taken;
                std::vector<std::pair<std::size_t, std::size_t>> blocks;
                std::set<std::thread::id> workers;
                Told told;
                for_each_block(
                    count, threads,
                    [&](std::size_t first, std::size_t end) {
                        for (std::size_t i = first; i < end; ++i) ++runs[i];
                        const std::lock_guard lock(taken);
                        blocks.emplace_back(first, end);
                        workers.insert(std::this_thread::get_id());
                    },
                    with_progress ? told.progress() : Progress{});
                // A 0 here is an item left out, a 2 one that two blocks both took.
                for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << name << ", item " << i;
                // Blocks finish in any order; sorted by their starts, each can be held against the
                // one before it.
                std::sort(blocks.begin(), blocks.end());
                // The longest block allowed: 100003 items on 8 threads give 12500, and 5 items on
                // 8 threads give 0, raised to 1. Zero threads count as one, which also keeps the
                // division defined.
                const std::size_t most = std::max<std::size_t>(1, count / std::max(threads, 1u));
                for (std::size_t b = 0; b < blocks.size(); ++b) {
                    EXPECT_EQ(blocks[b].first, b == 0 ? 0 : blocks[b - 1].second) << name;
                    // No block may be empty, so for a count of 0 the function must not be called
                    // at all.
                    EXPECT_LT(blocks[b].first, blocks[b].second) << name;
                    EXPECT_LE(blocks[b].second - blocks[b].first, most) << name;
                }
                EXPECT_LE(workers.size(), std::max(threads, 1u)) << name;
                if (with_progress) {
                    // This holds for a count of 0 too: work with nothing in it still has to tell
                    // 1.
                    told.expect_well_told(name);
                    // With a progress, even 0 or 1 threads asked for means that the blocks run on
                    // another thread than the caller's.
                    EXPECT_EQ(workers.count(std::this_thread::get_id()), 0u) << name << ": the caller worked";
                } else if (threads <= 1 && count > 0) {
                    // A count of 0 is left out because it runs no block, and workers stays empty.
                    EXPECT_EQ(workers, std::set{std::this_thread::get_id()}) << name << ": a thread for nothing";
                }
            }
}

// Blocks that take a while, so that the caller tells the progress between.
TEST(Blocks, TheProgressOfLongWorkIsToldAsItGoes) {
    Told told;
    // The sleep ignores the range, so the time taken grows with the number of blocks, not of
    // items.
    for_each_block(
        40, 2, [](std::size_t, std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
        told.progress());
    told.expect_well_told("40 blocks of 10 ms");
    // Calls with 0 and 1 alone would pass the check above; this asks for one strictly between.
    EXPECT_TRUE(std::any_of(told.fractions.begin(), told.fractions.end(), [](double f) { return f > 0 && f < 1; }));
}

// Memory that runs out on a worker thread is told on the calling one, as
// it would be without threads.
TEST(Blocks, AnExceptionOfABlockIsThrownOnTheCallingThread) {
    // On one thread without a progress the block throws on the caller itself; in the other cases
    // the exception has to be carried over from a worker.
    for (unsigned threads : {1u, 4u})
        for (bool with_progress : {false, true}) {
            std::atomic<int> blocks{0};
            Told told;
            EXPECT_THROW(for_each_block(
                             1000, threads,
                             [&](std::size_t first, std::size_t) {
                                 ++blocks;
                                 // A single block of [0, 1000) would start at 0 and never throw,
                                 // so the range has to be split even on one thread.
                                 if (first >= 500) throw std::bad_alloc();
                             },
                             with_progress ? told.progress() : Progress{}),
                         std::bad_alloc)
                << threads << " threads";
            // The blocks after it are left.
            EXPECT_LT(blocks.load(), 1000) << threads << " threads";
            // Nor is the work told done.
            EXPECT_TRUE(told.fractions.empty() || told.fractions.back() < 1) << threads << " threads";
        }
}

TEST(Blocks, StepsShareTheProgressByTheirWeights) {
    Told told;
    Steps steps(told.progress(), 4);
    // The shares follow the order of the next() calls: of a total weight of 4, first covers 0 to
    // 1/4 and second 1/4 to 1. So second(0.5) tells 0.25 + 0.5 * 0.75 = 0.625.
    const Progress first = steps.next(1), second = steps.next(3);
    first(0.5);
    first(1);
    second(0);
    second(0.5);
    second(1);
    // These fractions are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(told.fractions, (std::vector<double>{0.125, 0.25, 0.25, 0.625, 1}));
    // An empty Progress yields an empty one, not a callable that wraps nothing.
    EXPECT_FALSE(Steps(Progress{}, 1).next(1));
}

// Unlike ==, this tells 0 from -0 and takes a NaN as equal to one of the same bits.
bool same_bits(const Percentiles& a, const Percentiles& b) {
    return std::bit_cast<std::uint64_t>(a.p5) == std::bit_cast<std::uint64_t>(b.p5) &&
           std::bit_cast<std::uint64_t>(a.p50) == std::bit_cast<std::uint64_t>(b.p50) &&
           std::bit_cast<std::uint64_t>(a.p95) == std::bit_cast<std::uint64_t>(b.p95);
}

// Only the first sections entries of the per-section figures are compared, so the caller passes
// the design's own count.
bool same_bits(const MonteCarlo& a, const MonteCarlo& b, int sections) {
    for (int s = 0; s < sections; ++s)
        if (!same_bits(a.f0_change[s], b.f0_change[s]) || !same_bits(a.q_change[s], b.q_change[s])) return false;
    return a.trials == b.trials && same_bits(a.cutoff_shift, b.cutoff_shift) && same_bits(a.passband_db, b.passband_db) &&
           a.stopband_share == b.stopband_share && a.passband_share == b.passband_share && a.yield == b.yield;
}

// With both ends given, std::equal returns false for bands of different lengths instead of reading
// past the shorter.
bool same_bits(const Band& a, const Band& b) {
    return std::equal(a.magnitude_db.begin(), a.magnitude_db.end(), b.magnitude_db.begin(), b.magnitude_db.end(),
                      [](const Percentiles& x, const Percentiles& y) { return same_bits(x, y); }) &&
           std::equal(a.group_delay_s.begin(), a.group_delay_s.end(), b.group_delay_s.begin(), b.group_delay_s.end(),
                      [](const Percentiles& x, const Percentiles& y) { return same_bits(x, y); });
}

// Trial i is drawn and measured the same whatever thread takes it, and
// the percentiles do not depend on where each figure was worked out: the
// same bits on one thread, on many, on more than there are trials, and
// with a caller that waits.
TEST(MonteCarlo, TheSameBitsOnAnyNumberOfThreads) {
    const Design exact = test::exact_design(4, Kind::lowpass, 7, 1500, 10e3);
    const Limits limits{{true, 3000, 40}, 0.5, {}};
    const std::vector<double> hz = sweep_of(1500, 10);
    // Three trials are fewer than 7 or 64 threads; 5000 divides evenly by neither, so the blocks
    // cannot all be of one size.
    for (long count : {3L, 5000L}) {
        Trials trials;
        trials.count = count;
        // The reference run. Below, only the thread count in trials changes, so a difference in
        // bits comes from the threads or the progress.
        trials.threads = 1;
        const MonteCarlo alone = run_monte_carlo(exact, exact, trials, limits);
        const Band band_alone = band_of(exact, trials, hz);
        for (int threads : {2, 7, 64})
            for (bool with_progress : {false, true}) {
                const std::string name = std::to_string(count) + " trials, " + std::to_string(threads) + " threads" +
                                         (with_progress ? ", progress" : "");
                trials.threads = threads;
                // One record for each run: each ends at 1, so a shared one would fall when the
                // second run began.
                Told measured, banded;
                EXPECT_TRUE(same_bits(
                    run_monte_carlo(exact, exact, trials, limits, with_progress ? measured.progress() : Progress{}), alone,
                    exact.count))
                    << name;
                EXPECT_TRUE(same_bits(band_of(exact, trials, hz, true, with_progress ? banded.progress() : Progress{}),
                                      band_alone))
                    << name;
                if (with_progress) {
                    measured.expect_well_told(name + ", the figures");
                    banded.expect_well_told(name + ", the band");
                }
            }
    }
}

}  // namespace
