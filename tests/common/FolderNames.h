#pragma once
// The names in a folder, sorted, to tell which files an export left behind.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora_test {

inline std::vector<std::string> FolderNames(const std::filesystem::path& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace velmora_test
