/*
 * Builds the one-line text of a measured library file from its path, size, UTC modification time
 * and whole SHA-256, adding the file version only when there is one.
 */
#include "engine/LibraryFileText.h"

#include "engine/IsoTime.h"

std::string LibraryFileText(const platform::TFileIdentity& File) {
  std::string Text = File.Path + " (" + std::to_string(File.Size) + " bytes, modified " +
                     IsoUtcSeconds(File.ModifiedUnixMs) + ", SHA-256 " + File.Sha256;
  if (!File.FileVersion.empty()) Text += ", file version " + File.FileVersion;
  return Text + ")";
}
