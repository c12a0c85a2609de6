// Guards the meanings of the statuses a run reports: a probe's own code read as a device's, the
// echo's time-out shown as a bare number, and a system error without the system's words.
#include <gtest/gtest.h>

#include <string>

#include "engine/StatusMeanings.h"

namespace {

struct TMeaningCase {
  TStatusKind Kind;
  uint32_t Status;
  const char* Meaning;
};

const TMeaningCase MeaningCases[] = {
    {TStatusKind::DeviceCall, 0, "success"},
    {TStatusKind::DeviceCall, 6, "the device library's code 6"},
    {TStatusKind::DeviceCall, 1203, "the device library's code 1203"},
    {TStatusKind::DeviceCall, 127, "the device library lacks the call (or the device's code 127)"},
    {TStatusKind::SerialWrite, 6, "no serial port open"},
    {TStatusKind::SerialWrite, 31, "the write failed without an error code"},
    {TStatusKind::Echo, 1203, "no echo socket could be opened"},
#if defined(_WIN32)
    {TStatusKind::Echo, 10060, "no answer within 100 ms"},
#else
    {TStatusKind::Echo, 11, "no answer within 100 ms"},
    {TStatusKind::Echo, 101, "Network is unreachable (system error 101)"},
    {TStatusKind::SerialWrite, 5, "Input/output error (system error 5)"},
#endif
    {TStatusKind::None, 3, "code 3"},
};

class StatusMeanings : public ::testing::TestWithParam<TMeaningCase> {};

TEST_P(StatusMeanings, SayWhatTheCodeMeans) {
  EXPECT_EQ(StatusMeaning(GetParam().Kind, GetParam().Status), GetParam().Meaning);
}

INSTANTIATE_TEST_SUITE_P(Table, StatusMeanings, ::testing::ValuesIn(MeaningCases));

// The system's own words come first, the number after them.
TEST(StatusMeaning, ASystemErrorCarriesTheSystemsWords) {
  const std::string Text = StatusMeaning(TStatusKind::SerialWrite, 5);
  const std::string Suffix = " (system error 5)";
  ASSERT_GT(Text.size(), Suffix.size() + 3) << Text;
  EXPECT_EQ(Text.substr(Text.size() - Suffix.size()), Suffix);
}

}  // namespace
