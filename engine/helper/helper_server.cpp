#include "helper_server.hpp"

#include <semaphore>
#include <thread>

#include "../health/smart_query.hpp"
#include "whole_disk.hpp"

namespace dm::helper {
namespace {

Reply handle(const Request& request, const ServerEnv& env) {
  auto disk = find_whole_disk(env.host(), request.path);
  if (!disk) return Reply{error_answer(request.id, disk.error()), std::nullopt};
  if (request.kind == RequestKind::Health)
    return Reply{Answer{request.id, smart_for_disk(disk->path, disk->bus, env.open_pass_through)}, std::nullopt};
  auto file = env.open_node(disk->path, disk->number, request.direct);
  if (!file) return Reply{error_answer(request.id, file.error()), std::nullopt};
  return Reply{Answer{request.id, Opened{}}, std::move(*file)};
}

void send_reply(const os::MessageSocket& socket, const Reply& reply) {
  auto bytes = encode_answer(reply.answer);
  // A program that went away cannot be told; the next receive sees its end.
  (void)socket.send(bytes, reply.file ? &*reply.file : nullptr);
}

}  // namespace

Reply answer_message(Bytes message, bool truncated, const ServerEnv& env) {
  if (truncated) {
    // Its header still names the request, so the program can match the refusal to it.
    auto head = parse_request(message);
    uint32_t id = head ? head->id : head.error().id;
    return Reply{error_answer(id, IoError::make(IoKind::InvalidInput, "the request is too long")), {}};
  }
  auto request = parse_request(message);
  if (!request)
    return Reply{error_answer(request.error().id, IoError::make(IoKind::InvalidInput, request.error().message)), {}};
  return handle(*request, env);
}

int serve(const os::MessageSocket& socket, const ServerEnv& env) {
  if (!socket.send(encode_answer(Answer{0, Hello{kProtocolVersion, env.can_open_disks}}))) return 1;
  // Shared with threads that may outlive this call while the process ends.
  static std::counting_semaphore<kMaxRequestsAtOnce> free_slots(kMaxRequestsAtOnce);
  for (;;) {
    auto received = socket.receive(kMaxRequestBytes);
    if (!received) return 1;
    if (!*received) return 0;
    os::Message& m = **received;
    // A descriptor the program sent has no use here and is closed unread.
    m.file.reset();
    auto parsed = m.truncated ? std::expected<Request, RequestFault>(std::unexpected(RequestFault{}))
                              : parse_request(m.bytes);
    if (!parsed) {
      send_reply(socket, answer_message(m.bytes, m.truncated, env));
      continue;
    }
    // With every slot taken by disks that hang, further requests wait in the socket.
    free_slots.acquire();
    try {
      std::thread([&socket, &env, request = std::move(*parsed)] {
        send_reply(socket, handle(request, env));
        free_slots.release();
      }).detach();
    } catch (...) {
      free_slots.release();
      send_reply(socket, Reply{error_answer(parsed->id, IoError::make(IoKind::Other, "no thread for the request")),
                               std::nullopt});
    }
  }
}

}  // namespace dm::helper
