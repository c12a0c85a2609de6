// Guards the refusals: a bad count, an unknown name, a missing device, a file that cannot be
// written or read (tried before the first pass), a comparison that cannot be made, or a bad option, each must end with
// its exit status and say what is wrong, never run on with a guess or end as if it had measured.
#include <gtest/gtest.h>

#include "RunVelmora.h"

namespace {

using namespace velmora_test;

struct TErrorCase {
  const char* Label;
  std::vector<std::string> Args;
  int Status;
  const char* Says;  // on standard error
};

class ErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ErrorTest, EndsWithItsStatusAndSaysWhy) {
  const TErrorCase& C = GetParam();
  TScratch Dir;
  std::vector<std::string> Args;
  for (const std::string& A : C.Args) Args.push_back(A.rfind("@/", 0) == 0 ? Dir / A.substr(2) : A);
  const TRunResult Run = RunVelmora(Args);
  EXPECT_EQ(Run.Status, C.Status) << Run.Err;
  EXPECT_NE(Run.Err.find(C.Says), std::string::npos) << Run.Err;
  // Nothing half-done is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path())) << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ErrorTest,
    ::testing::Values(
        TErrorCase{"CountNoNumber", {"NOP", "-n", "12x"}, 2, "'12x' is not a valid integer value"},
        TErrorCase{"CountNegative", {"NOP", "-n", "-5"}, 2, "The pass count -5 is negative: enter 0 or more passes."},
        TErrorCase{"CountBeyond32Bits", {"NOP", "-n", "2147483648"}, 2, "'2147483648' is not a valid integer value"},
        TErrorCase{"CountBeyondMemory", {"NOP", "-n", "2000000000"}, 2, "Not enough memory for 2000000000 passes"},
        // Each repeat keeps its arrays until all are pooled: 151 GB here, where one run needs 25 GB.
        TErrorCase{"RepeatsBeyondMemory",
                   {"NOP", "-n", "700000000", "--repeat", "3"},
                   2,
                   "Not enough memory for 3 repeats of 700000000 passes"},
        TErrorCase{"RepeatsBeyondOneRecord", {"NOP", "-n", "100000000", "--repeat", "50"}, 2, "more passes together"},
        TErrorCase{
            "UnknownName", {"DIO_ReadAl"}, 1, "No benchmark is named \"DIO_ReadAl\". The closest: DIO_ReadAll()"},
        TErrorCase{"NameNearSeveral", {"readall"}, 1, "The closest: DIO_ReadAll(), ZUK_DIO_ReadAll()."},
        TErrorCase{"EthernetNotDetected",
                   {"ZUK_DIO_ReadAll()"},
                   2,
                   "ZUK_DIO_ReadAll() cannot run here: it needs the Ethernet device (detected only with --ethernet)."},
        TErrorCase{"NoSerialPort", {"serial write"}, 2, "needs an open serial port (give one with --serial-port)"},
        TErrorCase{"SerialPortThatDoesNotOpen",
                   {"Serial Write", "--serial-port", "@/ttyUSB7"},
                   2,
                   "does not open: No such file or directory"},
        TErrorCase{"JsonInAMissingFolder",
                   {"NOP", "-n", "10", "--json", "@/no/run.json"},
                   2,
                   "/no\" does not exist (make it first)"},
        TErrorCase{"CsvInAMissingFolder",
                   {"NOP", "-n", "10", "--csv", "@/no/run.csv"},
                   2,
                   "/no\" does not exist (make it first)"},
        TErrorCase{
            "LogsInAMissingFolder", {"NOP", "-n", "10", "--logs", "@/no"}, 2, "/no\" does not exist (make it first)"},
        TErrorCase{"ZeroPasses", {"NOP", "-n", "0"}, 1, "-n 0 runs no pass: give 1 or more passes"},
        TErrorCase{"BaselineMissing", {"NOP", "-n", "10", "--baseline", "@/old.json"}, 2, "as a baseline"},
        TErrorCase{"GateWithoutBaseline",
                   {"NOP", "-n", "10", "--fail-if-slower", "p99"},
                   2,
                   "cannot judge: there is nothing to compare with"},
        TErrorCase{"JsonAndCsvOneFile", {"NOP", "--json", "@/run", "--csv", "@/./run"}, 1, "must name different files"},
        TErrorCase{"TwoWaysToCompare", {"NOP", "--baseline", "@/a.json", "--history", "@/h"}, 1, "one way at a time"},
        TErrorCase{"VersusInRepeats", {"NOP", "--versus", "DIO_ReadAll()", "--repeat", "3"}, 1, "leave out --repeat"},
        TErrorCase{"VersusOfTwo", {"NOP", "DIO_ReadAll()", "--versus", "NOP"}, 1, "compare one named benchmark"},
        TErrorCase{"MaxFailedNoShare", {"NOP", "--max-failed", "2"}, 1, "--max-failed \"2\": a share"},
        TErrorCase{"LibraryOfThePciCard", {"RelInPortB()", "--library", "@/x.so"}, 2, "only the USB and Ethernet"},
        TErrorCase{"LibraryThatDoesNotLoad", {"DIO_ReadAll()", "--library", "@/x.so"}, 2, "does not load as a library"},
        TErrorCase{"RecordWithoutHistory", {"NOP", "--record"}, 1, "--record writes into the history folder"},
        TErrorCase{"AcceptWithoutRecord", {"NOP", "--history", "@/", "--accept"}, 1, "give --record"},
        // A history folder that is not there is a mistake in the job, not an empty history.
        TErrorCase{
            "HistoryFolderMissing", {"NOP", "-n", "10", "--history", "@/none"}, 2, "/none\" does not exist: make it"},
        TErrorCase{
            "SecondPciLibrary", {"RelInPortB()", "--versus-library", "@/x.so"}, 2, "cannot bind a second PCI library"},
        TErrorCase{"VersusLibraryThatDoesNotLoad", {"DIO_ReadAll()", "--versus-library", "@/x.so"}, 2, "does not load"},
        // An empty history cannot judge yet: the gate says how many sessions it has and needs.
        TErrorCase{"HistoryWithoutSessions",
                   {"NOP", "-n", "10", "--history", "@/", "--fail-if-slower", "p50"},
                   2,
                   "19 earlier sessions measured alike, has none"},
        TErrorCase{"GateOfNoPercentile", {"NOP", "--fail-if-slower", "p42"}, 1, "the percentile is one of p0, p50"},
        TErrorCase{"GateOfNoPercentage", {"NOP", "--fail-if-slower", "p99:five"}, 1, "a percentage such as 5%"},
        TErrorCase{"NothingToRun", {}, 1, "name a benchmark to run, or give --all or --list"},
        TErrorCase{"AllWithNames", {"--all", "NOP"}, 1, "--all runs every benchmark"},
        TErrorCase{"TooManyRepeats", {"NOP", "--repeat", "51"}, 1, "--repeat"},
        TErrorCase{"BaudNotOffered", {"NOP", "--baud", "9600"}, 1, "--baud"},
        TErrorCase{
            "BothOnStandardOutput", {"NOP", "--json", "-", "--csv", "-"}, 1, "cannot both go to standard output"},
        TErrorCase{"UnknownOption", {"NOP", "--fast"}, 1, "--fast"}),
    [](const ::testing::TestParamInfo<TErrorCase>& Info) { return std::string(Info.param.Label); });

}  // namespace
