/*
 * Builds the JSON objects for a disk entry and a destination, one key per field, each key named
 * after its field.
 */
#include "disk_values.hpp"

namespace dm::command {

Json disk_entry_value(const DiskEntry& d) {
  Json j = Json::object();
  j["path"] = d.path;
  j["name"] = d.name;
  j["size"] = d.size;
  j["bus"] = d.bus;
  j["removable"] = d.removable;
  j["system"] = d.system;
  j["serial"] = d.serial;
  j["letters"] = Json(d.letters);
  j["fs"] = Json(d.fs);
  // An unknown used amount is sent as null, not zero, so the page can tell it from an empty disk.
  j["used"] = d.used ? Json(*d.used) : Json(nullptr);
  return j;
}

Json target_value(const TargetEntry& t) {
  Json j = Json::object();
  j["root"] = t.root;
  j["label"] = t.label;
  j["fs"] = t.fs;
  j["total"] = t.total;
  j["free"] = t.free;
  j["removable"] = t.removable;
  j["on_source"] = t.on_source;
  j["folder"] = t.folder;
  j["writable"] = t.writable;
  return j;
}

}  // namespace dm::command
