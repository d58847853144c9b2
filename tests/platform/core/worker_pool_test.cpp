// The worker pool and the row runs on it: every part done exactly once
// however the threads are held up, jobs from several threads and from inside
// a part, no thread left behind by the pool or at the program's exit, and a
// forked copy of the process doing its jobs alone.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/row_runs.h"
#include "platform/core/worker_pool.h"

namespace {

using platform::WorkerPool;

int ThreadsOfThisProcess() {
    const std::unique_ptr<DIR, int (*)(DIR*)> tasks(opendir("/proc/self/task"), closedir);
    int count = 0;
    while (const dirent* entry = readdir(tasks.get())) count += entry->d_name[0] != '.';
    return count;
}

// How many times each part ran.
class PartCounts {
  public:
    explicit PartCounts(int parts) : counts_(static_cast<std::size_t>(parts)) {}
    void count(int part) { counts_[static_cast<std::size_t>(part)].fetch_add(1); }
    bool eachOnce() const {
        for (const auto& count : counts_)
            if (count.load() != 1) return false;
        return true;
    }

  private:
    std::vector<std::atomic<int>> counts_;
};

struct JobCase {
    const char* name;
    int helpers;
    int parts;
};

void PrintTo(const JobCase& testCase, std::ostream* out) { *out << testCase.name; }

class PoolJob : public testing::TestWithParam<JobCase> {};

// Parts that take from nothing to a few milliseconds, unevenly, many jobs in
// a row: a helper waking late for one job must not take part in the next.
TEST_P(PoolJob, RunsEveryPartOnceWhateverTheyTake) {
    WorkerPool pool(GetParam().helpers);
    for (int job = 0; job < 200; ++job) {
        PartCounts counts(GetParam().parts);
        pool.run(GetParam().parts, [&](int part) {
            if (job % 50 == 0 && part % 3 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(part % 7));
            counts.count(part);
        });
        ASSERT_TRUE(counts.eachOnce()) << "job " << job;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PoolJob,
                         testing::Values(JobCase{"NoHelpers", 0, 9}, JobCase{"OnePart", 3, 1},
                                         JobCase{"PartPerThread", 3, 4},
                                         JobCase{"ManyParts", 3, 301},
                                         JobCase{"MoreHelpersThanParts", 8, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerPool, JobsFromSeveralThreadsAndFromInsideAPartAllFinish) {
    WorkerPool pool(3);
    constexpr int kCallers = 4, kJobs = 50, kParts = 16;
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int caller = 0; caller < kCallers; ++caller)
        callers.emplace_back([&] {
            for (int job = 0; job < kJobs; ++job) {
                PartCounts outer(kParts);
                pool.run(kParts, [&](int part) {
                    PartCounts inner(kParts);
                    pool.run(kParts, [&](int innerPart) { inner.count(innerPart); });
                    if (!inner.eachOnce()) wrong.fetch_add(1);
                    outer.count(part);
                });
                if (!outer.eachOnce()) wrong.fetch_add(1);
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkerPool, JoinsItsThreadsWhenDestroyed) {
    const int before = ThreadsOfThisProcess();
    {
        WorkerPool pool(5);
        EXPECT_EQ(pool.threads(), 6);
        EXPECT_EQ(ThreadsOfThisProcess(), before + 5);
        pool.run(12, [](int) {});
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST(WorkerPool, TheSharedPoolHasAHelperBesideTheCallerOnEveryUsableCore) {
    EXPECT_EQ(WorkerPool::Shared().threads(), platform::UsableCores());
}

// A big row job starts the process's pool; at exit its threads must be gone
// before the handlers registered earlier run, and nothing may hang.
int gThreadsBeforePool = 0;

TEST(WorkerPoolDeathTest, TheProcessPoolJoinsItsThreadsAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gThreadsBeforePool = ThreadsOfThisProcess();
            std::atexit([] { std::_Exit(ThreadsOfThisProcess() == gThreadsBeforePool ? 0 : 3); });
            std::atomic<int> rows{0};
            platform::ForEachRowRun(1000, std::size_t{1} << 30, 1,
                                    [&](int begin, int end) { rows.fetch_add(end - begin); });
            std::exit(rows.load() == 1000 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

TEST(WorkerPool, AForkedCopyDoesItsJobsAlone) {
    WorkerPool& pool = WorkerPool::Shared();
    pool.run(pool.threads(), [](int) {});  // the helpers are up and waiting
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(20);  // a job waiting for helpers that aren't there would hang
        PartCounts counts(64);
        pool.run(64, [&](int part) { counts.count(part); });
        std::exit(counts.eachOnce() ? 0 : 3);  // runs the pool's destructor too
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

struct RowCase {
    int rows;
    std::size_t totalBytes;
    std::size_t bytesPerRun;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c) {
    return out << c.rows << " rows, " << c.totalBytes << " bytes at " << c.bytesPerRun
               << " per run";
}

class RowRuns : public testing::TestWithParam<RowCase> {};

TEST_P(RowRuns, CoverEveryRowOnceInContiguousRuns) {
    const RowCase& c = GetParam();
    PartCounts rows(c.rows);
    std::atomic<int> badRuns{0};
    platform::ForEachRowRun(c.rows, c.totalBytes, c.bytesPerRun, [&](int begin, int end) {
        if (begin >= end || begin < 0 || end > c.rows) badRuns.fetch_add(1);
        for (int row = begin; row < end; ++row) rows.count(row);
    });
    EXPECT_EQ(badRuns.load(), 0) << c;
    EXPECT_TRUE(rows.eachOnce()) << c;
}

INSTANTIATE_TEST_SUITE_P(Splits, RowRuns,
                         testing::Values(RowCase{1, 100, 1000},             // one small run
                                         RowCase{3, 1 << 20, 1},            // more runs than rows
                                         RowCase{2160, 33177600, 1 << 20},  // a 4K frame
                                         RowCase{997, 997 * 4099, 4099 * 10}));

}  // namespace
