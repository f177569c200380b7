// The one writer of every text the page receives: replies, error objects and event payloads.
// Whatever builds a value, this decides how it looks on the wire.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dm::command {

using Json = nlohmann::ordered_json;

// Compact JSON in UTF-8: object keys in the order they were added; integers with all their
// digits; a finite double in the shortest form that reads back as the same double, a
// non-finite one as null; in strings only the quotation mark, the backslash and the control
// characters below U+0020 escaped (\b \t \n \f \r, else \u00xx); every byte sequence that is
// not valid UTF-8 replaced by U+FFFD, one for each byte, so a damaged name never breaks the page.
std::string wire_text(const Json& value);

// A string value as it appears on the wire, quotes included.
void append_wire_string(std::string& out, std::string_view s);

}  // namespace dm::command
