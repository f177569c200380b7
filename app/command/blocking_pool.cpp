#include "blocking_pool.hpp"

#include <thread>

namespace dm::command {

std::shared_ptr<BlockingPool> BlockingPool::make(std::chrono::milliseconds idle_retire) {
  return std::shared_ptr<BlockingPool>(new BlockingPool(idle_retire));
}

void BlockingPool::submit(std::function<void()> job) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    // Every queued job has a thread of its own waiting for it, idle or new.
    if (queue_.size() > idle_) {
      start = true;
      ++threads_;
    }
  }
  if (!start) {
    ready_.notify_one();
    return;
  }
  // The thread holds the pool, so a pool dropped by its owner lives until its last job ends.
  // Detached: a program that closes while a copy runs does not wait for the copy.
  std::thread([self = shared_from_this()] { self->work(); }).detach();
}

void BlockingPool::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

size_t BlockingPool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

void BlockingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (closed_) break;
      ++idle_;
      bool woken = ready_.wait_for(lock, idle_retire_, [this] { return !queue_.empty() || closed_; });
      --idle_;
      if (!woken) break;
      continue;
    }
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job held goes before the thread waits again
    lock.lock();
  }
  --threads_;
}

}  // namespace dm::command
