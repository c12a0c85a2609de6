// Guards the reading of a history folder against crashes and undefined behaviour on any set of
// files in it: exports that cannot be read are listed as unread, never fatal.
//
// Input: files cut at "\n#file\n", written in turn as s0.json, s0.csv, s1.json, s1.csv, ...
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "FuzzFolder.h"
#include "engine/Error.h"
#include "engine/files/HistoryFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  using namespace velmora_fuzz;
  const std::filesystem::path Folder = FuzzFolder() / "history";
  std::error_code Error;
  std::filesystem::remove_all(Folder, Error);
  std::filesystem::create_directory(Folder, Error);
  const std::vector<std::string_view> Files = Parts(Data, Size, "\n#file\n");
  for (std::size_t I = 0; I < Files.size() && I < 16; ++I)
    WriteFile(Folder / ("s" + std::to_string(I / 2) + (I % 2 == 0 ? ".json" : ".csv")), Files[I]);
  try {
    const THistory History =
        ReadHistory(Folder.string(), "NOP", 4102444800000);  // now: 2100-01-01, so no session is in the future
    for (std::size_t I = 1; I < History.Sessions.size(); ++I)
      if (History.Sessions[I].Run.Summary.StartedUnixMs < History.Sessions[I - 1].Run.Summary.StartedUnixMs)
        __builtin_trap();
  } catch (const EVelmoraError&) {
  }
  return 0;
}
