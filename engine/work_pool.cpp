#include "work_pool.hpp"

#include <algorithm>
#include <utility>

#include "os/cores.hpp"

namespace dm {

WorkPool::WorkPool(unsigned workers, Order order) : order_(order) {
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkPool::submit(Job& job) {
  {
    std::lock_guard lock(mutex_);
    job.done_ = false;
    job.error_ = nullptr;
    queue_.push_back(&job);
  }
  ready_.notify_one();
}

void WorkPool::finish(Job& job) {
  std::unique_lock lock(mutex_);
  while (!job.done_) {
    if (queue_.empty()) {
      done_.wait(lock);
      continue;
    }
    Job* next = take(&job);
    lock.unlock();
    run(*next);
    lock.lock();
  }
  if (job.error_) std::rethrow_exception(std::exchange(job.error_, nullptr));
}

WorkPool::Job* WorkPool::take(Job* wanted) {
  auto it = std::find(queue_.begin(), queue_.end(), wanted);
  if (it == queue_.end()) it = order_ == Order::Oldest ? queue_.begin() : queue_.end() - 1;
  Job* job = *it;
  queue_.erase(it);
  return job;
}

void WorkPool::work() {
  for (;;) {
    Job* job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = take(nullptr);
    }
    run(*job);
  }
}

void WorkPool::run(Job& job) {
  std::exception_ptr error;
  try {
    job.run();
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    job.error_ = error;
    job.done_ = true;
  }
  done_.notify_all();
}

unsigned listing_workers() {
  const unsigned cores = os::usable_cores();
  return cores > 1 ? std::min(cores - 1, 3u) : 0;
}

}  // namespace dm
