/*
 * Converts FAT date and time fields into FILETIME ticks of 100 ns from the FILETIME epoch,
 * counting days in a scheme whose years begin in March so that the leap day falls last.
 */
#include "fat_time.hpp"

#include <algorithm>

namespace dm::fat {

namespace {

// Days from 1601-01-01 to the first of the given month (proleptic Gregorian).
int64_t days_to_month(int64_t year, int64_t month) {
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = y / 400;
  int64_t yoe = y - era * 400;
  // March maps to 0 and February to 11.
  int64_t mp = (month + 9) % 12;
  // Days from the first of March to the month's first; May gives (153 * 2 + 2) / 5 = 61.
  int64_t doy = (153 * mp + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days_since_0000_03_01 = era * 146097 + doe;
  // 1601-01-01 counted the same way.
  constexpr int64_t kEpoch = 1600 / 400 * 146097 + 0 + 306;
  return days_since_0000_03_01 - kEpoch;
}

}  // namespace

uint64_t fat_time_to_filetime(uint16_t date, uint16_t time, uint8_t increment_10ms) {
  int64_t day = date & 0x1F;
  int64_t month = (date >> 5) & 0x0F;
  int64_t year = 1980 + (date >> 9);
  int64_t seconds2 = time & 0x1F;
  int64_t minutes = (time >> 5) & 0x3F;
  int64_t hours = time >> 11;
  // Any day from 1 to 31 passes for every month.
  if (day < 1 || month < 1 || month > 12 || hours > 23 || minutes > 59 || seconds2 > 29) return 0;
  int64_t days = days_to_month(year, month) + day - 1;
  int64_t secs = days * 86400 + hours * 3600 + minutes * 60 + seconds2 * 2;
  // The 10 ms increment is capped at 199, under two seconds; each unit is 100,000 ticks.
  return static_cast<uint64_t>(secs) * 10'000'000 + uint64_t{std::min<uint8_t>(increment_10ms, 199)} * 100'000;
}

}  // namespace dm::fat
