#include "blocking_pool.hpp"

#include <thread>

namespace dm::command {

bool BlockingPool::start_detached(std::function<void()> body) {
  try {
    // Detached: a program that closes while a copy runs does not wait for the copy.
    std::thread(std::move(body)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<BlockingPool> BlockingPool::make(std::chrono::milliseconds idle_retire, ThreadStarter starter) {
  return std::shared_ptr<BlockingPool>(new BlockingPool(idle_retire, std::move(starter)));
}

bool BlockingPool::submit(std::function<void()> job) {
  bool start = false;
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    queue_.push_back(Queued{id, std::move(job)});
    // Every queued job has a thread of its own waiting for it, idle or new.
    if (queue_.size() > idle_) {
      start = true;
      ++threads_;
    }
  }
  if (!start) {
    ready_.notify_one();
    return true;
  }
  // The thread holds the pool, so a pool dropped by its owner lives until its last job ends.
  if (starter_([self = shared_from_this()] { self->work(); })) return true;
  std::function<void()> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  --threads_;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->id != id) continue;
    dropped = std::move(it->job);
    queue_.erase(it);
    return false;
  }
  // A thread that fell idle meanwhile has taken it: it runs, as accepted.
  return true;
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
    std::function<void()> job = std::move(queue_.front().job);
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job held goes before the thread waits again
    lock.lock();
  }
  --threads_;
}

}  // namespace dm::command
