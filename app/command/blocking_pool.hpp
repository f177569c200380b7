// The threads that run the commands' jobs. A job may sit for minutes in a read of a dying disk,
// so no job ever waits for a free thread: when none is idle another one starts, and a thread
// that has been idle for a while leaves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace dm::command {

class BlockingPool : public std::enable_shared_from_this<BlockingPool> {
 public:
  // Starts a detached thread running the body; false when the system has none to give. Tests
  // stand in one that fails.
  using ThreadStarter = std::function<bool(std::function<void()> body)>;
  static bool start_detached(std::function<void()> body);

  static std::shared_ptr<BlockingPool> make(std::chrono::milliseconds idle_retire = std::chrono::seconds(10),
                                            ThreadStarter starter = start_detached);

  // Starts job on an idle thread or on a new one; never waits. The job must not throw. False
  // when no thread could be started for it: the job is then dropped unrun, so a call answered
  // as failed never runs later behind its caller's back.
  [[nodiscard]] bool submit(std::function<void()> job);
  // Idle threads leave at once and busy ones after their job; nobody waits for them. Jobs
  // already handed in still run.
  void close();

  // Threads alive now, busy or idle.
  size_t threads() const;

  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

 private:
  BlockingPool(std::chrono::milliseconds idle_retire, ThreadStarter starter)
      : idle_retire_(idle_retire), starter_(std::move(starter)) {}
  void work();

  const std::chrono::milliseconds idle_retire_;
  const ThreadStarter starter_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  struct Queued {
    uint64_t id;
    std::function<void()> job;
  };
  std::deque<Queued> queue_;
  uint64_t next_id_ = 0;
  size_t threads_ = 0;
  size_t idle_ = 0;
  bool closed_ = false;
};

}  // namespace dm::command
