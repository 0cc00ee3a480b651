#include "tolerances/blocks.h"

#include <algorithm>
#include <system_error>
#include <thread>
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
#endif

namespace quelvane {

namespace {

using Block = std::function<void(std::size_t, std::size_t)>;

struct Job {
    const Block* block = nullptr;
    std::size_t first = 0, end = 0;

    void run() const { (*block)(first, end); }
};

#ifdef QUELVANE_WIN32_THREADS

DWORD WINAPI run_job(LPVOID job) {
    static_cast<const Job*>(job)->run();
    return 0;
}

// A job the system cannot give a thread runs on the calling one instead.
void run_jobs(std::vector<Job>& jobs) {
    std::vector<HANDLE> threads(jobs.size());
    for (std::size_t j = 1; j < jobs.size(); ++j) threads[j] = CreateThread(nullptr, 0, run_job, &jobs[j], 0, nullptr);
    jobs[0].run();
    for (std::size_t j = 1; j < jobs.size(); ++j) {
        if (threads[j] == nullptr) {
            jobs[j].run();
            continue;
        }
        WaitForSingleObject(threads[j], INFINITE);
        CloseHandle(threads[j]);
    }
}

unsigned hardware_threads() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

#else

// A job the system cannot give a thread runs on the calling one instead.
void run_jobs(std::vector<Job>& jobs) {
    std::vector<std::jthread> threads;
    threads.reserve(jobs.size());
    std::vector<const Job*> left;
    for (std::size_t j = 1; j < jobs.size(); ++j) {
        try {
            threads.emplace_back(&Job::run, &jobs[j]);
        } catch (const std::system_error&) {
            left.push_back(&jobs[j]);
        }
    }
    jobs[0].run();
    for (const Job* job : left) job->run();
}  // the threads join here

unsigned hardware_threads() { return std::thread::hardware_concurrency(); }

#endif

}  // namespace

unsigned default_threads() { return std::max(1u, hardware_threads()); }

void for_each_block(std::size_t count, unsigned threads, const Block& block) {
    if (count == 0) return;
    const std::size_t blocks = std::clamp<std::size_t>(threads, 1, count);
    // The first count % blocks blocks take one trial more.
    const std::size_t size = count / blocks, longer = count % blocks;
    const auto first_of = [&](std::size_t b) { return b * size + std::min(b, longer); };
    std::vector<Job> jobs(blocks);
    for (std::size_t b = 0; b < blocks; ++b) jobs[b] = {&block, first_of(b), first_of(b + 1)};
    run_jobs(jobs);
}

}  // namespace quelvane
