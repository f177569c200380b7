// Reads a command's arguments from its JSON object, one key at a time in the command's own
// order. The first key that is absent, null or of the wrong type decides the call's refusal;
// the reads after it give empty values and change nothing, so a handler reads all its keys and
// then asks once whether it may go on.
//
//   ArgReader a("start_copy", args);
//   std::string source = a.text("source");
//   bool fragile = a.boolean("fragile");
//   if (!a.ok()) return answer(a.refusal());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatcher.hpp"

namespace dm::command {

class ArgReader {
 public:
  // args need not be an object: then every key is absent.
  ArgReader(std::string_view command, const Json& args) : command_(command), args_(args) {}

  std::string text(std::string_view key);
  // A string, or nothing for null and for an absent key.
  std::optional<std::string> optional_text(std::string_view key);
  // A text that names a file or folder: refused when it holds a NUL character, since the
  // system calls would see only the part before it while every check saw the whole.
  std::string path(std::string_view key);
  std::optional<std::string> optional_path(std::string_view key);
  bool boolean(std::string_view key);
  uint32_t u32(std::string_view key);
  uint64_t unsigned_integer(std::string_view key);
  // An unsigned integer, or nothing for null and for an absent key.
  std::optional<uint64_t> optional_unsigned_integer(std::string_view key);
  std::vector<uint32_t> u32_list(std::string_view key);

  bool ok() const { return !refusal_; }
  // The first refusal: "invalid args `key` for command `name`: reason".
  Refusal refusal() const { return Refusal{refusal_.value_or(std::string())}; }

 private:
  // The value under key, or null after a refusal and when it is absent (refusing then if
  // `required`).
  const Json* find(std::string_view key, bool required);
  void refuse(std::string_view key, const std::string& reason);
  void refuse_nul(std::string_view key, const std::string& value);

  std::string_view command_;
  const Json& args_;
  std::optional<std::string> refusal_;
};

// The JSON reader's description of a value that is not what a key needs, in the form
// "invalid type: integer `1`, expected a boolean" or "invalid value: integer `-1`, expected u32".
std::string type_mismatch(const Json& got, std::string_view expected);
std::string value_mismatch(const Json& got, std::string_view expected);

}  // namespace dm::command
