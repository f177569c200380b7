// The disk helper's side: each request answered on its own, with nothing kept between them.
// Requests run on threads of their own, so that a disk whose open or health query hangs in its
// driver's error recovery never holds up the answers about other disks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "../os/disk_host.hpp"
#include "../os/file.hpp"
#include "../os/message_socket.hpp"
#include "../os/pass_through.hpp"
#include "helper_protocol.hpp"

namespace dm::helper {

// Requests answered at once; more wait in the socket until one of them is answered.
inline constexpr int kMaxRequestsAtOnce = 16;

struct ServerEnv {
  std::function<const os::DiskHost&()> host;
  os::PassThroughOpener open_pass_through = os::open_pass_through;
  std::function<IoResult<os::File>(const std::string& path, os::DevNum number, bool direct)> open_node;
  bool can_open_disks = false;
};

struct Reply {
  Answer answer;
  std::optional<os::File> file;  // sent with the answer, then closed here
};

// The answer to one received message (truncated: it was longer than the largest request).
Reply answer_message(Bytes message, bool truncated, const ServerEnv& env);

// Sends the hello, then answers every message until the program closes its end. The exit code
// of the helper: 0 when the program closed the socket, 1 when the socket failed.
int serve(const os::MessageSocket& socket, const ServerEnv& env);

}  // namespace dm::helper
