// --isolate against a run in velmora-run's own process: p50 and p99 of the NOP floor and of
// DIO_ReadAll() on the USB substitute, in rounds that alternate the two (A B B A ...) so that a
// drift of the machine meets both alike; the median of each figure over the rounds, and the load
// average before and after. Goal: the isolated figures within the rounds' own spread of the others.
// Usage: bench_isolate [rounds] (10 unless given)
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "platform/LoadAverage.h"

namespace {

// velmora-run's JSON of one run on standard output.
nlohmann::json RunJson(const std::vector<std::string>& Args) {
  std::string Text;
  const int Status = RunProgram(Args, [&Text](const std::string& Line) { Text += Line; });
  if (Status == -1 || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(stderr, "velmora-run ended with %d\n", Status);
    std::exit(1);
  }
  return nlohmann::json::parse(Text);
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const std::size_t H = V.size() / 2;
  return V.size() % 2 == 1 ? V[H] : (V[H - 1] + V[H]) / 2.0;
}

struct TSide {
  std::vector<double> P50, P99;
};

void Measure(const char* Benchmark, const char* Passes, int Rounds) {
  TSide Sides[2];  // 0 in process, 1 isolated
  for (int R = 0; R < Rounds; ++R) {
    for (int K = 0; K < 2; ++K) {
      const int Side = (R % 2 == 0) == (K == 0) ? 0 : 1;
      std::vector<std::string> Args = {Benchmark, "-n", Passes, "--quiet", "--json", "-"};
      if (Side == 1) Args.push_back("--isolate");
      const nlohmann::json J = RunJson(Args);
      Sides[Side].P50.push_back(J["percentiles_ns"]["50"].get<double>());
      Sides[Side].P99.push_back(J["percentiles_ns"]["99"].get<double>());
    }
  }
  for (int Side = 0; Side < 2; ++Side) {
    const TSide& S = Sides[Side];
    std::printf(
        "%-14s %-11s p50 median %9.0f ns (rounds %9.0f .. %9.0f)   p99 median %9.0f ns (rounds %9.0f .. %9.0f)\n",
        Benchmark, Side == 0 ? "in process" : "--isolate", Median(S.P50), *std::min_element(S.P50.begin(), S.P50.end()),
        *std::max_element(S.P50.begin(), S.P50.end()), Median(S.P99), *std::min_element(S.P99.begin(), S.P99.end()),
        *std::max_element(S.P99.begin(), S.P99.end()));
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  const int Rounds = Argc > 1 ? std::atoi(Argv[1]) : 10;
  const auto LoadBefore = platform::LoadAverage();
  Measure("NOP", "1000000", Rounds);
  Measure("DIO_ReadAll()", "20000", Rounds);
  const auto LoadAfter = platform::LoadAverage();
  std::printf("load average (1 min): %.2f before, %.2f after; %d rounds of each side\n", LoadBefore.value_or(-1.0),
              LoadAfter.value_or(-1.0), Rounds);
  return 0;
}
