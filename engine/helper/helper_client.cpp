/*
 * Runs the program's end of the disk helper. A detached thread launches the helper, waits for its
 * hello, then stays to read answers. Callers on any thread send requests and block on a promise
 * filed under the request's id. All of it shares one State, guarded by its mutex, whose phase goes
 * NotStarted, Starting, then Up or Down, with `changed` waking those who wait for the start to
 * end. Once Down, the first problem stays and every waiting promise is failed. The destructor
 * marks closing and shuts the socket, and a start still running shuts it as soon as it has one.
 */
#include "helper_client.hpp"

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "../os/helper_process.hpp"
#include "../os/message_socket.hpp"
#include "helper_protocol.hpp"

namespace dm::helper {

// One answer as handed to its asker: the parsed body and the descriptor that came with the
// message, if any.
struct Received {
  AnswerBody body;
  std::optional<os::File> file;
};

struct DiskHelperClient::State {
  enum class Phase { NotStarted, Starting, Up, Down };
  LaunchFn launch;
  mutable std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::NotStarted;
  // Set from the hello. ready() is true only with it, though requests are still sent whenever the
  // phase is Up.
  bool can_open = false;
  // The first reason the helper cannot be used; go_down keeps an earlier one rather than
  // overwriting it.
  std::string problem;
  bool launcher_missing = false;
  std::shared_ptr<os::MessageSocket> socket;
  // Never 0: ask skips 0 when the counter wraps.
  uint32_t next_id = 1;
  // Each sent request's promise by id, until the reader fulfils it, go_down fails it or a failed
  // send removes it.
  std::map<uint32_t, std::promise<std::expected<Received, IoError>>> waiting;
  // Set by the destructor, so a start that only gets its socket afterwards shuts it at once.
  bool closing = false;
};

namespace {

using State = DiskHelperClient::State;

// Every failure to reach the helper surfaces as PermissionDenied, with the reason in the text.
IoError unavailable(const std::string& problem) {
  return IoError::make(IoKind::PermissionDenied, "reading disks needs administrator rights: " + problem);
}

std::string exit_problem(int code) {
  // pkexec's own codes: the prompt was dismissed (126), or the rights were refused or no one
  // could be asked (127).
  if (code == 126) return "the password prompt was dismissed";
  if (code == 127) return "administrator rights were not given";
  return "the disk helper ended (exit code " + std::to_string(code) + ")";
}

// Moves to Down for good and fails every waiting request with the kept problem. The promises are
// swapped out under the lock and set after it is released, so no promise is fulfilled while the
// mutex is held.
void go_down(State& s, std::string problem) {
  std::map<uint32_t, std::promise<std::expected<Received, IoError>>> failed;
  {
    std::lock_guard lock(s.mutex);
    s.phase = State::Phase::Down;
    if (s.problem.empty()) s.problem = std::move(problem);
    problem = s.problem;
    failed.swap(s.waiting);
  }
  s.changed.notify_all();
  for (auto& [id, promise] : failed) promise.set_value(std::unexpected(unavailable(problem)));
}

// Runs on the start thread for the helper's whole life and hands each whole, parseable answer to
// the promise under its id. A receive error, the end of the socket, an over-long or an unparseable
// message ends the loop; then the helper counts as gone, the socket is shut and the child reaped.
void read_answers(const std::shared_ptr<State>& s, const std::shared_ptr<os::MessageSocket>& socket, pid_t pid) {
  for (;;) {
    auto m = socket->receive(kMaxAnswerBytes);
    if (!m || !*m || (*m)->truncated) break;
    auto answer = parse_answer((*m)->bytes);
    if (!answer) break;
    std::optional<std::promise<std::expected<Received, IoError>>> promise;
    {
      std::lock_guard lock(s->mutex);
      auto it = s->waiting.find(answer->id);
      if (it == s->waiting.end()) continue;  // an answer nobody waits for any more
      promise.emplace(std::move(it->second));
      s->waiting.erase(it);
    }
    // Set outside the lock, as in go_down.
    promise->set_value(Received{std::move(answer->body), std::move((*m)->file)});
  }
  go_down(*s, "the disk helper has ended");
  socket->shut_down();
  os::wait_for_exit(pid);
}

// Runs on its own detached thread. A launch function that gives nothing means there is no helper
// to start. A launcher that is not found is remembered, so launcher_missing can report it.
void start_now(const std::shared_ptr<State>& s) {
  auto launch = s->launch ? s->launch() : std::nullopt;
  if (!launch) return go_down(*s, "the disk helper is not installed beside the program");
  auto process = os::start_helper_process(launch->helper, launch->launcher);
  if (!process) {
    const std::string what = launch->launcher.empty() ? launch->helper : launch->launcher;
    if (!launch->launcher.empty() && process.error().kind == IoKind::NotFound) {
      std::lock_guard lock(s->mutex);
      s->launcher_missing = true;
    }
    return go_down(*s, "could not start " + what + ": " + process.error().text());
  }
  auto socket = std::make_shared<os::MessageSocket>(std::move(process->socket));
  {
    std::lock_guard lock(s->mutex);
    s->socket = socket;
    // The destructor may already have run before the socket existed here.
    if (s->closing) socket->shut_down();
  }
  // The hello comes once the launcher has the rights; until then a password prompt may be open.
  auto hello_message = socket->receive(kMaxAnswerBytes);
  std::optional<Answer> hello;
  if (hello_message && *hello_message && !(*hello_message)->truncated) {
    if (auto a = parse_answer((*hello_message)->bytes)) hello = std::move(*a);
  }
  const Hello* h = hello ? std::get_if<Hello>(&hello->body) : nullptr;
  // Without a hello the child's exit code explains why, e.g. 126 gives "the password prompt was
  // dismissed". A hello of another version is refused even if it could open disks.
  if (h == nullptr || h->version != kProtocolVersion) {
    socket->shut_down();
    int code = os::wait_for_exit(process->pid);
    return go_down(*s, h != nullptr ? "the disk helper speaks another version" : exit_problem(code));
  }
  {
    std::lock_guard lock(s->mutex);
    s->phase = State::Phase::Up;
    s->can_open = h->can_open_disks;
    // The phase is still Up, so health requests are still sent even though ready() reports false.
    if (!h->can_open_disks) s->problem = "the disk helper runs without the rights to open disks";
  }
  s->changed.notify_all();
  read_answers(s, socket, process->pid);
}

// The caller holds the mutex, and only a call made in NotStarted does anything. If no thread can
// be created, the state goes Down here, and wait_started's predicate sees that without any notify.
void start_locked(const std::shared_ptr<State>& s) {
  if (s->phase != State::Phase::NotStarted) return;
  s->phase = State::Phase::Starting;
  try {
    std::thread([s] { start_now(s); }).detach();
  } catch (...) {
    s->phase = State::Phase::Down;
    s->problem = "no thread to start the disk helper";
  }
}

// Starts when nobody has, and waits for the start to end.
void wait_started(const std::shared_ptr<State>& s, std::unique_lock<std::mutex>& lock) {
  start_locked(s);
  s->changed.wait(lock, [&] { return s->phase == State::Phase::Up || s->phase == State::Phase::Down; });
}

// Blocks through a start still under way, takes a fresh id, files its promise, then sends and
// waits. Ids run 1, 2, … 0xFFFFFFFF, then 1 again.
std::expected<Received, IoError> ask(const std::shared_ptr<State>& s, Request request) {
  std::future<std::expected<Received, IoError>> answer;
  std::shared_ptr<os::MessageSocket> socket;
  {
    std::unique_lock lock(s->mutex);
    wait_started(s, lock);
    if (s->phase != State::Phase::Up) return std::unexpected(unavailable(s->problem));
    request.id = s->next_id++;
    if (s->next_id == 0) s->next_id = 1;  // 0 is the id of answers to requests not understood
    answer = s->waiting[request.id].get_future();
    socket = s->socket;
  }
  // Not under the state's lock: a send that waits for room in the socket must never keep the
  // reader from handing out the answers that make that room. Each message goes whole, so
  // requests of several threads never mix.
  if (auto sent = socket->send(encode_request(request)); !sent) {
    // No answer can come to a request that was never sent, so its promise is dropped here.
    std::lock_guard lock(s->mutex);
    s->waiting.erase(request.id);
    return std::unexpected(unavailable("the disk helper has ended"));
  }
  // There is no timeout: this returns only when the reader answers or go_down fails the promise.
  return answer.get();
}

}  // namespace

std::optional<HelperLaunch> default_helper_launch() {
  auto folder = os::own_program_folder();
  if (!folder) return std::nullopt;
  HelperLaunch l;
  // A program in "/" gives "/<name>" rather than "//<name>".
  l.helper = (*folder == "/" ? std::string() : *folder) + "/" + kHelperProgramName;
  l.launcher = os::process_is_root() ? "" : "pkexec";
  return l;
}

DiskHelperClient::DiskHelperClient(LaunchFn launch) : state_(std::make_shared<State>()) {
  state_->launch = std::move(launch);
}

// Does not wait for the threads: they hold State through their own shared_ptr, so it outlives the
// client.
DiskHelperClient::~DiskHelperClient() {
  std::lock_guard lock(state_->mutex);
  state_->closing = true;
  if (state_->socket) state_->socket->shut_down();
}

void DiskHelperClient::start() {
  std::lock_guard lock(state_->mutex);
  start_locked(state_);
}

// May block for as long as the password prompt stays open.
bool DiskHelperClient::ready() {
  std::unique_lock lock(state_->mutex);
  wait_started(state_, lock);
  return state_->phase == State::Phase::Up && state_->can_open;
}

std::string DiskHelperClient::problem() const {
  std::lock_guard lock(state_->mutex);
  return state_->problem;
}

bool DiskHelperClient::launcher_missing() const {
  std::lock_guard lock(state_->mutex);
  return state_->launcher_missing;
}

IoResult<os::File> DiskHelperClient::open(const std::string& path, bool direct) {
  auto r = ask(state_, Request{RequestKind::Open, direct, 0, path});
  if (!r) return std::unexpected(r.error());
  if (auto* e = std::get_if<AnswerError>(&r->body)) return std::unexpected(e->error);
  // An answer of another kind, or Opened without a descriptor, is an Other error rather than
  // success.
  if (!std::holds_alternative<Opened>(r->body) || !r->file)
    return io_fail(IoKind::Other, "the disk helper answered without the disk");
  return std::move(*r->file);
}

std::expected<SmartResult, IoError> DiskHelperClient::health(const std::string& path) {
  auto r = ask(state_, Request{RequestKind::Health, false, 0, path});
  if (!r) return std::unexpected(r.error());
  if (auto* e = std::get_if<AnswerError>(&r->body)) return std::unexpected(e->error);
  if (auto* smart = std::get_if<SmartResult>(&r->body)) return std::move(*smart);
  return std::unexpected(IoError::make(IoKind::Other, "the disk helper answered without health records"));
}

DiskHelperClient& process_disk_helper() {
  static auto* client = new DiskHelperClient();
  return *client;
}

}  // namespace dm::helper
