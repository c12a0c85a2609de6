#pragma once
// How many descriptors this process holds open, to tell a leaked socket or port.
#include <filesystem>

namespace velmora_test {

inline int OpenDescriptorCount() {
  int Count = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++Count;
  return Count;
}

}  // namespace velmora_test
