// Guards the CI job users copy from docs/ci-job.md, run as it stands there (read from the file, not a
// copy) night after night: it must answer "did the new build make this call slower?" the right way
// round: identical nights green, a 5 % slower candidate red, a 5 % slower current library red and
// still red on retry (a red night is not recorded), and a history of another machine reported as such.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;
namespace fs = std::filesystem;

const std::string BuildStep = "cp build/sim/libzarusb.so new/libzarusb.so";

// The job's shell block: the first ```sh block of docs/ci-job.md.
std::string JobBlock() {
  const std::string Doc = FileText(std::string(VELMORA_SOURCE_DIR) + "/docs/ci-job.md");
  const std::size_t Open = Doc.find("```sh\n");
  if (Open == std::string::npos) return {};
  const std::size_t Begin = Open + 6;
  const std::size_t Close = Doc.find("\n```", Begin);
  return Close == std::string::npos ? std::string() : Doc.substr(Begin, Close - Begin + 1);
}

struct TNight {
  int Status = -1;
  std::string Output;
};

// A checkout as the job expects it: build/cli/velmora-run and the substitute libraries in build/sim,
// the current USB library a file of its own that a night can replace.
class CiJob : public ::testing::Test {
 protected:
  void SetUp() override {
    Job_ = JobBlock();
    ASSERT_FALSE(Job_.empty()) << "docs/ci-job.md holds no ```sh block";
    ASSERT_NE(Job_.find(BuildStep), std::string::npos) << "the job's build step is gone: " << BuildStep;
    fs::create_directories(Dir.Path() / "build/cli");
    fs::create_directories(Dir.Path() / "build/sim");
    fs::create_symlink(VelmoraRunPath(), Dir.Path() / "build/cli/velmora-run");
    fs::create_symlink(std::string(VELMORA_SIM_DIR) + "/libzarwdm.so", Dir.Path() / "build/sim/libzarwdm.so");
    SetCurrent("libzarusb.so");
  }
  // The library in use today: a copy of a substitute of the build.
  void SetCurrent(const std::string& SimFile) {
    fs::copy_file(std::string(VELMORA_SIM_DIR) + "/" + SimFile, Dir.Path() / "build/sim/libzarusb.so",
                  fs::copy_options::overwrite_existing);
  }
  // One night of the job, its build step putting BuildOutput in place where given.
  TNight Night(const std::string& BuildOutput = {}) {
    std::string Script = Job_;
    if (!BuildOutput.empty())
      Script.replace(Script.find(BuildStep), BuildStep.size(), "cp " + BuildOutput + " new/libzarusb.so");
    { std::ofstream(Dir / "job.sh") << Script; }
    const std::string Command = "cd '" + Dir.Path().string() + "' && sh job.sh > night.txt 2>&1";
    const int Raw = std::system(Command.c_str());
    return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, FileText(Dir / "night.txt")};
  }
  int HistorySessions() const {
    int Count = 0;
    for (const auto& Entry : fs::directory_iterator(Dir.Path() / "history"))
      Count += Entry.path().extension() == ".json";
    return Count;
  }
  // Nineteen nights fill the history; the twentieth is the first judged against it.
  void FillHistory() {
    for (int N = 1; N <= 20; ++N) {
      const TNight Green = Night();
      ASSERT_EQ(Green.Status, 0) << "night " << N << ":\n" << Green.Output;
      ASSERT_NE(Green.Output.find(N < 20 ? "GREEN: the history is still filling" : "GREEN: no regression"),
                std::string::npos)
          << "night " << N << ":\n"
          << Green.Output;
    }
    ASSERT_EQ(HistorySessions(), 20);
  }

  TScratch Dir;
  std::string Job_;
};

TEST_F(CiJob, NightAfterNight) {
  ASSERT_NO_FATAL_FAILURE(FillHistory());

  // A candidate 5 % slower than the current library: red, named the right way round, not recorded.
  const TNight Candidate = Night(std::string(VELMORA_SIM_DIR) + "/libzarusb_slower5.so");
  EXPECT_EQ(Candidate.Status, 1) << Candidate.Output;
  EXPECT_NE(Candidate.Output.find("RED: new/libzarusb.so is slower than current/libzarusb.so"), std::string::npos)
      << Candidate.Output;
  EXPECT_NE(
      Candidate.Output.find("DIO_ReadAll() with new/libzarusb.so slower than DIO_ReadAll() with current/libzarusb.so"),
      std::string::npos)
      << Candidate.Output;
  EXPECT_EQ(HistorySessions(), 20);

  // The current library itself 5 % slower: the session beside it cannot tell, the history can, and
  // the retry meets the same history.
  SetCurrent("libzarusb_slower5.so");
  for (const char* Attempt : {"first", "retry"}) {
    const TNight Slower = Night();
    EXPECT_EQ(Slower.Status, 1) << Attempt << ":\n" << Slower.Output;
    EXPECT_NE(Slower.Output.find("RED: slower than the last 19 nights"), std::string::npos) << Attempt << ":\n"
                                                                                            << Slower.Output;
    EXPECT_NE(Slower.Output.find("not recorded in history"), std::string::npos) << Attempt << ":\n" << Slower.Output;
    EXPECT_EQ(HistorySessions(), 20) << Attempt;
  }

  // The same sessions, as another runner would have recorded them: no verdict, and the job says why.
  SetCurrent("libzarusb.so");
  for (const auto& Entry : fs::directory_iterator(Dir.Path() / "history")) {
    std::string Text = FileText(Entry.path().string());
    const std::string Ours = "\"machine\": \"nightly-runner-1\"";
    ASSERT_NE(Text.find(Ours), std::string::npos) << Entry.path();
    Text.replace(Text.find(Ours), Ours.size(), "\"machine\": \"another-runner\"");
    std::ofstream(Entry.path()) << Text;
  }
  const TNight Elsewhere = Night();
  EXPECT_EQ(Elsewhere.Status, 1) << Elsewhere.Output;
  EXPECT_NE(Elsewhere.Output.find("RED: tonight could not be judged against the history"), std::string::npos)
      << Elsewhere.Output;
  EXPECT_NE(Elsewhere.Output.find("sessions left out as measured differently: machine: 20"), std::string::npos)
      << Elsewhere.Output;
  EXPECT_NE(FileText(Dir / "results/tonight.md").find("machine: 20"), std::string::npos);
}

}  // namespace
