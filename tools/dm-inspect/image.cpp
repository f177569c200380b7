// dm-inspect image: runs the imaging job as start_copy does, printing each "copy" snapshot and
// the final result; dm-inspect existing-copy: what the page is told of an image already there.
#include <csignal>
#include <cstdio>

#include "app/command_error_json.hpp"
#include "commands.hpp"
#include "copy_json.hpp"
#include "engine/imaging/imaging_job.hpp"

namespace dm::inspect {

namespace {

using namespace dm::imaging;

// The job's flag, reached from the SIGINT handler: setting it is one lock-free atomic store.
const CancelFlag* g_cancel = nullptr;

extern "C" void on_interrupt(int) {
  if (g_cancel != nullptr) g_cancel->cancel();
}

// dm-inspect image SOURCE IMAGE [--fragile]
// Prints {"copy": snapshot} lines while the job runs, then {"outcome","image","last"} or
// {"error": {"code","detail"}} (exit status 3).
int cmd_image(const Args& args) {
  bool fragile = args.size() == 3 && args[2] == "--fragile";
  if (args.size() != 2 && !fragile) {
    std::fprintf(stderr, "usage: dm-inspect image SOURCE IMAGE [--fragile]\n");
    return 2;
  }
  CancelFlag cancel;
  g_cancel = &cancel;
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);

  os::DiskHost host;
  auto emit = [](const CopySnapshot& s) {
    Json j;
    j["copy"] = snapshot_json(s);
    print_line(j);
    std::fflush(stdout);
  };
  auto result = run_imaging(args[0], args[1], fragile, cancel, system_imaging_env(host, emit));
  signal(SIGINT, SIG_DFL);
  g_cancel = nullptr;
  if (!result) {
    print_line(Json{{"error", error_to_value(result.error())}});
    return 3;
  }
  Json j;
  j["outcome"] = outcome_word(result->outcome);
  j["image"] = result->image;
  j["last"] = snapshot_json(result->last);
  print_line(j);
  return 0;
}

// dm-inspect existing-copy IMAGE: {"finished","size","complete"} or null.
int cmd_existing_copy(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: dm-inspect existing-copy IMAGE\n");
    return 2;
  }
  auto copy = existing_copy(args[0]);
  Json j = nullptr;
  if (copy) {
    j = Json::object();
    j["finished"] = copy->finished;
    j["size"] = copy->size;
    j["complete"] = copy->complete;
  }
  print_line(j);
  return 0;
}

}  // namespace

const Command image_command("image", cmd_image);
const Command existing_copy_command("existing-copy", cmd_existing_copy);

}  // namespace dm::inspect
