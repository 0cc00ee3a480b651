// Monte Carlo trials on any number of threads give the same results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "builds.h"
#include "tolerances/measure.h"
#include "tolerances/blocks.h"

namespace {

using namespace quelvane;

TEST(Trials, ResultsDoNotDependOnTheNumberOfThreads) {
    const Design exact = test::exact_design(3, Kind::lowpass, 7, 1500, 10e3);
    const Yardstick yardstick = yardstick_of(cascade_of(exact));
    const auto trial = [&](std::size_t i) {
        return measured(yardstick, cascade_of(test::random_build(exact, 0.05, 99, static_cast<std::uint32_t>(i))));
    };
    constexpr std::size_t count = 101;
    std::vector<Measured> alone(count);
    for (std::size_t i = 0; i < count; ++i) alone[i] = trial(i);
    for (unsigned threads : {1u, 2u, 3u, 7u, 200u}) {
        std::vector<Measured> results(count);
        run_trials<Measured>(results, threads, trial);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(std::memcmp(&results[i], &alone[i], sizeof(Measured)), 0) << threads << " threads, trial " << i;
    }
}

TEST(Trials, EveryTrialRunsOnceInContiguousBlocksOfNearlyEqualSize) {
    for (std::size_t count : {0, 1, 5, 64, 1000})
        for (unsigned threads : {0u, 1u, 3u, 8u, 2000u}) {
            const std::string name = std::to_string(count) + " trials, " + std::to_string(threads) + " threads";
            std::vector<int> runs(count);
            std::mutex taken;
            std::vector<std::pair<std::size_t, std::size_t>> blocks;
            for_each_block(count, threads, [&](std::size_t first, std::size_t end) {
                for (std::size_t i = first; i < end; ++i) ++runs[i];
                const std::lock_guard lock(taken);
                blocks.emplace_back(first, end);
            });
            for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << name;
            std::sort(blocks.begin(), blocks.end());
            EXPECT_EQ(blocks.size(), std::min<std::size_t>(count, std::max(threads, 1u))) << name;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                EXPECT_EQ(blocks[b].first, b == 0 ? 0 : blocks[b - 1].second) << name;
                EXPECT_LE(blocks[0].second - blocks[0].first - (blocks[b].second - blocks[b].first), 1u) << name;
            }
        }
    EXPECT_GE(default_threads(), 1u);
}

}  // namespace
