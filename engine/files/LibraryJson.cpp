/*
 * Turns a file's identity into an ordered JSON object whose keys keep the order they are set in.
 */
#include "engine/files/LibraryJson.h"

#include "engine/IsoTime.h"

nlohmann::ordered_json LibraryJson(const platform::TFileIdentity& File) {
  nlohmann::ordered_json J = nlohmann::ordered_json::object();
  J["path"] = File.Path;
  J["size_bytes"] = File.Size;
  J["modified_utc"] = IsoUtcSeconds(File.ModifiedUnixMs);
  J["sha256"] = File.Sha256;
  // An empty version string is written as null.
  J["file_version"] =
      File.FileVersion.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(File.FileVersion);
  return J;
}
