// Guards the matching of typed benchmark names: a name in another case, with or without its "()",
// its argument text or blanks around it that finds no benchmark or another one, names given in one
// order and run in another, and a name that fits two benchmarks taken as either of them.
#include <gtest/gtest.h>

#include "cli/BenchmarkNames.h"
#include "engine/Error.h"

namespace {

const std::vector<std::string> Catalogue = {"NOP", "DIO_ReadAll()", "ZUK_DIO_ReadAll()", "Serial Write",
                                            "ADC_SetCal(':AUTO:')"};

struct TNameCase {
  const char* Label;
  std::vector<std::string> Typed;
  std::vector<int> Indices;
};

class NameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(NameTest, FindsTheBenchmarksInTheOrderTyped) {
  EXPECT_EQ(FindBenchmarks(GetParam().Typed, Catalogue), GetParam().Indices);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(TNameCase{"Exact", {"DIO_ReadAll()"}, {1}}, TNameCase{"AnyCase", {"dio_readall()"}, {1}},
                      TNameCase{"WithoutParentheses", {"ZUK_DIO_READALL"}, {2}},
                      TNameCase{"ParenthesesAddedToANameWithout", {"nop()"}, {0}},
                      TNameCase{"BlanksAround", {"  Serial Write  "}, {3}},
                      TNameCase{"WithItsArgument", {"adc_setcal(':auto:')"}, {4}},
                      TNameCase{"WithoutItsArgument", {"adc_setcal"}, {4}},
                      TNameCase{"ArgumentWithoutParentheses", {"adc_setcal':auto:'"}, {4}},
                      TNameCase{"ArgumentAsAShellLeavesItUnquoted", {"adc_setcal(:auto:)"}, {4}},
                      TNameCase{"SeveralKeepTheirOrder", {"serial write", "NOP", "DIO_ReadAll"}, {3, 0, 1}}),
    [](const ::testing::TestParamInfo<TNameCase>& Info) { return std::string(Info.param.Label); });

TEST(Names, OneThatFitsTwoBenchmarksIsRefusedNamingBoth) {
  try {
    FindBenchmarks({"ping"}, {"NOP", "Ping", "PING()"});
    FAIL() << "a name that fits two benchmarks was taken";
  } catch (const EVelmoraError& E) {
    EXPECT_STREQ(E.what(), "More than one benchmark is named \"ping\". The closest: Ping, PING().");
  }
}

}  // namespace
