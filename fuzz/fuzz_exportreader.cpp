// Guards the export reader, the widest input the tool takes, against crashes, undefined behaviour
// (an overflowing sum), runaway memory and time on any file: every input ends in a baseline or in
// EVelmoraError naming the file.
//
// Input: the export's JSON, then optionally "\n#csv\n" and the CSV beside it.
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "FuzzFolder.h"
#include "engine/Error.h"
#include "engine/files/ExportReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  using namespace velmora_fuzz;
  const std::vector<std::string_view> Files = Parts(Data, Size, "\n#csv\n");
  const std::filesystem::path Json = FuzzFolder() / "run.json", Csv = FuzzFolder() / "run.csv";
  WriteFile(Json, Files[0]);
  std::error_code Error;
  if (Files.size() > 1)
    WriteFile(Csv, Files[1]);
  else
    std::filesystem::remove(Csv, Error);
  try {
    const TExport Read = ReadExport(Json.string());
    // What was accepted holds together: as many durations as passes, in order.
    if (!Read.Baseline.Durations.empty() &&
        static_cast<int64_t>(Read.Baseline.Durations.size()) != Read.Baseline.Summary.All.Passes)
      __builtin_trap();
  } catch (const EVelmoraError&) {
  }
  return 0;
}
