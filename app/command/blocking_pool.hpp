// The threads that run the commands' jobs. A job may sit for minutes in a read of a dying disk,
// so no job ever waits for a free thread: when none is idle another one starts, and a thread
// that has been idle for a while leaves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace dm::command {

class BlockingPool : public std::enable_shared_from_this<BlockingPool> {
 public:
  static std::shared_ptr<BlockingPool> make(std::chrono::milliseconds idle_retire = std::chrono::seconds(10));

  // Starts job on an idle thread or on a new one; never waits. The job must not throw.
  void submit(std::function<void()> job);
  // Idle threads leave at once and busy ones after their job; nobody waits for them. Jobs
  // already handed in still run.
  void close();

  // Threads alive now, busy or idle.
  size_t threads() const;

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

 private:
  explicit BlockingPool(std::chrono::milliseconds idle_retire) : idle_retire_(idle_retire) {}
  void work();

  const std::chrono::milliseconds idle_retire_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  size_t threads_ = 0;
  size_t idle_ = 0;
  bool closed_ = false;
};

}  // namespace dm::command
