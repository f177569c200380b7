// Worker threads that run jobs the calling thread hands them. When the calling thread needs a
// job's result it runs queued jobs itself rather than wait, so one or two workers already help
// as much as another thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace dm {

class WorkPool {
 public:
  class Job {
   public:
    virtual ~Job() = default;
    virtual void run() = 0;

   private:
    friend class WorkPool;
    bool done_ = true;
    std::exception_ptr error_;
  };

  // Which queued job is taken first when none is asked for.
  enum class Order : uint8_t { Oldest, Newest };

  WorkPool(unsigned workers, Order order);
  // Queued jobs that have not started are dropped; running ones finish first.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // job must live until finish(job) returns or the pool is gone; a finished job may be
  // submitted again.
  void submit(Job& job);
  // Returns once job has run (running it here if no worker has taken it yet, and other queued
  // jobs meanwhile), rethrowing what its run threw: memory running out, say.
  void finish(Job& job);

 private:
  void work();
  Job* take(Job* wanted);  // with the lock held and the queue not empty
  void run(Job& job);

  const Order order_;
  std::mutex mutex_;
  std::condition_variable ready_, done_;
  std::deque<Job*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Workers for building a listing beside the calling thread: one per other usable core, at most
// three, since more only contend for fresh memory.
unsigned listing_workers();

}  // namespace dm
