// Guards against a full disk leaving a run's files half replaced: the JSON and CSV already new, one
// log written and the other not, and a message that lists none of it. Run on a real full file system
// (a small tmpfs in a user namespace of its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunVelmora.h"
#include "engine/files/FileSet.h"

namespace {

using namespace velmora_test;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Mounts a tmpfs of Size on DIR/full, puts an earlier export there, runs the rest of the command and
// copies what the tmpfs then holds to DIR/after, which outlives the namespace.
const char* const MountAndRun =
    "D=$1; S=$2; shift 2; mount -t tmpfs -o size=$S tmpfs \"$D/full\" || exit 97; mkdir \"$D/full/logs\"; "
    "printf 'old json' >\"$D/full/r.json\"; printf 'old csv' >\"$D/full/r.csv\"; "
    "\"$@\"; Status=$?; cp -a \"$D/full/.\" \"$D/after/\"; exit $Status";

bool NamespacesAllowed(std::string& Why) {
  TRunSettings InNamespace;
  InNamespace.Prefix = {"unshare",
                        "--user",
                        "--map-root-user",
                        "--mount",
                        "sh",
                        "-c",
                        "mount -t tmpfs -o size=64k tmpfs /mnt && exec \"$@\"",
                        "sh"};
  const TRunResult Probe = RunVelmora({"--version"}, InNamespace);
  Why = Probe.Err;
  return Probe.Status == 0;
}

std::vector<std::string> NamesIn(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::recursive_directory_iterator(Folder))
    Names.push_back(fs::relative(Entry.path(), Folder).string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

struct TFullCase {
  const char* Label;
  // The tmpfs: room for the export (a CSV of 565 kB, a JSON of 2 kB) but not for its logs too (240
  // kB); or room for nothing new.
  const char* Size;
};

class FullDiskTest : public ::testing::TestWithParam<TFullCase> {};

// Whichever file the disk runs out on, the export and the logs are one set: nothing of it is
// replaced, no temporary file stays, and the message names the file that failed and says that
// none of the set was written.
TEST_P(FullDiskTest, NothingOfTheSetIsReplacedAndTheMessageSaysSo) {
  std::string Why;
  if (!NamespacesAllowed(Why)) GTEST_SKIP() << "this machine allows no tmpfs in a user namespace: " << Why;
  TScratch Dir;
  fs::create_directory(Dir.Path() / "full");
  fs::create_directory(Dir.Path() / "after");
  const std::string Full = Dir / "full";
  TRunSettings OnFullDisk;
  OnFullDisk.Prefix = {"unshare",   "--user", "--map-root-user",   "--mount",      "sh", "-c",
                       MountAndRun, "sh",     Dir.Path().string(), GetParam().Size};
  const TRunResult Run = RunVelmora(
      {"NOP", "-n", "20000", "--quiet", "--json", Full + "/r.json", "--csv", Full + "/r.csv", "--logs", Full + "/logs"},
      OnFullDisk);
  ASSERT_NE(Run.Status, 97) << Run.Err;
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  EXPECT_NE(Run.Err.find(std::strerror(ENOSPC)), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("None of \"" + Full + "/r.csv\", \"" + Full + "/r.json\", \"" + Full + "/logs/Velmora_"),
            std::string::npos)
      << Run.Err;
  EXPECT_NE(Run.Err.find(".rawlog\" was written."), std::string::npos) << Run.Err;
  EXPECT_EQ(NamesIn(Dir.Path() / "after"), (std::vector<std::string>{"logs", "r.csv", "r.json"}));
  EXPECT_TRUE(ReadText(Dir.Path() / "after" / "r.json") == "old json");
  EXPECT_TRUE(ReadText(Dir.Path() / "after" / "r.csv") == "old csv");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDiskTest,
                         ::testing::Values(TFullCase{"RoomForTheExportNotItsLogs", "640k"},
                                           TFullCase{"RoomForLittle", "64k"}),
                         [](const ::testing::TestParamInfo<TFullCase>& Info) { return std::string(Info.param.Label); });

}  // namespace
