// The names of the ATA S.M.A.R.T. attribute ids, as disk tools have long shown them.
#pragma once

#include <cstdint>
#include <string_view>

namespace dm {

// "Unknown_Attribute" for an id without a common name.
std::string_view smart_attribute_name(uint8_t id);

}  // namespace dm
