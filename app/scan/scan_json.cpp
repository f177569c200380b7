/*
 * Turns the analysis commands' results into ordered JSON objects for the page, and maps the
 * one-byte file kind and state codes to their words. Each function builds a fresh object and sets
 * its keys in a fixed order, which ordered_json keeps in the output text. analysis_summary_value
 * nests deep_result_value, and folder_listing_value calls the two word functions for every file.
 * No state is kept between calls.
 */
#include "scan_json.hpp"

namespace dm {

std::string_view file_kind_word(FileKind k) {
  switch (k) {
    case FileKind::Photo: return "photo";
    case FileKind::Video: return "video";
    case FileKind::Document: return "document";
    case FileKind::Other: return "other";
  }
  // The switch returns for every named enumerator, so this line runs only for a byte outside them,
  // such as a 7 cast to FileKind, which then reads as "other".
  return "other";
}

std::string_view file_state_word(FileState s) {
  switch (s) {
    case FileState::Intact: return "intact";
    case FileState::Damaged: return "damaged";
    case FileState::Partial: return "partial";
    case FileState::Unchecked: return "unchecked";
  }
  // As for kinds: a state byte outside the four named values reads as "unchecked".
  return "unchecked";
}

Json analyze_progress_value(const AnalyzeProgress& p) {
  Json v = Json::object();
  v["stage"] = p.stage;
  v["done"] = p.done;
  v["total"] = p.total;
  v["found"] = p.found;
  return v;
}

Json deep_result_value(const std::optional<DeepResult>& deep) {
  // Without a deep search the payload is JSON null, not an object of zeros.
  if (!deep) return nullptr;
  Json v = Json::object();
  v["scanned"] = deep->scanned;
  v["found"] = deep->found;
  v["cancelled"] = deep->cancelled;
  return v;
}

Json analysis_summary_value(const AnalysisSummary& s) {
  Json volumes = Json::array();
  for (const VolumeSummary& vs : s.volumes) {
    Json v = Json::object();
    v["key"] = vs.key;
    v["number"] = vs.number;
    v["fs"] = vs.fs;
    v["size"] = vs.size;
    v["files"] = vs.files;
    v["bytes"] = vs.bytes;
    v["damaged_records"] = vs.damaged_records;
    // Set to an empty array first: push_back on a null value would turn it into an array only once
    // something is added, so a volume with no fallbacks would otherwise send null instead of [].
    v["fallbacks"] = Json::array();
    for (const std::string& f : vs.fallbacks) v["fallbacks"].push_back(f);
    v["incomplete"] = vs.incomplete;
    v["incomplete_folders"] = vs.incomplete_folders;
    volumes.push_back(std::move(v));
  }
  // Each unsupported partition travels as [number, name, size], not as an object.
  Json unsupported = Json::array();
  // For example, partition 3 named "unknown" of 1048576 bytes goes as [3, "unknown", 1048576].
  for (const UnsupportedVolume& u : s.unsupported) unsupported.push_back(Json::array({u.number, u.name, u.size}));
  Json v = Json::object();
  v["volumes"] = std::move(volumes);
  v["unsupported"] = std::move(unsupported);
  v["folders"] = s.folders;
  v["files"] = s.files;
  v["bytes"] = s.bytes;
  v["deleted"] = s.deleted;
  v["carved"] = s.carved;
  v["deep"] = deep_result_value(s.deep);
  v["photo"] = s.photo;
  v["video"] = s.video;
  v["document"] = s.document;
  v["other"] = s.other;
  v["intact"] = s.intact;
  v["damaged"] = s.damaged;
  v["partial"] = s.partial;
  v["unchecked"] = s.unchecked;
  v["has_map"] = s.has_map;
  v["image_size"] = s.image_size;
  v["copied"] = s.copied;
  v["deleted_dir"] = s.deleted_dir;
  return v;
}

Json folder_listing_value(const FolderListing& l) {
  Json trail = Json::array();
  for (const TrailEntry& t : l.trail) {
    Json e = Json::object();
    e["key"] = t.key;
    e["name"] = t.name;
    trail.push_back(std::move(e));
  }
  Json folders = Json::array();
  for (const FolderEntry& f : l.folders) {
    Json e = Json::object();
    e["key"] = f.key;
    e["name"] = f.name;
    e["count"] = f.count;
    e["bytes"] = f.bytes;
    e["selected"] = f.selected;
    e["has_folders"] = f.has_folders;
    folders.push_back(std::move(e));
  }
  Json files = Json::array();
  for (const FileEntry& f : l.files) {
    Json e = Json::object();
    e["id"] = f.id;
    e["name"] = f.name;
    e["ext"] = f.ext;
    e["folder"] = f.folder;
    e["size"] = f.size;
    e["mtime"] = f.mtime;
    // The page gets the words, never the numeric codes, so a code added to the enum needs its word
    // here too.
    e["kind"] = file_kind_word(f.kind);
    e["state"] = file_state_word(f.state);
    e["deleted"] = f.deleted;
    e["selected"] = f.selected;
    files.push_back(std::move(e));
  }
  Json v = Json::object();
  v["key"] = l.key;
  v["trail"] = std::move(trail);
  v["folders"] = std::move(folders);
  v["files"] = std::move(files);
  v["total"] = l.total;
  v["selected"] = l.selected;
  v["count"] = l.count;
  v["start"] = l.start;
  return v;
}

Json selection_summary_value(const SelectionSummary& s) {
  Json v = Json::object();
  v["files"] = s.files;
  v["bytes"] = s.bytes;
  v["intact"] = s.intact;
  v["damaged"] = s.damaged;
  v["partial"] = s.partial;
  v["unchecked"] = s.unchecked;
  v["deleted"] = s.deleted;
  return v;
}

Json preview_value(const std::optional<std::string>& url) {
  // A missing address goes as JSON null, otherwise as a plain string.
  if (!url) return nullptr;
  return *url;
}

}  // namespace dm
