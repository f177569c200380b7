// dm-inspect passes: drives the imaging passes over a source in the imaging job's phase
// order, for the tests and the benchmark; dm-inspect mapfile: how a mapfile parses.
#include <charconv>

#include "commands.hpp"
#include "copy_json.hpp"
#include "engine/imaging/imaging_job.hpp"
#include "engine/imaging/mapfile.hpp"
#include "engine/imaging/passes.hpp"
#include "engine/os/job_files.hpp"
#include "engine/source.hpp"

namespace dm::inspect {

namespace {

using namespace dm::imaging;

// True only when all of s is a decimal number that fits in uint64_t: an empty string, a sign,
// trailing text such as "12x" or an overflowing value all fail.
bool number(const std::string& s, uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Counts reads and sets the cancel flag after a given number: a stop at a chosen point.
class CancellingSource final : public Source {
 public:
  // Wraps inner and counts each read_at call; from the after-th call on, every call sets flag_,
  // and the read is still passed through to inner and returned.
  CancellingSource(const Source& inner, CancelFlag flag, uint64_t after)
      : inner_(inner), flag_(std::move(flag)), after_(after) {}
  uint64_t length() const override { return inner_.length(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    if (++reads_ >= after_) flag_.cancel();
    return inner_.read_at(offset, buf);
  }

 private:
  // Held by reference: the wrapped source must outlive this object, as *src does in cmd_passes.
  const Source& inner_;
  CancelFlag flag_;
  uint64_t after_;
  // mutable because read_at is const yet must count.
  mutable uint64_t reads_ = 0;
};

// dm-inspect passes SOURCE IMAGE [--fragile] [--no-trim] [--no-scrape] [--retry N]
//   [--area OFFSET LEN]... [--cancel-after-reads N]
// Copies SOURCE into IMAGE with IMAGE.map beside it (resumed when it exists) and prints the
// outcome and the final snapshot.
int cmd_passes(const Args& args) {
  auto usage = [] {
    std::fprintf(stderr,
                 "usage: dm-inspect passes SOURCE IMAGE [--fragile] [--no-trim] [--no-scrape] [--retry N] "
                 "[--area OFFSET LEN]... [--cancel-after-reads N]\n");
    return 2;
  };
  if (args.size() < 2) return usage();
  bool fragile = false, no_trim = false, no_scrape = false;
  uint64_t retry = 0, cancel_after = 0;
  std::vector<Extent> areas;
  // SOURCE and IMAGE are args[0] and args[1]; any unknown word, or a flag without its value or
  // with a value that is not a number, ends in usage.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--fragile") fragile = true;
    else if (args[i] == "--no-trim") no_trim = true;
    else if (args[i] == "--no-scrape") no_scrape = true;
    else if (args[i] == "--retry" && i + 1 < args.size() && number(args[i + 1], retry)) ++i;
    else if (args[i] == "--cancel-after-reads" && i + 1 < args.size() && number(args[i + 1], cancel_after)) ++i;
    else if (args[i] == "--area" && i + 2 < args.size()) {
      // --area may repeat and each adds one extent: --area 4096 512 gives offset 4096, len 512.
      Extent e;
      if (!number(args[i + 1], e.offset) || !number(args[i + 2], e.len)) return usage();
      areas.push_back(e);
      i += 2;
    } else return usage();
  }
  auto src = open_source(args[0], true);
  if (!src) return fail(args[0], src.error());
  CancelFlag cancel;
  ImagingOptions o = imaging_options(fragile, src->sector_size(), areas, cancel);
  // Applied after imaging_options so these flags override what it sets; build_job then checks the
  // finished options.
  if (no_trim) o.trim = false;
  if (no_scrape) o.scrape = false;
  o.retry_passes = static_cast<uint32_t>(retry);
  auto job = build_job(o);
  if (!job) return fail("options", job.error());

  const std::string& image_path = args[1];
  std::string map_path = mapfile_path(image_path);
  // A fresh map over the source length unless IMAGE.map can be read; a readable one that does not
  // load stops the command instead of being replaced.
  ImagingMap map = new_map(src->length());
  if (auto text = os::read_whole_file(map_path, kMaxMapfileBytes)) {
    auto parsed = load_mapfile(*text, src->length());
    if (!parsed) {
      std::fprintf(stderr, "dm-inspect: %s is not a valid map file\n", map_path.c_str());
      return 1;
    }
    map = std::move(*parsed);
  }
  auto out = os::OutputFile::open_read_write(image_path);
  if (!out) return fail(image_path, out.error());
  auto len = out->length();
  if (!len) return fail(image_path, len.error());
  // The image file is grown to the source length, never shrunk, so an existing longer file keeps
  // its tail.
  if (*len < src->length())
    if (auto s = out->set_length(src->length()); !s) return fail(image_path, s.error());
  FileImage image(std::move(*out));

  // 0 means no chosen stop: UINT64_MAX reads are out of reach.
  CancellingSource counted(*src, cancel, cancel_after ? cancel_after : UINT64_MAX);
  ImagingRun run(std::move(map), map_path, counted, device_liveness(*src), *job, image, system_now, real_sleep);
  ProgressContext ctx = make_progress_context(system_now(), src->length(), nullptr);
  RunOutcome r = run_phases(run, ctx);
  // Saved whatever run_phases returned, stopped or not, so a later run resumes from it; only a
  // failed save changes the exit status to 1.
  auto saved = save_mapfile(run);
  auto secs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(ctx.last_good).count());
  CopySnapshot last = copy_progress_snapshot(run.map, src->length(), ctx.started, system_now(),
                                             ctx.baseline.value_or(0), ctx.errors, secs);
  Json j;
  auto outcome = copy_outcome(r);
  // An outcome that copy_outcome gives no value for is printed as "io".
  j["outcome"] = outcome ? outcome_word(*outcome) : "io";
  // Only an I/O-error stop adds its text; other stops give just the outcome.
  if (r.stopped() && r.stop->kind == StopKind::IoError) j["error"] = r.stop->error.text();
  if (!saved) j["save_error"] = saved.error().text();
  j["last"] = snapshot_json(last);
  print_line(j);
  return saved ? 0 : 1;
}

// dm-inspect mapfile PATH SIZE: the map a mapfile describes against a source of SIZE bytes.
int cmd_mapfile(const Args& args) {
  uint64_t size = 0;
  if (args.size() != 2 || !number(args[1], size)) {
    std::fprintf(stderr, "usage: dm-inspect mapfile PATH SIZE\n");
    return 2;
  }
  auto text = os::read_whole_file(args[0], kMaxMapfileBytes);
  if (!text) {
    std::fprintf(stderr, "dm-inspect: cannot read %s\n", args[0].c_str());
    return 1;
  }
  auto map = parse_mapfile(*text, size);
  if (!map) {
    std::fprintf(stderr, "dm-inspect: %s is not a valid map file\n", args[0].c_str());
    return 1;
  }
  Json j;
  j["pos"] = map->current_pos;
  j["phase"] = phase_name(map->current_phase);
  Json blocks = Json::array();
  // Each block becomes [pos, size, status letter], in the order for_each_block visits them.
  map->for_each_block([&](const MapBlock& b) {
    blocks.push_back(Json::array({b.pos, b.size, std::string(1, status_letter(b.status))}));
  });
  j["blocks"] = blocks;
  print_line(j);
  return 0;
}

}  // namespace

const Command passes_command("passes", cmd_passes);
const Command mapfile_command("mapfile", cmd_mapfile);

}  // namespace dm::inspect
