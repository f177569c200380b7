// The messages between the program and its disk helper, the small process that holds the
// rights to read whole disks. Each message is one datagram of a Unix SOCK_SEQPACKET socket
// pair; numbers are little-endian. The helper trusts nothing the program sends: a request is
// parsed by a pure function that refuses anything but the exact layout below.
//
//   request:  u8 kind (1 open, 2 health) | u8 flags (bit 0: O_DIRECT; open only) | u32 id |
//             u16 path length | the path's bytes, nothing after them
//   answer:   u8 kind (0 hello, 1 opened, 2 health, 3 error) | u32 id (0 in the hello) | body
//     hello:  u16 protocol version | u8 flags (bit 0: it can open disks)
//     opened: nothing; the descriptor travels with the message (SCM_RIGHTS)
//     health: u8 0 | u8 reason, or u8 1 | the report (see encode_smart_result)
//     error:  u8 IoKind | i32 errno (0 for the helper's own errors) | u16 length | message
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "../bytes.hpp"
#include "../health/smart_report.hpp"
#include "../io_error.hpp"

namespace dm::helper {

inline constexpr uint16_t kProtocolVersion = 1;
// A request longer than this is refused unread: a disk path is short.
inline constexpr size_t kMaxRequestBytes = 4096;
// The largest answer: a health report of 255 attributes with long names fits many times over.
inline constexpr size_t kMaxAnswerBytes = 64 * 1024;
// Longer message texts are cut.
inline constexpr size_t kMaxMessageBytes = 1024;

enum class RequestKind : uint8_t { Open = 1, Health = 2 };

struct Request {
  RequestKind kind = RequestKind::Open;
  bool direct = false;  // open with O_DIRECT, as an unbuffered copy reads
  uint32_t id = 0;
  std::string path;
  bool operator==(const Request&) const = default;
};

// Why a request was not understood; the helper answers it with an error and goes on.
struct RequestFault {
  uint32_t id = 0;  // the request's id when its header was whole, else 0
  std::string message;
};

std::vector<uint8_t> encode_request(const Request& r);
std::expected<Request, RequestFault> parse_request(Bytes message);

enum class AnswerKind : uint8_t { Hello = 0, Opened = 1, Health = 2, Error = 3 };

struct Hello {
  uint16_t version = kProtocolVersion;
  bool can_open_disks = false;
};
struct Opened {};
struct AnswerError {
  IoError error;
};

using AnswerBody = std::variant<Hello, Opened, SmartResult, AnswerError>;

struct Answer {
  uint32_t id = 0;
  AnswerBody body;
};

std::vector<uint8_t> encode_answer(const Answer& a);
// Nothing on any fault: the program then treats the helper as gone.
std::expected<Answer, std::string> parse_answer(Bytes message);

// The answer to a request that failed with this error.
Answer error_answer(uint32_t id, IoError error);

}  // namespace dm::helper
