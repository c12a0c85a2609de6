// Guards the logs against a write cut short: a full disk that left a part of a log under its final
// name, or one log of the two, and reported a failed write as a file that could not be created.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Records.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/files/LogFiles.h"
#include "platform/Counter.h"

namespace {

namespace fs = std::filesystem;

TEST(LogFiles, AFullDiskLeavesTheEarlierLogAndSaysTheWriteFailed) {
  Engine = {};
  CalibrateCounter();
  const fs::path Dir = fs::temp_directory_path() / ("velmora-logs-" + std::to_string(getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  std::ofstream(Dir / "Velmora_1.sortedlog") << "earlier log\r\n";
  const TbufType Rec = velmora_test::RecordOf(std::vector<double>(100000, 40.095));
  // A file-size limit fails the write the way a full disk does, part-way through the log.
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  Small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  std::string Error;
  int Name = 1;
  try {
    SaveLogFiles(Rec, Dir.string(), [&Name] { return std::to_string(Name++); });
  } catch (const EVelmoraError& E) {
    Error = E.what();
  }
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_EQ(Error, "Cannot write file \"" + (Dir / "Velmora_1.sortedlog").string() + "\". Writing failed: " +
                       std::strerror(EFBIG) + ". None of \"" + (Dir / "Velmora_1.sortedlog").string() + "\", \"" +
                       (Dir / "Velmora_2.rawlog").string() + "\" was written.");
  // Both names were read before either log was written; neither appeared, the earlier sorted log is
  // whole, and no temporary file stays.
  EXPECT_EQ(Name, 3);
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
  EXPECT_EQ(Names, std::vector<std::string>{"Velmora_1.sortedlog"});
  EXPECT_EQ(velmora_test::FileText((Dir / "Velmora_1.sortedlog").string()), "earlier log\r\n");
  fs::remove_all(Dir);
}

}  // namespace
