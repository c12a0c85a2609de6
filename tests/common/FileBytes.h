#pragma once
// The whole of a file, read with the C library: mingw's stream buffers trip -Wnull-dereference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora_test {

// Empty when the file cannot be opened.
inline std::vector<uint8_t> FileBytes(const std::string& Path) {
  std::vector<uint8_t> Bytes;
  FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) return Bytes;
  uint8_t Buffer[4096];
  std::size_t Count = 0;
  while ((Count = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) Bytes.insert(Bytes.end(), Buffer, Buffer + Count);
  std::fclose(File);
  return Bytes;
}

inline std::string FileText(const std::string& Path) {
  const std::vector<uint8_t> Bytes = FileBytes(Path);
  return {Bytes.begin(), Bytes.end()};
}

}  // namespace velmora_test
