#pragma once
// A scratch folder of the fuzz process, made once, into which each input is written as files.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora_fuzz {

inline const std::filesystem::path& FuzzFolder() {
  static const std::filesystem::path Folder = [] {
    std::string Template = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) std::abort();
    return std::filesystem::path(Template);
  }();
  return Folder;
}

// The input cut at each Separator.
inline std::vector<std::string_view> Parts(const uint8_t* Data, std::size_t Size, std::string_view Separator) {
  std::vector<std::string_view> Pieces;
  std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
  for (std::size_t At; (At = Rest.find(Separator)) != std::string_view::npos;) {
    Pieces.push_back(Rest.substr(0, At));
    Rest.remove_prefix(At + Separator.size());
  }
  Pieces.push_back(Rest);
  return Pieces;
}

inline void WriteFile(const std::filesystem::path& Path, std::string_view Text) {
  std::ofstream(Path, std::ios::binary).write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

}  // namespace velmora_fuzz
