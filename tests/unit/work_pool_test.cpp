/*
 * Checks a pool that runs submitted jobs oldest-first or newest-first on zero or more worker
 * threads, where `finish` waits for one job and rethrows what it threw. `CountJob` counts its
 * runs, records its thread and throws on request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/work_pool.hpp"

namespace dm {
namespace {

struct CountJob final : WorkPool::Job {
  // Atomic because with workers the job runs on another thread than the one that reads the count.
  std::atomic<int> runs = 0;
  std::thread::id ran_on;
  bool fail = false;
  void run() override {
    ran_on = std::this_thread::get_id();
    ++runs;
    if (fail) throw std::runtime_error("out of memory, say");
  }
};

TEST(WorkPool, EveryJobRunsOnceWhateverTheWorkersAndOrder) {
  for (unsigned workers : {0u, 1u, 3u}) {
    for (auto order : {WorkPool::Order::Oldest, WorkPool::Order::Newest}) {
      WorkPool pool(workers, order);
      std::vector<CountJob> jobs(50);
      // Resubmitting a finished job checks that a job can pass through the pool more than once.
      for (int round = 0; round < 2; ++round) {  // finished jobs are submitted again
        for (CountJob& j : jobs) pool.submit(j);
        for (CountJob& j : jobs) pool.finish(j);
      }
      // Fifty jobs submitted in two rounds must each show exactly 2 runs; the worker count tags
      // any failure.
      for (const CountJob& j : jobs) EXPECT_EQ(j.runs, 2) << workers;
    }
  }
}

TEST(WorkPool, WithoutWorkersTheWaitingThreadRunsTheJob) {
  WorkPool pool(0, WorkPool::Order::Oldest);
  CountJob job;
  pool.submit(job);
  pool.finish(job);
  EXPECT_EQ(job.ran_on, std::this_thread::get_id());
}

TEST(WorkPool, WhatAJobThrowsReachesTheWaitingThreadOnce) {
  for (unsigned workers : {0u, 2u}) {
    WorkPool pool(workers, WorkPool::Order::Newest);
    CountJob bad, good;
    bad.fail = true;
    pool.submit(bad);
    pool.submit(good);
    EXPECT_THROW(pool.finish(bad), std::runtime_error);
    EXPECT_NO_THROW(pool.finish(good));
    // The throw was delivered once, so the same job, submitted again without failing, finishes
    // quietly.
    bad.fail = false;
    pool.submit(bad);
    EXPECT_NO_THROW(pool.finish(bad));
  }
}

}  // namespace
}  // namespace dm
