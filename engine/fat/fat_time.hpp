// FAT and exFAT timestamps (local date and time fields) as FILETIME values.
#pragma once

#include <cstdint>

namespace dm::fat {

// 0 when a field is out of range. The fields are taken as UTC; a day past the month's end
// rolls into the next month, as Windows shows such dates.
uint64_t fat_time_to_filetime(uint16_t date, uint16_t time, uint8_t increment_10ms);

}  // namespace dm::fat
