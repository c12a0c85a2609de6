#include "ProcessorConditions.h"

namespace platform {

// Windows keeps these in its power schemes, not in files: nothing is read, and nothing is said.
TProcessorConditions ReadProcessorConditions(const std::string&, int Cpu) {
  TProcessorConditions C;
  C.Cpu = Cpu;
  return C;
}

}  // namespace platform
