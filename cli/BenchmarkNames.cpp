/*
 * Turns names given on the command line into catalogue indices. Each wanted name is normalised by
 * ComparableName, stripped of quotes and compared with up to three forms of every catalogue name
 * built by NameForms. Exactly one match is accepted. No match, or several, throws EVelmoraError
 * whose text lists the nearest names from Closest: those containing the wanted text, otherwise the
 * three nearest by edit distance.
 */
#include "BenchmarkNames.h"

#include <algorithm>
#include <cctype>

#include "engine/Error.h"

std::string ComparableName(const std::string& Name) {
  std::size_t First = Name.find_first_not_of(' '), Last = Name.find_last_not_of(' ');
  // An empty or all-blank name gives the empty string, because find_first_not_of returns npos.
  // Only spaces are trimmed, not tabs.
  std::string Text = First == std::string::npos ? std::string() : Name.substr(First, Last - First + 1);
  // Only one trailing "()" is dropped, after trimming: "  Foo() " becomes "foo".
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "()") == 0) Text.resize(Text.size() - 2);
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text;
}

namespace {

// The forms a catalogue name is known by, compared without quotes: the whole name, the name without
// its argument list, and the name with the argument text but without the parentheses.
std::vector<std::string> NameForms(const std::string& CatalogueName) {
  auto Unquoted = [](std::string Text) {
    std::erase(Text, '\'');
    std::erase(Text, '"');
    return Text;
  };
  // A catalogue name ending in "()" has already lost it here, so it yields only its single whole
  // form.
  const std::string Name = Unquoted(ComparableName(CatalogueName));
  std::vector<std::string> Forms = {Name};
  const std::size_t Open = Name.find('(');
  // Example: ADC_SetCal(':AUTO:') becomes "adc_setcal(:auto:)", which yields "adc_setcal" and
  // "adc_setcal:auto:". Name.size() - Open - 2 is the length of the text between the parentheses.
  if (Open != std::string::npos && Name.back() == ')') {
    Forms.push_back(Name.substr(0, Open));
    Forms.push_back(Name.substr(0, Open) + Name.substr(Open + 1, Name.size() - Open - 2));
  }
  return Forms;
}

bool Matches(const std::string& Wanted, const std::string& CatalogueName) {
  // Wanted has already been through ComparableName in FindBenchmarks, so only the quotes are
  // removed here.
  std::string Text = Wanted;
  std::erase(Text, '\'');
  std::erase(Text, '"');
  const std::vector<std::string> Forms = NameForms(CatalogueName);
  return std::find(Forms.begin(), Forms.end(), Text) != Forms.end();
}

// The number of single-character edits from A to B.
std::size_t EditDistance(const std::string& A, const std::string& B) {
  // Single-row Levenshtein: Row holds the previous row, and Diagonal keeps its J-1 entry before it
  // is overwritten. For example, "cat" to "cut" gives 1.
  std::vector<std::size_t> Row(B.size() + 1);
  for (std::size_t J = 0; J <= B.size(); ++J) Row[J] = J;
  for (std::size_t I = 1; I <= A.size(); ++I) {
    std::size_t Diagonal = Row[0];
    Row[0] = I;
    for (std::size_t J = 1; J <= B.size(); ++J) {
      const std::size_t Above = Row[J];
      Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
      Diagonal = Above;
    }
  }
  return Row[B.size()];
}

// The benchmarks nearest to Wanted: those that contain it, else the three at the least edit distance.
std::string Closest(const std::string& Wanted, const std::vector<std::string>& Catalogue) {
  std::vector<std::pair<std::size_t, std::size_t>> Ranked;  // distance, index
  for (std::size_t I = 0; I < Catalogue.size(); ++I) {
    const std::string Name = ComparableName(Catalogue[I]);
    const bool Contains = !Wanted.empty() && Name.find(Wanted) != std::string::npos;
    // A name containing Wanted ranks 0. Every other name ranks at its distance plus one, so even
    // an exact match never ties with a containing name. An empty Wanted never counts as contained.
    Ranked.emplace_back(Contains ? 0 : EditDistance(Wanted, Name) + 1, I);
  }
  std::stable_sort(Ranked.begin(), Ranked.end());
  std::string Text;
  const bool Containing = !Ranked.empty() && Ranked.front().first == 0;
  for (std::size_t K = 0; K < Ranked.size(); ++K) {
    // When any name contains Wanted, all such names are listed; otherwise the first three. Ties
    // fall in catalogue index order.
    if (Containing ? Ranked[K].first != 0 : K == 3) break;
    Text += (Text.empty() ? "" : ", ") + Catalogue[Ranked[K].second];
  }
  return Text;
}

}  // namespace

std::vector<int> FindBenchmarks(const std::vector<std::string>& Names, const std::vector<std::string>& Catalogue) {
  std::vector<int> Indices;
  for (const std::string& Name : Names) {
    const std::string Wanted = ComparableName(Name);
    std::vector<int> Found;
    for (std::size_t I = 0; I < Catalogue.size(); ++I)
      if (Matches(Wanted, Catalogue[I])) Found.push_back(static_cast<int>(I));
    // Duplicate names in Names give duplicate indices.
    if (Found.size() == 1) {
      Indices.push_back(Found.front());
      continue;
    }
    const std::string Kind = Found.empty() ? "No benchmark is named" : "More than one benchmark is named";
    // The message quotes the name as the user typed it, not its comparable form.
    throw EVelmoraError(Kind + " \"" + Name + "\". The closest: " + Closest(Wanted, Catalogue) + ".");
  }
  return Indices;
}
