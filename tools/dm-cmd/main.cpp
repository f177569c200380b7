// dm-cmd: a test tool, not the product. Drives the command dispatcher from JSON lines on
// standard input, one call a line:
//
//   {"cmd": NAME, "args": {...}, "id": ANY, "async": true}
//
// "args", "id" and "async" may be left out. Without "async" the next line is read once this
// call is answered; with it the next line is read at once, so that a later "stop" reaches a
// running job. Every event and every answer is one line on standard output, in the order they
// happen:
//
//   {"event":NAME,"payload":P}
//   {"id":ID,"cmd":NAME,"reply":V}
//   {"id":ID,"cmd":NAME,"error":{"code":...,"detail":...}}
//   {"id":ID,"cmd":NAME,"refused":TEXT}
//   {"bad_line":N,"detail":TEXT}          (a line that is not a call; N counts from 1)
//
// P, V and the error object are the wire texts exactly as the page would receive them. At the
// end of the input dm-cmd waits for every call still running, then exits 0.
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <variant>

#include "app/command/dispatcher.hpp"
#include "app/command/wire.hpp"

namespace {

using dm::command::Json;
using dm::command::wire_text;

class StdoutOutlet final : public dm::command::Outlet {
 public:
  void event(std::string_view name, std::string payload_json) override {
    print("{\"event\":" + wire_text(Json(std::string(name))) + ",\"payload\":" + payload_json + "}");
  }

  // One whole line at a time, flushed, so that a reader sees each as it happens.
  void print(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

// The calls not yet answered, by number.
class InFlight {
 public:
  void add(uint64_t call) {
    std::lock_guard lock(mutex_);
    open_.insert(call);
  }
  // Notifies under the lock: once the last call is done, main may return and take this object
  // with it the moment the lock is free.
  void done(uint64_t call) {
    std::lock_guard lock(mutex_);
    open_.erase(call);
    changed_.notify_all();
  }
  void wait(uint64_t call) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !open_.contains(call); });
  }
  void wait_all() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<uint64_t> open_;
};

std::string answer_line(const Json& id, const std::string& cmd, const dm::command::Answer& a) {
  std::string head = "{\"id\":" + wire_text(id) + ",\"cmd\":" + wire_text(Json(cmd));
  if (auto* r = std::get_if<dm::command::Reply>(&a)) return head + ",\"reply\":" + r->json + "}";
  if (auto* e = std::get_if<dm::command::Rejection>(&a)) return head + ",\"error\":" + e->json + "}";
  return head + ",\"refused\":" + wire_text(Json(std::get<dm::command::Refusal>(a).text)) + "}";
}

}  // namespace

int main() {
  StdoutOutlet outlet;
  InFlight in_flight;
  {
    dm::command::Dispatcher dispatcher(outlet);
    std::string line;
    uint64_t number = 0;
    while (std::getline(std::cin, line)) {
      ++number;
      Json call;
      std::string bad;
      try {
        call = Json::parse(line);
        if (!call.is_object()) bad = "not a JSON object";
        else if (!call.contains("cmd") || !call["cmd"].is_string()) bad = "no \"cmd\" text";
      } catch (const Json::exception& e) {
        bad = e.what();
      }
      if (!bad.empty()) {
        outlet.print("{\"bad_line\":" + std::to_string(number) + ",\"detail\":" + wire_text(Json(bad)) + "}");
        continue;
      }
      std::string cmd = call["cmd"].get<std::string>();
      Json id = call.contains("id") ? call["id"] : Json(nullptr);
      Json args = call.contains("args") ? call["args"] : Json::object();
      bool async = call.contains("async") && call["async"] == true;
      in_flight.add(number);
      dispatcher.dispatch(cmd, args, [&outlet, &in_flight, id, cmd, number](dm::command::Answer a) {
        outlet.print(answer_line(id, cmd, a));
        in_flight.done(number);
      });
      if (!async) in_flight.wait(number);
    }
    in_flight.wait_all();
  }
  return 0;
}
