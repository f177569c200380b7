// The per-job stop flag: set once by `stop`, polled by the job; never reset.
#pragma once

#include <atomic>
#include <memory>

namespace dm {

class CancelFlag {
 public:
  CancelFlag() : state_(std::make_shared<std::atomic<bool>>(false)) {}
  void cancel() const { state_->store(true, std::memory_order_relaxed); }
  bool is_cancelled() const { return state_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> state_;  // copies share one flag
};

}  // namespace dm
