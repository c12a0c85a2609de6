#include "OutputCheck.h"

#include <filesystem>
#include <fstream>
#include <system_error>


namespace {

namespace fs = std::filesystem;

// Makes and removes a file in Folder: the one test that covers permissions, read-only mounts and
// full quotas alike.
std::string TryFolder(const fs::path& Folder, const std::string& For) {
  std::error_code Error;
  if (!fs::is_directory(Folder.empty() ? fs::path(".") : Folder, Error))
    return "cannot write " + For + ": the folder \"" + Folder.string() + "\" does not exist (make it first)";
  const fs::path Probe = (Folder.empty() ? fs::path(".") : Folder) / ".velmora-run-write-test";
  {
    std::ofstream Out(Probe, std::ios::binary);
    if (!Out || !(Out << 'x') || !Out.flush()) {
      fs::remove(Probe, Error);
      return "cannot write " + For + ": the folder \"" + Folder.string() + "\" takes no new file";
    }
  }
  fs::remove(Probe, Error);
  return "";
}

}  // namespace

std::string OutputProblem(const std::vector<std::string>& Files, const std::vector<std::string>& Folders) {
  std::error_code Error;
  for (const std::string& File : Files) {
    if (File.empty() || File == "-") continue;
    if (fs::is_directory(File, Error)) return "cannot write \"" + File + "\": it is a folder";
    if (std::string Problem = TryFolder(fs::path(File).parent_path(), "\"" + File + "\""); !Problem.empty())
      return Problem;
  }
  for (const std::string& Folder : Folders) {
    if (Folder.empty()) continue;
    if (std::string Problem = TryFolder(Folder, "into \"" + Folder + "\""); !Problem.empty()) return Problem;
  }
  return "";
}

bool SameFile(const std::string& A, const std::string& B) {
  if (A.empty() || B.empty() || A == "-" || B == "-") return false;
  std::error_code Error;
  const fs::path X = fs::weakly_canonical(fs::absolute(A, Error), Error);
  if (Error) return A == B;
  const fs::path Y = fs::weakly_canonical(fs::absolute(B, Error), Error);
  if (Error) return A == B;
  return X.lexically_normal() == Y.lexically_normal();
}
