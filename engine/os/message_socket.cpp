/*
 * Sends and receives single SOCK_SEQPACKET messages over the pair that pair() makes, each with at
 * most one descriptor. receive keeps the first SCM_RIGHTS descriptor in the Message and closes any
 * others. It also tells a hung-up peer (an empty optional) apart from an empty message by polling
 * after a zero-length read.
 */
#include "message_socket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dm::os {

IoResult<std::pair<MessageSocket, MessageSocket>> MessageSocket::pair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return os_fail(errno);
  return std::pair<MessageSocket, MessageSocket>(MessageSocket(File(fds[0])), MessageSocket(File(fds[1])));
}

bool MessageSocket::is_seqpacket(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_SEQPACKET;
}

IoStatus MessageSocket::send(std::span<const uint8_t> bytes, const File* attach) const {
  iovec iov{const_cast<uint8_t*>(bytes.data()), bytes.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  // The control buffer is attached only when there is an open descriptor to send; otherwise
  // msg_control stays null.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  if (attach != nullptr && attach->is_open()) {
    std::memset(control, 0, sizeof control);
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    int fd = attach->fd();
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  for (;;) {
    ssize_t n = ::sendmsg(fd_.fd(), &msg, MSG_NOSIGNAL);
    if (n >= 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<std::optional<Message>> MessageSocket::receive(size_t max) const {
  Message m;
  m.bytes.resize(max);
  iovec iov{m.bytes.data(), m.bytes.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  // Room for a few descriptors: a peer that sends more than one must not leave any open here.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do {
    // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec, so they do not reach a program
    // spawned meanwhile.
    n = ::recvmsg(fd_.fd(), &msg, MSG_CMSG_CLOEXEC);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return os_fail(errno);
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // Each SCM_RIGHTS payload is a run of ints. For example, a cmsg_len of CMSG_LEN(12) carries 3
    // descriptors: the first is kept and the other two are closed.
    size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      if (!m.file)
        m.file.emplace(fd);
      else
        ::close(fd);
    }
  }
  // A zero-length read is the peer's end or an empty message; only the end hangs the socket up.
  if (n == 0 && !m.file && (msg.msg_flags & MSG_TRUNC) == 0) {
    // A zero timeout only inspects the current state. POLLHUP or POLLRDHUP marks the peer's end,
    // and a poll error is treated as the end too.
    pollfd p{fd_.fd(), static_cast<short>(POLLRDHUP), 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 || (ready == 1 && (p.revents & (POLLHUP | POLLRDHUP)) != 0)) return std::optional<Message>();
  }
  // MSG_CTRUNC means the kernel dropped descriptors that did not fit the control buffer; that also
  // counts as truncated.
  m.truncated = (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
  // n never exceeds max here, because MSG_TRUNC is not passed in the flags, so this resize only
  // shrinks.
  m.bytes.resize(static_cast<size_t>(n));
  return std::optional<Message>(std::move(m));
}

void MessageSocket::shut_down() const { ::shutdown(fd_.fd(), SHUT_RDWR); }

}  // namespace dm::os
