// Guards the options that stand for the window's choices: "--baud 19200" that picks the other
// speed, "--serial-mode BINARY" read as ASCII, "--cpu 0" taken as no processor, and an option left
// out that is set all the same.
#include <gtest/gtest.h>

#include <optional>

#include "cli/Options.h"

namespace {

struct TOptionCase {
  const char* Label;
  std::vector<const char*> Args;
  int BaudIndex;
  int SerialMode;
  std::optional<int> Cpu;
  std::optional<int> Fifo;
};

class OptionTest : public ::testing::TestWithParam<TOptionCase> {};

TEST_P(OptionTest, StandsForTheWindowsChoice) {
  const TOptionCase& C = GetParam();
  std::vector<const char*> Argv = {"velmora-run", "NOP"};
  Argv.insert(Argv.end(), C.Args.begin(), C.Args.end());
  TCliOptions Options;
  ASSERT_EQ(ParseCommandLine(static_cast<int>(Argv.size()), Argv.data(), Options), std::nullopt);
  EXPECT_EQ(Options.BaudIndex, C.BaudIndex);
  EXPECT_EQ(Options.SerialMode, C.SerialMode);
  EXPECT_EQ(Options.Cpu, C.Cpu);
  EXPECT_EQ(Options.Fifo, C.Fifo);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionTest,
    ::testing::Values(TOptionCase{"NoneGiven", {}, -1, -1, std::nullopt, std::nullopt},
                      TOptionCase{"Baud19200", {"--baud", "19200"}, 0, -1, std::nullopt, std::nullopt},
                      TOptionCase{"Baud115200", {"--baud", "115200"}, 1, -1, std::nullopt, std::nullopt},
                      TOptionCase{"BinaryInCapitals", {"--serial-mode", "BINARY"}, -1, 0, std::nullopt, std::nullopt},
                      TOptionCase{"Ascii", {"--serial-mode", "ascii"}, -1, 1, std::nullopt, std::nullopt},
                      TOptionCase{"FirstProcessor", {"--cpu", "0"}, -1, -1, 0, std::nullopt},
                      TOptionCase{"FifoLowest", {"--fifo", "1"}, -1, -1, std::nullopt, 1}),
    [](const ::testing::TestParamInfo<TOptionCase>& Info) { return std::string(Info.param.Label); });

}  // namespace
