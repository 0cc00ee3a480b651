#include "tolerances/blocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <vector>

// MinGW's libstdc++ with Win32 threads has no std::thread: there the
// blocks run on threads of the Win32 API.
#if defined(_WIN32) && defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define QUELVANE_WIN32_THREADS 1
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace quelvane {

namespace {

// How often a waiting caller is told the progress: a display a few times a
// second, without waking the caller more than it needs.
constexpr std::chrono::milliseconds progress_interval{100};

// Blocks a thread's share is cut into: enough for a thread that another
// program slows to leave its blocks to the others, few enough that taking
// one costs nothing beside it.
constexpr std::size_t blocks_a_thread = 16;

// The blocks still to be taken, shared by the threads that take them. A
// block that throws (std::bad_alloc, when the machine runs out of memory)
// leaves the rest untaken, and its exception is thrown again on the
// calling thread once all threads are done.
class Work {
public:
    Work(std::size_t count, std::size_t size, const Block& block) : count_(count), size_(size), block_(block) {}

    // Runs blocks until none are left.
    void run() {
        try {
            for (;;) {
                const std::size_t first = next_.fetch_add(size_, std::memory_order_relaxed);
                if (first >= count_) return;
                const std::size_t end = std::min(first + size_, count_);
                block_(first, end);
                done_.fetch_add(end - first, std::memory_order_relaxed);
            }
        } catch (...) {
            next_.store(count_, std::memory_order_relaxed);
            if (!failed_.exchange(true)) error_ = std::current_exception();
        }
    }
    double fraction_done() const {
        return static_cast<double>(done_.load(std::memory_order_relaxed)) / static_cast<double>(count_);
    }
    // After every thread is done.
    void throw_any() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    const std::size_t count_, size_;
    const Block& block_;
    std::atomic<std::size_t> next_{0}, done_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;
};

#ifdef QUELVANE_WIN32_THREADS

DWORD WINAPI run_work(LPVOID work) {
    static_cast<Work*>(work)->run();
    return 0;
}

// The calling thread works beside the others unless it tells the progress.
// Should the system give fewer threads, those it gives do the work.
void run_on_threads(Work& work, unsigned threads, const Progress& progress) {
    const unsigned apart = progress ? threads : threads - 1;
    std::vector<HANDLE> handles;
    for (unsigned t = 0; t < apart; ++t)
        if (HANDLE h = CreateThread(nullptr, 0, run_work, &work, 0, nullptr)) handles.push_back(h);
    if (!progress || handles.empty()) work.run();
    const auto interval = static_cast<DWORD>(progress_interval.count());
    for (HANDLE h : handles) {
        while (progress && WaitForSingleObject(h, interval) == WAIT_TIMEOUT) progress(work.fraction_done());
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}

unsigned hardware_threads() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

#else

// The threads still working, for a caller that waits for them with a
// timeout (a thread cannot be joined with one).
class Countdown {
public:
    explicit Countdown(unsigned threads) : left_(threads) {}
    void one_done() {
        const std::lock_guard lock(mutex_);
        if (--left_ == 0) all_done_.notify_one();
    }
    bool wait_for(std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_);
        return all_done_.wait_for(lock, interval, [&] { return left_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_done_;
    unsigned left_;
};

// The calling thread works beside the others unless it tells the progress.
// Should the system give fewer threads, those it gives do the work.
void run_on_threads(Work& work, unsigned threads, const Progress& progress) {
    const unsigned apart = progress ? threads : threads - 1;
    Countdown countdown(apart);
    std::vector<std::jthread> started;
    started.reserve(apart);
    for (unsigned t = 0; t < apart; ++t) {
        try {
            started.emplace_back([&] {
                work.run();
                countdown.one_done();
            });
        } catch (const std::system_error&) {
            countdown.one_done();
        }
    }
    if (progress && !started.empty())
        while (!countdown.wait_for(progress_interval)) progress(work.fraction_done());
    else
        work.run();
}  // the threads join here

unsigned hardware_threads() { return std::thread::hardware_concurrency(); }

#endif

}  // namespace

unsigned default_threads() { return std::max(1u, hardware_threads()); }

Progress part_of(const Progress& whole, double from, double to) {
    if (!whole) return {};
    return [whole, from, to](double fraction) { whole(from + fraction * (to - from)); };
}

Progress Steps::next(double weight) {
    const double from = done_;
    done_ += weight;
    return part_of(whole_, from / total_, std::min(done_ / total_, 1.0));
}

void for_each_block(std::size_t count, unsigned threads, const Block& block, const Progress& progress) {
    if (count > 0) {
        const std::size_t most_threads = std::clamp<std::size_t>(threads, 1, count);
        const std::size_t size = std::max<std::size_t>(1, count / (most_threads * blocks_a_thread));
        const std::size_t blocks = (count + size - 1) / size;
        Work work(count, size, block);
        run_on_threads(work, static_cast<unsigned>(std::min(most_threads, blocks)), progress);
        work.throw_any();
    }
    if (progress) progress(1);
}

}  // namespace quelvane
