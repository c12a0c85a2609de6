// Guards the interleaved run: the order A B B A (a steady drift meets both sides alike), each block
// in its own side's record with the block's passes, each side's library swapped in only for its own
// blocks, and a stop between blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRunHost.h"
#include "engine/InterleavedRun.h"
#include "platform/Counter.h"

namespace {

std::string SideCalls;  // one letter per probe call: which side's probe ran
bool SideBEntered = false;

uint32_t ProbeA(int64_t& Start, int64_t& End) {
  SideCalls += SideBEntered ? 'x' : 'a';  // x: side A's probe while B's library was in
  Start = platform::ReadCounter();
  End = platform::ReadCounter();
  return 0;
}

uint32_t ProbeB(int64_t& Start, int64_t& End) {
  SideCalls += SideBEntered ? 'b' : 'y';
  Start = platform::ReadCounter();
  End = platform::ReadCounter();
  return 0;
}

class InterleavedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Engine.BenchRecords.resize(2);
    SideCalls.clear();
    SideBEntered = false;
    Host.Items = {{"NOP", ProbeA}, {"NOP B", ProbeB}};
  }
  std::array<TInterleavedSide, 2> Sides() {
    return {TInterleavedSide{0, {}, {}},
            TInterleavedSide{1, [] { SideBEntered = true; }, [] { SideBEntered = false; }}};
  }
  TFakeRunHost Host;
};

TEST(BlockLengths, BlocksOfTheLengthAndTheRemainder) {
  EXPECT_EQ(BlockLengths(3000, 1000), (std::vector<int32_t>{1000, 1000, 1000}));
  EXPECT_EQ(BlockLengths(2500, 1000), (std::vector<int32_t>{1000, 1000, 500}));
  EXPECT_EQ(BlockLengths(400, 1000), (std::vector<int32_t>{400}));
  EXPECT_TRUE(BlockLengths(0, 1000).empty());
}

TEST_F(InterleavedRunTest, BlocksAlternateABBAEachInItsSidesRecord) {
  std::vector<std::string> Order;
  const TInterleavedRun Run = RunInterleaved(
      HostBlockRunner(Host), Sides(), {3, 3, 3, 2},
      [&Order](int Side, int Pair) { Order.push_back(std::string(1, "AB"[Side]) + std::to_string(Pair)); });
  EXPECT_EQ(Order, (std::vector<std::string>{"A0", "B0", "B1", "A1", "A2", "B2", "B3", "A3"}));
  EXPECT_EQ(SideCalls, "aaabbbbbbaaaaaabbbbbaa");
  for (const auto& Side : Run.Blocks) {
    ASSERT_EQ(Side.size(), 4u);
    EXPECT_EQ(Side[0].Passes.size(), 3u);
    EXPECT_EQ(Side[3].Passes.size(), 2u);
    EXPECT_EQ(Side[3].SortedPasses.size(), 2u);  // each block has its figures
  }
  EXPECT_EQ(Run.Blocks[1][0].Name, "NOP B");
  EXPECT_TRUE(Run.Blocks[0][0].Usage.Measured);
  EXPECT_FALSE(SideBEntered);
  EXPECT_TRUE(Engine.BenchRecords[0].Passes.empty());  // taken out, not left behind
}

TEST_F(InterleavedRunTest, AStopBetweenBlocksEndsTheRunAndLeavesTheLibrary) {
  EXPECT_THROW(RunInterleaved(HostBlockRunner(Host), Sides(), {3, 3, 3},
                              [](int Side, int Pair) {
                                if (Side == 0 && Pair == 1) Engine.StopRequested = true;
                              }),
               EVelmoraError);
  EXPECT_FALSE(SideBEntered);
  Engine.StopRequested = false;
}

// Side B's device is missing: refused before side A's first block runs, so nothing was measured.
TEST_F(InterleavedRunTest, AMissingDeviceIsAnErrorBeforeAnyPass) {
  Host.Available = [](const std::string& Name) { return Name != "NOP B"; };
  EXPECT_THROW(RunInterleaved(HostBlockRunner(Host), Sides(), {3}), EVelmoraError);
  EXPECT_FALSE(SideBEntered);
  EXPECT_EQ(SideCalls, "");
}

}  // namespace
