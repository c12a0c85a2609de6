// Guards what velmora-run shows of itself: a list that claims a device detection did not find (or
// hides one it found), a serial benchmark that does not reach the port it was given, a progress
// bar drawn into a pipe or a file, and a program that drags Qt in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;

// The line of the list that names Benchmark.
std::string ListLine(const std::string& List, const std::string& Benchmark) {
  std::size_t At = 0;
  while ((At = List.find(Benchmark + " ", At)) != std::string::npos && At != 0 && List[At - 1] != '\n') ++At;
  if (At == std::string::npos) return "";
  return List.substr(At, List.find('\n', At) - At);
}

struct TListCase {
  const char* Label;
  bool Ethernet;
  bool Port;
  struct TLine {
    const char* Benchmark;
    const char* Device;
    const char* Here;  // what the line ends with
  };
  std::vector<TLine> Lines;
};

class ListTest : public ::testing::TestWithParam<TListCase> {};

TEST_P(ListTest, SaysWhatDetectionFound) {
  const TListCase& C = GetParam();
  TScratch Dir;
  int Master = -1, Slave = -1;
  ASSERT_EQ(::openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
  std::filesystem::create_symlink(::ttyname(Slave), Dir.Path() / "ttyUSB0");
  std::vector<std::string> Args = {"--list"};
  if (C.Ethernet) Args.push_back("--ethernet");
  if (C.Port) Args.insert(Args.end(), {"--serial-port", Dir / "ttyUSB0"});
  const TRunResult Run = RunVelmora(Args);
  ::close(Slave);
  ::close(Master);
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 18) << Run.Out;  // a heading and seventeen
  for (const TListCase::TLine& L : C.Lines) {
    const std::string Line = ListLine(Run.Out, L.Benchmark);
    ASSERT_FALSE(Line.empty()) << L.Benchmark << "\n" << Run.Out;
    EXPECT_NE(Line.find(std::string(" ") + L.Device + " "), std::string::npos) << Line;
    EXPECT_EQ(Line.substr(Line.size() - std::min(Line.size(), std::strlen(L.Here))), L.Here) << Line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListTest,
    ::testing::Values(TListCase{"Substitutes",
                                false,
                                false,
                                {{"NOP", "nothing", "present"},
                                 {"DIO_ReadAll()", "the USB device", "present"},
                                 {"RelInPortB()", "the PCI card", "present"},
                                 {"ZUK_DIO_ReadAll()", "the Ethernet device",
                                  "missing (detected only with --ethernet)"},
                                 {"ZUK_ addr ping", "the Ethernet device", "missing (detected only with --ethernet)"},
                                 {"Serial Write", "an open serial port", "missing (give one with --serial-port)"}}},
                      TListCase{"EthernetAndAPort",
                                true,
                                true,
                                {{"ZUK_DIO_ReadAll()", "the Ethernet device", "present"},
                                 {"Serial Write", "an open serial port", "present"}}}),
    [](const ::testing::TestParamInfo<TListCase>& Info) { return std::string(Info.param.Label); });

// The serial benchmark writes its frames to the port of the command line, in the mode asked for.
TEST(SerialPort, FramesReachThePortGiven) {
  TScratch Dir;
  int Master = -1, Slave = -1;
  ASSERT_EQ(::openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
  std::filesystem::create_symlink(::ttyname(Slave), Dir.Path() / "ttyUSB3");
  const TRunResult Run = RunVelmora({"Serial Write", "-n", "3", "--serial-port", Dir / "ttyUSB3", "--baud", "115200",
                                     "--serial-mode", "binary", "--json", Dir / "run.json"});
  ::close(Slave);
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  // The program has ended: what it wrote waits at this end.
  ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
  std::string Got;
  char Buffer[256];
  for (ssize_t N; (N = ::read(Master, Buffer, sizeof Buffer)) > 0;) Got.append(Buffer, static_cast<std::size_t>(N));
  ::close(Master);
  std::string Frame;
  for (int I = 1; I <= 16; ++I) Frame += static_cast<char>(I);
  EXPECT_EQ(Got, Frame + Frame + Frame);
  EXPECT_EQ(nlohmann::json::parse(FileText(Dir / "run.json"))["statuses"]["0"], 3);
}

// The bar redraws its line with carriage returns on a terminal, and is never written elsewhere.
TEST(ProgressBar, OnlyATerminalGetsIt) {
  // Some 20,000 USB calls of 20 µs and more: longer than the moment before the bar shows.
  const std::vector<std::string> Args = {"DIO_ReadAll()", "-n", "20000"};
  TRunSettings OnTerminal;
  OnTerminal.ErrToTerminal = true;
  const TRunResult Terminal = RunVelmora(Args, OnTerminal);
  ASSERT_EQ(Terminal.Status, 0) << Terminal.Err;
  EXPECT_NE(Terminal.Err.find("\r["), std::string::npos) << Terminal.Err;
  const TRunResult Piped = RunVelmora(Args);
  ASSERT_EQ(Piped.Status, 0) << Piped.Err;
  EXPECT_EQ(Piped.Err.find('\r'), std::string::npos) << Piped.Err;
  EXPECT_NE(Piped.Err.find("DIO_ReadAll() benchmark started, 20000 passes"), std::string::npos) << Piped.Err;
}

// The program without the window links no Qt library.
TEST(Linkage, NoQtLibraryIsLoaded) {
  const std::string Command = "LD_LIBRARY_PATH=" + std::string(VELMORA_SIM_DIR) + " ldd " + VelmoraRunPath();
  FILE* Pipe = ::popen(Command.c_str(), "r");
  ASSERT_NE(Pipe, nullptr);
  std::string Libraries;
  char Buffer[4096];
  for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Libraries.append(Buffer, N);
  ASSERT_EQ(::pclose(Pipe), 0) << Libraries;
  EXPECT_NE(Libraries.find("libzarwdm"), std::string::npos) << Libraries;
  EXPECT_EQ(Libraries.find("libQt"), std::string::npos) << Libraries;
}

}  // namespace

namespace {

// --all runs what "Run All Benchmarks" runs, names each benchmark it left out and why, and with
// --repeat keeps every benchmark's repeats.
TEST(AllBenchmarks, RunsWhatIsHereAndNamesWhatIsNot) {
  TScratch Dir;
  const TRunResult Run = RunVelmora({"--all", "-n", "30", "--repeat", "2", "--quiet", "--json", Dir / "all.json"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "all.json"));
  ASSERT_EQ(J["benchmarks"].size(), 13u);
  for (const nlohmann::json& B : J["benchmarks"]) {
    EXPECT_EQ(B["passes"], 60) << B["benchmark"];
    EXPECT_EQ(B["repeats"].size(), 2u) << B["benchmark"];
  }
  ASSERT_EQ(J["left_out"].size(), 4u);
  EXPECT_EQ(J["left_out"][0]["benchmark"], "ZUK_DIO_WriteAll()");
  EXPECT_EQ(J["left_out"][0]["reason"], "needs the Ethernet device (detected only with --ethernet)");
  EXPECT_EQ(J["left_out"][3]["benchmark"], "Serial Write");
}

}  // namespace
