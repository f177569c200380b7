// The file manager asked over a real session bus: a private dbus-daemon and a stand-in file
// manager that notes the URIs it is asked to show.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/os/file_manager.hpp"

namespace dm::os {
namespace {

using namespace std::chrono_literals;

// dbus-daemon --session for this test alone; its address, or nothing where it cannot run.
class PrivateBus {
 public:
  // Forks a dbus-daemon whose standard output is the pipe's write end and takes the first line it
  // prints as the bus address. When the pipe or the exec fails, nothing is printed, so the address
  // stays empty.
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that stops half way
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // Reading one byte at a time stops at the first newline. The read also ends at end of file
    // once the daemon exits, so a daemon that dies early leaves a short or empty line.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (!line.empty()) address_ = line;
  }
  // Only a forked child is signalled. waitpid then reaps it, so no zombie is left behind.
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::optional<std::string>& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> address_;
};

// Introspection data for ShowItems: an array of URI strings plus a startup string, which matches
// the "(as&s)" format that on_call parses.
constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
</interface></node>)";

// Serves org.freedesktop.FileManager1 on its own thread and main loop.
class StandInFileManager {
 public:
  // Blocks until serve() has registered the object, requested the name and made its loop. Calls
  // made after construction can then find the name, and loop_ is already set for the destructor.
  explicit StandInFileManager(const std::string& address) {
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mutex_);
    ready_cv_.wait(lock, [&] { return ready_; });
  }
  ~StandInFileManager() {
    if (loop_ != nullptr) g_main_loop_quit(loop_);
    thread_.join();
  }
  // Returns a copy under the lock, because on_call appends to shown_ on the server thread.
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  // ShowItems appends every URI; its startup string is ignored. Every method, known or not, gets
  // an empty reply, so the caller never waits out its timeout. "&s" borrows each string from
  // params, and emplace_back copies it before params goes away.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
    auto* self = static_cast<StandInFileManager*>(self_ptr);
    if (std::string(method) == "ShowItems") {
      GVariantIter* it = nullptr;
      const gchar* startup = nullptr;
      g_variant_get(params, "(as&s)", &it, &startup);
      const gchar* uri = nullptr;
      std::lock_guard lock(self->mutex_);
      while (g_variant_iter_next(it, "&s", &uri)) self->shown_.emplace_back(uri);
      g_variant_iter_free(it);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // A fresh context pushed as thread-default makes the connection dispatch its calls to this
  // thread's loop, not to the global default context. The object is registered before the name is
  // requested, so a call that arrives as soon as the name is owned finds a handler.
  void serve(const std::string& address) {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    // RequestName with flags 0 and a 5000 ms timeout. Its reply is dropped; a failure only shows
    // up later as calls that go unanswered.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r != nullptr) g_variant_unref(r);
    loop_ = g_main_loop_new(ctx, FALSE);
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    ready_cv_.notify_all();
    // Runs until the destructor quits the loop, then frees everything in the reverse order of
    // creation.
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    g_dbus_node_info_unref(info);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  GMainLoop* loop_ = nullptr;
  std::vector<std::string> shown_;
};

// show_in_file_manager finds the bus through DBUS_SESSION_BUS_ADDRESS. The test points it at the
// private daemon and restores any earlier value at the end.
TEST(FileManager, ShowItemsReachesTheSessionBusFileManager) {
  PrivateBus bus;
  if (!bus.address()) GTEST_SKIP() << "dbus-daemon cannot run here";
  std::optional<std::string> old;
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old = a;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address()->c_str(), 1);

  // Nobody serves the name yet: an error, soon.
  auto t0 = std::chrono::steady_clock::now();
  // Nobody owns the name yet, so the bus answers with an error well inside the 3 s timeout; the
  // timing check shows the call is not waiting that timeout out.
  EXPECT_FALSE(show_in_file_manager("/tmp/a.jpg", 3000ms));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  {
    StandInFileManager fm(*bus.address());
    // The expected URI percent-encodes the space as %20, # as %23, the quote as %22 and ü as its
    // UTF-8 bytes %C3%BC.
    EXPECT_TRUE(show_in_file_manager("/home/u/My Photos/a#1 \"ü\".jpg", 3000ms));
    // Nothing is sent for a relative path, so shown() holds exactly one URI.
    EXPECT_FALSE(show_in_file_manager("relative/b.jpg", 3000ms));  // no URI without a root
    EXPECT_EQ(fm.shown(), std::vector<std::string>{"file:///home/u/My%20Photos/a%231%20%22%C3%BC%22.jpg"});
  }
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (old) ::setenv("DBUS_SESSION_BUS_ADDRESS", old->c_str(), 1);
}

}  // namespace
}  // namespace dm::os
