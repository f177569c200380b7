/*
 * Checks the imaging map, its progress snapshot and its mapfile text against fixed cases, random
 * runs and models. A map is a run of blocks covering bytes 0 to its size, each with one status;
 * tests change it only through set_range and read it back through render, blocks, totals,
 * next_with_status and map_cells. Mapfile tests write a map with mapfile_text, read it with
 * parse_mapfile and expect the same blocks, position and phase back, with identity comments
 * skipped by the block parser and read by parse_identity_comments. The last tests pin the SHA-256
 * digest and the medium fingerprint built on it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/imaging/mapfile.hpp"
#include "engine/imaging/source_identity.hpp"
#include "engine/sha256.hpp"
#include "engine/imaging/snapshot.hpp"
#include "imaging_support.hpp"
#include "test_support.hpp"

namespace dm::imaging {
namespace {

using S = BlockStatus;
using test::render;

// One set_range call to replay: the bytes from pos for len get status, clipped at the map's size.
struct Op {
  uint64_t pos, len;
  S status;
};

// render writes each block as "pos:size" plus its status letter ('?' non-tried, '+' finished, '-'
// bad, '*' non-trimmed, '/' non-scraped). In "spanning several blocks", before the last op the map
// is 0:100+ 100:100? 200:100- 300:100? 400:100/ 500:500?, and marking 50 to 450 non-trimmed leaves
// 0:50+ 50:400* 450:50/ 500:500?.
TEST(ImagingMap, SetRangeSplitsAndMerges) {
  // A length whose end would pass 2^64-1 must stop at the map's size rather than wrap around to a
  // small end.
  const uint64_t kMax = UINT64_MAX;
  struct Case {
    const char* name;
    uint64_t size;
    std::vector<Op> ops;
    const char* want;
  } cases[] = {
      {"new map", 1000, {}, "0:1000?"},
      {"size 0 has no block", 0, {{0, 10, S::Finished}}, ""},
      {"middle splits in three", 1000, {{100, 50, S::Finished}}, "0:100? 100:50+ 150:850?"},
      {"same status changes nothing", 1000, {{100, 50, S::NonTried}}, "0:1000?"},
      {"front", 1000, {{0, 10, S::Bad}}, "0:10- 10:990?"},
      {"tail clipped at size", 1000, {{990, 100, S::Bad}}, "0:990? 990:10-"},
      {"end saturates", 1000, {{500, kMax, S::Finished}}, "0:500? 500:500+"},
      {"at or past size: nothing", 1000, {{1000, 5, S::Bad}, {2000, 5, S::Bad}}, "0:1000?"},
      {"zero length: nothing", 1000, {{10, 0, S::Bad}}, "0:1000?"},
      {"whole map leaves one block", 1000, {{100, 50, S::Bad}, {0, 1000, S::Finished}}, "0:1000+"},
      {"three ?+? become one", 1000, {{100, 50, S::Finished}, {100, 50, S::NonTried}}, "0:1000?"},
      {"last byte of block merges with next",
       1000,
       {{0, 100, S::Finished}, {100, 100, S::Bad}, {99, 1, S::Bad}},
       "0:99+ 99:101- 200:800?"},
      {"first byte merges with previous",
       1000,
       {{0, 100, S::Finished}, {100, 100, S::Bad}, {100, 1, S::Finished}},
       "0:101+ 101:99- 200:800?"},
      {"spanning several blocks",
       1000,
       {{0, 100, S::Finished}, {200, 100, S::Bad}, {400, 100, S::NonScraped}, {50, 400, S::NonTrimmed}},
       "0:50+ 50:400* 450:50/ 500:500?"},
  };
  // Each case starts from a fresh all-non-tried map and applies its ops in order, so later ops see
  // the blocks that earlier ones split.
  for (const auto& c : cases) {
    ImagingMap m = new_map(c.size);
    for (const auto& op : c.ops) m.set_range(op.pos, op.len, op.status);
    EXPECT_EQ(render(m), c.want) << c.name;
  }
}

// Against a byte-per-byte model: the blocks, the merging rule and the totals kept up to date
// by every change (which the progress tick relies on instead of summing the map).
TEST(ImagingMap, RandomChangesMatchAByteModelAndKeepTotals) {
  // A fixed seed makes any failing round repeat exactly.
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 1 to 300, never 0, so every map has at least one block to check.
    uint64_t size = 1 + rng() % 300;
    ImagingMap m = new_map(size);
    std::vector<S> model(size, S::NonTried);
    for (int k = 0; k < 40; ++k) {
      // Positions may lie up to 19 bytes past the end, to exercise the rule that a change at or
      // past the size does nothing.
      uint64_t pos = rng() % (size + 20);
      // One change in five gets a length within 2 of UINT64_MAX, so pos plus len overflows; e.g.
      // pos 5 with len UINT64_MAX-1 must end at the size, not at 3.
      uint64_t len = rng() % 5 == 0 ? UINT64_MAX - rng() % 3 : rng() % 80;
      // Turns 0 to 4 into a status, covering the five that the switch below counts.
      auto st = static_cast<S>(rng() % 5);
      m.set_range(pos, len, st);
      // The model's end saturates at UINT64_MAX in the same way, computed without overflowing.
      uint64_t end = len > UINT64_MAX - pos ? UINT64_MAX : pos + len;
      for (uint64_t i = pos; i < std::min(end, size); ++i) model[i] = st;
    }
    MapTotals want;
    uint64_t expect_pos = 0;
    S prev = S::NonTried;
    bool first = true;
    // The blocks must start at 0, follow each other with no gap, never be empty, and never have
    // two neighbours with one status, because set_range merges such neighbours.
    for (const MapBlock& b : m.blocks()) {
      ASSERT_EQ(b.pos, expect_pos);
      ASSERT_GT(b.size, 0u);
      if (!first) {
        ASSERT_NE(b.status, prev);
      }
      for (uint64_t i = b.pos; i < b.pos + b.size; ++i) ASSERT_EQ(model[i], b.status);
      expect_pos += b.size;
      prev = b.status;
      first = false;
      // With neighbours always merged, each bad block is a whole bad area, so counting bad blocks
      // gives bad_areas.
      if (b.status == S::Bad) want.bad_areas++;
    }
    // The blocks together cover exactly the map's size.
    ASSERT_EQ(expect_pos, size);
    for (S s : model) {
      switch (s) {
        case S::Finished: want.finished++; break;
        case S::NonTried: want.non_tried++; break;
        case S::NonTrimmed: want.non_trimmed++; break;
        case S::NonScraped: want.non_scraped++; break;
        case S::Bad: want.bad++; break;
      }
    }
    // The totals the map keeps through every change must equal those counted byte by byte from the
    // model.
    ASSERT_EQ(map_status_totals(m), want);
  }
}

// next_with_status returns the half-open span of the first run with that status at or after pos.
// Starting inside a run clips its start (150 gives 150 to 200), and at the size or past the last
// run it returns nothing.
TEST(ImagingMap, NextWithStatus) {
  ImagingMap m = new_map(1000);
  m.set_range(100, 100, S::Bad);
  m.set_range(500, 100, S::Bad);
  EXPECT_EQ(m.next_with_status(0, S::Bad), (StatusSpan{100, 200}));
  EXPECT_EQ(m.next_with_status(150, S::Bad), (StatusSpan{150, 200}));
  EXPECT_EQ(m.next_with_status(200, S::Bad), (StatusSpan{500, 600}));
  EXPECT_EQ(m.next_with_status(600, S::Bad), std::nullopt);
  EXPECT_EQ(m.next_with_status(999, S::NonTried), (StatusSpan{999, 1000}));
  EXPECT_EQ(m.next_with_status(1000, S::NonTried), std::nullopt);
  EXPECT_EQ(m.next_with_status(0, S::Finished), std::nullopt);
  EXPECT_EQ(new_map(0).next_with_status(0, S::NonTried), std::nullopt);
}

// map_cells always gives 640 cells; an empty map shows all of them as non-tried.
TEST(CopySnapshot, CellsShowTheMostUrgentStatus) {
  EXPECT_EQ(map_cells(new_map(0)), std::string(640, '?'));
  // One byte per cell: every letter stands as set.
  ImagingMap exact = new_map(640);
  exact.set_range(0, 1, S::Finished);
  exact.set_range(1, 1, S::Bad);
  exact.set_range(2, 1, S::NonTrimmed);
  exact.set_range(3, 1, S::NonScraped);
  EXPECT_EQ(map_cells(exact).substr(0, 5), "+-*/?");
  // Ten bytes per cell: one bad byte makes the cell bad; finished only when all are.
  ImagingMap m = new_map(6400);
  m.set_range(0, 6400, S::Finished);
  m.set_range(15, 1, S::Bad);
  m.set_range(25, 1, S::NonScraped);
  m.set_range(33, 1, S::NonTried);
  m.set_range(41, 1, S::NonTrimmed);
  m.set_range(45, 1, S::Bad);
  std::string cells = map_cells(m);
  EXPECT_EQ(cells.substr(0, 6), "+-/?-+");
  // Fewer bytes than cells: a block reaches every cell it overlaps.
  ImagingMap small = new_map(3);
  small.set_range(1, 1, S::Bad);
  std::string sc = map_cells(small);
  EXPECT_EQ(sc.size(), 640u);
  EXPECT_EQ(sc[0], '?');
  EXPECT_EQ(sc[213], '-');
  EXPECT_EQ(sc[426], '?');
  // The largest sizes need the wide intermediate.
  ImagingMap huge = new_map(UINT64_MAX);
  huge.set_range(UINT64_MAX - 10, 10, S::Bad);
  huge.set_range(0, UINT64_MAX / 2, S::Finished);
  std::string hc = map_cells(huge);
  EXPECT_EQ(hc[0], '+');
  EXPECT_EQ(hc[318], '+');  // 319 is shared with the non-tried rest
  EXPECT_EQ(hc[320], '?');
  // Ten bad bytes are a tiny part of the last cell, yet they make it bad.
  EXPECT_EQ(hc[639], '-');
}

TEST(CopySnapshot, FieldsFromMapAndArguments) {
  ImagingMap m = new_map(10000);
  m.set_range(0, 4000, S::Finished);
  m.set_range(5000, 10, S::Bad);
  m.set_range(6000, 10, S::Bad);
  m.current_pos = 4000;
  m.current_phase = ImagingPhase::Trimming;
  Instant t0{};
  // From 10000 bytes, 4000 finished and a baseline of 1000 over 2.5 seconds, the rate is 3000 /
  // 2.5 = 1200. Non-tried is 10000 minus 4000 finished and 20 bad, the two bad ranges count as two
  // areas, and elapsed is whole seconds, so 2.5 gives 2.
  auto s = copy_progress_snapshot(m, 10000, t0, t0 + std::chrono::milliseconds(2500), 1000, 3, 2);
  EXPECT_EQ(s.phase, "trimming");
  EXPECT_EQ(s.finished, 4000u);
  EXPECT_EQ(s.bad, 20u);
  EXPECT_EQ(s.bad_areas, 2u);
  EXPECT_EQ(s.non_tried, 10000u - 4020u);
  EXPECT_EQ(s.pos, 4000u);
  EXPECT_DOUBLE_EQ(s.rate, 3000 / 2.5);
  EXPECT_EQ(s.elapsed_secs, 2u);
  EXPECT_EQ(s.errors, 3u);
  EXPECT_EQ(s.last_good_secs, 2u);
  // A clock that went backwards, and a baseline above the total.
  auto b = copy_progress_snapshot(m, 10000, t0 + std::chrono::seconds(5), t0, 9000, 0, 0);
  EXPECT_EQ(b.elapsed_secs, 0u);
  EXPECT_EQ(b.rate, 0.0);
}

// Numbers are hex padded to eight digits. The status line gives position, phase letter and pass,
// and a map of size 0 has a header but no block lines.
TEST(Mapfile, TextOfANewMap) {
  ImagingMap m = new_map(16 << 20);
  EXPECT_EQ(mapfile_text(m),
            "# Mapfile. Created by Dunmarrow 0.1.1\n"
            "# current_pos  current_status  current_pass\n"
            "0x00000000     ?               1\n"
            "#      pos        size  status\n"
            "0x00000000  0x01000000  ?\n");
  EXPECT_EQ(mapfile_text(new_map(0)),
            "# Mapfile. Created by Dunmarrow 0.1.1\n"
            "# current_pos  current_status  current_pass\n"
            "0x00000000     ?               1\n"
            "#      pos        size  status\n");
  // Wider numbers grow past eight digits. The block after the bad byte is 0x123456789A -
  // 0xABCDEF02 = 0x1188888998 long, and the Scraping phase prints as '/'.
  ImagingMap big = new_map(0x123456789AULL);
  big.set_range(0xABCDEF01ULL, 1, S::Bad);
  big.current_pos = 0xABCDEF01ULL;
  big.current_phase = ImagingPhase::Scraping;
  std::string t = mapfile_text(big);
  EXPECT_NE(t.find("0xABCDEF01     /               1\n"), std::string::npos);
  EXPECT_NE(t.find("0xABCDEF01  0x00000001  -\n0xABCDEF02  0x1188888998  ?\n"), std::string::npos);
  // ".map" is added to the whole name; an existing extension is kept, not replaced.
  EXPECT_EQ(mapfile_path("/x/disk.img"), "/x/disk.img.map");
  EXPECT_EQ(mapfile_path("/x/disk"), "/x/disk.map");
}

TEST(Mapfile, WrittenThenParsedGivesTheSameMap) {
  std::mt19937_64 rng(3);
  for (int round = 0; round < 50; ++round) {
    uint64_t size = rng() % 100000;
    ImagingMap m = new_map(size);
    // Positions may equal the size, so some changes do nothing; lengths stay under 5000.
    for (int k = 0; k < 30; ++k) m.set_range(rng() % (size + 1), rng() % 5000, static_cast<S>(rng() % 5));
    // current_pos stays below the size, since the parser clips a status-line position to the size.
    m.current_pos = size ? rng() % size : 0;
    m.current_phase = static_cast<ImagingPhase>(rng() % 5);
    auto back = parse_mapfile(mapfile_text(m), size);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->blocks(), m.blocks());
    EXPECT_EQ(back->current_pos, m.current_pos);
    EXPECT_EQ(back->current_phase, m.current_phase);
    // Totals rebuilt by parsing must match the ones kept by the original map's changes.
    EXPECT_EQ(back->totals(), m.totals());
  }
}

// The room a save is given must hold the text of any map of that many blocks: the widest
// numbers, every status, and the identity comments.
TEST(Mapfile, TextBoundHoldsEveryText) {
  // The comments carry the widest decimal size and an escaped '%', so their length counts toward
  // the bound.
  const std::string comments = "# source size: 18446744073709551615\n# source model: X%25Y\n";
  for (uint64_t size : {uint64_t{1}, uint64_t{4096}, UINT64_MAX}) {
    ImagingMap m = new_map(size);
    m.current_pos = size - 1;
    m.current_phase = ImagingPhase::Retrying;
    // Three-byte changes every 7 bytes back from the end, cycling through statuses, make hundreds
    // of blocks at the widest positions. The guard keeps them inside the map, so a map of size 1
    // gets none.
    for (uint64_t k = 0; k < 200 && k * 7 + 3 < size; ++k) m.set_range(size - 1 - k * 7, 3, static_cast<S>(k % 5));
    for (std::string_view c : {std::string_view{}, std::string_view{comments}}) {
      const std::string text = mapfile_text(m, c);
      const uint64_t bound = mapfile_text_bound(m.block_count(), c.size());
      EXPECT_LE(text.size(), bound) << size << " " << m.block_count();
      // The bound may be no more than 64 bytes per block plus 64 above the real text.
      EXPECT_GT(text.size() + 64 * m.block_count() + 64, bound) << "a bound, not a guess far above";
    }
  }
  // A bound that would overflow saturates at UINT64_MAX instead of wrapping to a small room.
  EXPECT_EQ(mapfile_text_bound(UINT64_MAX, 10), UINT64_MAX);
}

// A number is decimal or 0x hex with at most one leading '+' (also after 0x). There is no minus,
// exponent or other base, and anything past 2^64-1 or empty is refused.
TEST(Mapfile, NumberTokens) {
  struct Case {
    const char* token;
    std::optional<uint64_t> want;
  } cases[] = {
      {"0", 0},
      {"123", 123},
      {"+123", 123},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x+10", 16},
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"0x10000000000000000", std::nullopt},
      {"0x", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"0x-1", std::nullopt},
      {"12a", std::nullopt},
      {"1e3", std::nullopt},
      {"0b101", std::nullopt},
      {"++1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_map_number(c.token), c.want) << c.token;
}

// The first non-comment line is the status line: position, phase letter and an optional pass. In
// the cases, '+' gives Finished, '*' Trimming, '/' Scraping, '-' Retrying, and '?' or an unknown
// letter gives Copying. Each later line is pos, size and status.
TEST(Mapfile, ParseRules) {
  struct Case {
    const char* name;
    std::string text;
    uint64_t size;
    const char* want;  // nullptr: invalid
    uint64_t pos = 0;
    ImagingPhase phase = ImagingPhase::Copying;
  };
  // The status line here is at 0x100 with phase '+', which the cases that use it expect back as
  // position and Finished.
  const std::string head = "# Mapfile\n0x100 + 1\n";
  std::vector<Case> cases = {
      {"ddrescue's own layout", head + "#      pos        size  status\n0x0 0x200 +\n0x200 0x200 -\n", 1024,
       "0:512+ 512:512-", 0x100, ImagingPhase::Finished},
      {"carriage returns", "0x100 + 1\r\n0x0 0x200 +\r\n0x200 0x200 -\r\n", 1024, "0:512+ 512:512-", 0x100,
       ImagingPhase::Finished},
      {"last line without line feed", "0 ?\n0 512 +", 1024, "0:512+ 512:512?"},
      {"tabs, indentation, comments between blocks, blank lines",
       "\t0x100\t*\t1\n\n   0 256 +  \n# note\n  \n\t256\t256\t-\t\n", 1024, "0:256+ 256:256- 512:512?", 0x100,
       ImagingPhase::Trimming},
      {"unicode white space", "0\xC2\xA0/\xE2\x80\x83\n\xE3\x80\x80" "0 10 +\n", 100, "0:10+ 10:90?", 0,
       ImagingPhase::Scraping},
      {"decimal, lower-case hex, leading plus", "+16 - 1\n0 0x+1f +\n0x1f 0xa1 *\n", 1024,
       "0:31+ 31:161* 192:832?", 16, ImagingPhase::Retrying},
      {"2-field status line", "0x10 /\n", 64, "0:64?", 16, ImagingPhase::Scraping},
      {"unknown phase letter is copying", "5 x 1\n", 64, "0:64?", 5},
      {"only the phase token's first character counts", "5 +junk\n", 64, "0:64?", 5, ImagingPhase::Finished},
      {"status line position clipped", "0x1000 ?\n", 64, "0:64?", 64},
      {"block lines beyond size ignored", "0 ?\n0x100 0x100 -\n", 64, "0:64?"},
      {"block clipped at size", "0 ?\n0 0x100 -\n", 64, "0:64-"},
      {"gaps stay non-tried", "0 ?\n0 10 +\n20 10 +\n", 40, "0:10+ 10:10? 20:10+ 30:10?"},
      {"touching blocks of one status merge", "0 ?\n0 10 +\n10 10 +\n", 40, "0:20+ 20:20?"},
      {"zero-length lines change nothing", "0 ?\n5 0 -\n5 10 +\n", 40, "0:5? 5:10+ 15:25?"},
      {"extra tokens ignored", "0 ? 1 more\n0 10 + extra\n", 10, "0:10+"},
      {"size 0 gives no blocks", "0 ?\n0 10 +\n", 0, ""},
      {"empty text", "", 64, nullptr},
      {"comments only", "# a\n# b\n\n", 64, nullptr},
      {"status line with one token", "0x0\n", 64, nullptr},
      {"bad status-line number", "zz ?\n", 64, nullptr},
      {"status **", "0 ?\n0 10 **\n", 64, nullptr},
      {"status F", "0 ?\n0 10 F\n", 64, nullptr},
      {"missing status", "0 ?\n0 10\n", 64, nullptr},
      {"negative number", "0 ?\n-1 10 +\n", 64, nullptr},
      {"overlap", "0 ?\n0 10 +\n5 10 -\n", 64, nullptr},
      {"pos+len beyond 2^64-1", "0 ?\n0xFFFFFFFFFFFFFFFF 2 +\n", 64, nullptr},
      {"one bad line refuses the whole file", "0 ?\n0 10 +\n10 10 +\n20 x +\n", 64, nullptr},
  };
  // A nullptr want means parse_mapfile must refuse the whole text; otherwise blocks, position and
  // phase are all compared.
  for (const auto& c : cases) {
    auto m = parse_mapfile(c.text, c.size);
    if (c.want == nullptr) {
      EXPECT_FALSE(m) << c.name;
      continue;
    }
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(render(*m), c.want) << c.name;
    EXPECT_EQ(m->current_pos, c.pos) << c.name;
    EXPECT_EQ(m->current_phase, c.phase) << c.name;
  }
}

TEST(Mapfile, StoreReplacesWholeFile) {
  dm::test::TempDir dir;
  // The old content is longer than the new text, so a leftover tail would show if the file were
  // overwritten in place instead of replaced.
  std::string path = dir / "disk.img.map";
  { std::ofstream(path) << "old content that is much longer than the new one will be, to show truncation\n"; }
  ImagingMap m = new_map(4096);
  m.set_range(0, 512, S::Finished);
  ASSERT_TRUE(store_mapfile(m, path));
  EXPECT_EQ(dm::test::slurp(path), mapfile_text(m));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  // A folder that is not there: the error comes back and nothing is left behind.
  EXPECT_FALSE(store_mapfile(m, dir / "missing/x.map"));
}

// The source's identity in the mapfile's comment lines: written after the header, read back
// the same, and skipped by every reader of the map itself.
TEST(Mapfile, IdentityCommentLines) {
  const std::string medium = "sha256:" + std::string(64, 'a');
  // The fields are size, model, serial, medium and a damaged flag. The '%' in the model and the
  // line feed in the serial must be escaped as %25 and %0A.
  SourceIdentity id{uint64_t{32} << 20, "Generic STORAGE 100%", "12\n34", medium, false};
  const std::string lines = identity_comment_lines(id);
  EXPECT_EQ(lines, "# source size: 33554432\n# source model: Generic STORAGE 100%25\n# source serial: 12%0A34\n"
                   "# source medium: " + medium + "\n");
  ImagingMap m = new_map(id.size.value());
  m.set_range(0, 4096, S::Finished);
  const std::string text = mapfile_text(m, lines);
  EXPECT_TRUE(text.starts_with("# Mapfile. Created by Dunmarrow 0.1.1\n# source size: 33554432\n")) << text;
  EXPECT_EQ(parse_identity_comments(text), id);
  // The block parser skips the identity lines and reads the same blocks.
  auto back = parse_mapfile(text, *id.size);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blocks(), m.blocks());
  // An identity with nothing known writes no lines at all.
  EXPECT_FALSE(identity_comment_lines(SourceIdentity{}).size());

  // Identity lines count only before the first data line. A bad or repeated field, or an unknown
  // one, sets damaged; fields read before it are kept, as "twice" keeps size 1.
  struct Case {
    const char* name;
    std::string text;
    SourceIdentity want;
  } cases[] = {
      {"none: GNU ddrescue's", "# Mapfile. Created by GNU ddrescue version 1.27\n0x0 + 1\n0x0 0x200 +\n", {}},
      {"crlf and blanks", "#  source size: 512\r\n\n  # source serial: A%25\r\n0x0 + 1\n", {512, "", "A%", "", false}},
      {"only before the first data line", "0x0 + 1\n# source size: 512\n", {}},
      {"other comments pass", "# x\n# sources: 1\n# source size: 7\n", {7, "", "", "", false}},
      {"size not a number", "# source size: 0x200\n", {std::nullopt, "", "", "", true}},
      {"size past 2^64", "# source size: 18446744073709551616\n", {std::nullopt, "", "", "", true}},
      {"twice", "# source size: 1\n# source size: 1\n", {1, "", "", "", true}},
      {"short escape", "# source model: a%4\n", {std::nullopt, "", "", "", true}},
      {"empty model", "# source model: \n", {std::nullopt, "", "", "", true}},
      {"raw control", "# source serial: a\tb\n", {std::nullopt, "", "", "", true}},
      {"medium of another kind", "# source medium: md5:00\n", {std::nullopt, "", "", "", true}},
      {"unknown field", "# source colour: red\n", {std::nullopt, "", "", "", true}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_identity_comments(c.text), c.want) << c.name;
}

// Which listed disk an image's mapfile names, so that a save from the image keeps off it.
TEST(Mapfile, IdentityNamesDisk) {
  // The recorded model "Kingston DataTraveler" matches the stick's two name fields joined by a
  // space.
  DiskRecord stick{"/dev/sdb", "Kingston", "DataTraveler", "AA01", 32'000'000'000, true, false, BusKind::Usb};
  DiskRecord bare{"/dev/loop0", "", "", "", 8 << 20, false, false, BusKind::Virtual};
  // A disk is named only when a recorded model or serial matches and no known field differs. A
  // size or medium alone names nothing, and a damaged record never names a disk.
  struct Case {
    const char* name;
    SourceIdentity recorded;
    const DiskRecord& disk;
    bool names;
  } cases[] = {
      {"model, serial and size", {32'000'000'000, "Kingston DataTraveler", "AA01", "", false}, stick, true},
      {"serial alone", {std::nullopt, "", "AA01", "", false}, stick, true},
      {"model alone", {std::nullopt, "Kingston DataTraveler", "", "", false}, stick, true},
      {"another serial", {std::nullopt, "Kingston DataTraveler", "AA02", "", false}, stick, false},
      {"another model", {std::nullopt, "Kingston DataTraveler G4", "AA01", "", false}, stick, false},
      {"another size", {16'000'000'000, "Kingston DataTraveler", "AA01", "", false}, stick, false},
      {"a size alone names no disk", {uint64_t{8} << 20, "", "", "", false}, bare, false},
      {"a medium alone names no disk", {uint64_t{8} << 20, "", "", "sha256:" + std::string(64, 'a'), false}, bare,
       false},
      {"no record", {}, stick, false},
      {"a damaged record", {std::nullopt, "Kingston DataTraveler", "AA01", "", true}, stick, false},
      {"a disk that lists no model", {std::nullopt, "Kingston DataTraveler", "", "", false}, bare, false},
  };
  for (const Case& c : cases) EXPECT_EQ(identity_names_disk(c.recorded, c.disk), c.names) << c.name;
}

TEST(Mapfile, Sha256KnownDigests) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, want] : cases) {
    Sha256 h;
    // In uneven pieces, as the fingerprint feeds it.
    for (size_t at = 0; at < text.size();) {
      // Pieces grow as 1 + at % 97 (1, 2, 4, 8, ...), so they cross the hash's 64-byte block edges
      // at varied offsets.
      size_t n = std::min<size_t>(text.size() - at, 1 + at % 97);
      h.update(std::span(reinterpret_cast<const uint8_t*>(text.data() + at), n));
      at += n;
    }
    EXPECT_EQ(h.finish_hex(), want) << text.size();
  }
}

// The medium's fingerprint: the disk's first sectors and each volume's, so that two cards
// formatted apart differ even where their partition tables are the same.
TEST(Mapfile, MediumFingerprint) {
  // A 4 MiB zeroed disk; its only partition entry starts at byte 446 of sector 0.
  std::vector<uint8_t> a(4 << 20, 0);
  // One MBR partition at 1 MiB, as on many cards, with a FAT boot sector holding a serial.
  a[446 + 4] = 0x0c;
  // Little-endian 0x0800 is LBA 2048, and 2048 sectors of 512 bytes put the volume at 1 MiB.
  a[446 + 8] = 0x00, a[446 + 9] = 0x08;  // LBA 2048
  // Little-endian 0x1000 is 4096 sectors, a 2 MiB volume running from 1 MiB to 3 MiB.
  a[446 + 12] = 0x00, a[446 + 13] = 0x10;  // 4096 sectors
  a[510] = 0x55, a[511] = 0xAA;
  std::vector<uint8_t> b = a;
  a[(1 << 20) + 0x43] = 1;  // volume serials given at formatting
  b[(1 << 20) + 0x43] = 2;
  // sa2 holds the same bytes as sa, so equal content must give an equal fingerprint.
  MemorySource sa(a), sb(b), sa2(a);
  auto fa = medium_fingerprint(sa), fb = medium_fingerprint(sb);
  ASSERT_TRUE(fa && fb);
  EXPECT_TRUE(fa->starts_with("sha256:"));
  // The fingerprint is "sha256:" followed by 64 hex digits.
  EXPECT_EQ(fa->size(), 7u + 64u);
  EXPECT_EQ(*fa, medium_fingerprint(sa2));
  EXPECT_NE(*fa, *fb);
  // Bytes past the start of the disk and of its volumes are not part of it.
  a[3 << 20] = 9;
  // Byte 3 MiB lies past the volume's 2 MiB, so changing it leaves the fingerprint the same.
  EXPECT_EQ(*fa, medium_fingerprint(MemorySource(a)));
  // Unreadable first sectors give no fingerprint rather than a wrong one.
  dm::test::FailingMemory failing(a, 0, 512);
  EXPECT_FALSE(medium_fingerprint(failing));
}

}  // namespace
}  // namespace dm::imaging
