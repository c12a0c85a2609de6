#pragma once
// Reading what velmora-run wrote, without its code: the CSV's rows and the figures that follow
// from them, worked out here from the definitions (nearest rank, population deviation).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace velmora_test {

struct TCsvRow {
  int64_t Repeat = 0;  // 0 without a repeat (or block) column
  int64_t Pass = 0;
  std::string StartUs, EndUs;
  int64_t DurationNs = 0;
  uint32_t Status = 0;
};

// The header and the rows; the header decides whether there is a repeat column.
inline std::vector<TCsvRow> CsvRows(const std::string& Text, std::string* Header = nullptr) {
  std::vector<TCsvRow> Rows;
  std::istringstream In(Text);
  std::string Line;
  std::getline(In, Line);
  if (Header != nullptr) *Header = Line;
  const bool Repeats = Line.rfind("repeat,", 0) == 0 || Line.rfind("block,", 0) == 0;
  while (std::getline(In, Line)) {
    std::vector<std::string> F;
    std::istringstream L(Line);
    for (std::string Field; std::getline(L, Field, ',');) F.push_back(Field);
    if (Line.back() == ',') F.push_back("");
    const std::size_t O = Repeats ? 1 : 0;
    if (F.size() != 5 + O) continue;
    TCsvRow Row;
    Row.Repeat = Repeats ? std::stoll(F[0]) : 0;
    Row.Pass = std::stoll(F[O]);
    Row.StartUs = F[O + 1];
    Row.EndUs = F[O + 2];
    Row.DurationNs = std::stoll(F[O + 3]);
    Row.Status = static_cast<uint32_t>(std::stoul(F[O + 4]));
    Rows.push_back(Row);
  }
  return Rows;
}

// The p-th percentile (p in percent) by nearest rank of ascending values: the smallest value with at
// least p % of the values at or below it.
inline int64_t NearestRankValue(const std::vector<int64_t>& Ascending, double Percent) {
  const double N = static_cast<double>(Ascending.size());
  auto Rank = static_cast<std::size_t>(std::ceil(Percent / 100.0 * N - 1e-9));
  Rank = std::clamp<std::size_t>(Rank, 1, Ascending.size());
  return Ascending[Rank - 1];
}

// The one file of the folder whose name ends in Suffix; "" when there is none or more than one.
inline std::string OnlyFileEndingIn(const std::filesystem::path& Folder, const std::string& Suffix) {
  std::string Found;
  int Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.size() >= Suffix.size() && Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) == 0) {
      Found = Entry.path().string();
      ++Count;
    }
  }
  return Count == 1 ? Found : "";
}

}  // namespace velmora_test
