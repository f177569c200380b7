// One end of a Unix SOCK_SEQPACKET socket pair: whole messages (never a part of one, never two
// run together), each optionally carrying one open descriptor (SCM_RIGHTS). The program and its
// disk helper talk over such a pair.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "../io_error.hpp"
#include "file.hpp"

namespace dm::os {

struct Message {
  std::vector<uint8_t> bytes;
  bool truncated = false;      // the message was longer than asked for; the rest is gone
  std::optional<File> file;    // the first descriptor that came with it; any others are closed
};

class MessageSocket {
 public:
  MessageSocket() = default;
  explicit MessageSocket(File fd) : fd_(std::move(fd)) {}

  // Both ends, close-on-exec.
  static IoResult<std::pair<MessageSocket, MessageSocket>> pair();

  bool is_open() const { return fd_.is_open(); }
  int fd() const { return fd_.fd(); }
  // Whether fd is a SOCK_SEQPACKET socket (the helper checks what it was given).
  static bool is_seqpacket(int fd);

  // One message; EINTR retried; never SIGPIPE (a closed peer is EPIPE).
  IoStatus send(std::span<const uint8_t> bytes, const File* attach = nullptr) const;
  // One message of at most max bytes; nothing (an empty optional) when the peer has closed.
  IoResult<std::optional<Message>> receive(size_t max) const;
  // Ends both directions, so that a thread waiting in receive on this end returns.
  void shut_down() const;

 private:
  File fd_;
};

}  // namespace dm::os
