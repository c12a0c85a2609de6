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

std::string SharedFileProblem(const std::vector<TOutputFile>& Files) {
  for (std::size_t I = 0; I < Files.size(); ++I)
    for (std::size_t J = I + 1; J < Files.size(); ++J)
      if (SameFile(Files[I].Path, Files[J].Path))
        return Files[I].Source + " \"" + Files[I].Path + "\" and " + Files[J].Source + " \"" + Files[J].Path +
               "\" are one file: --json, --csv and --summary must name different files.";
  return "";
}

namespace {

// Why a path of that type takes no file written whole and renamed; "" for a regular file or none.
std::string TypeProblem(fs::file_type Type) {
  switch (Type) {
    case fs::file_type::directory:
      return "it is a folder";
    case fs::file_type::character:
    case fs::file_type::block:
      return "it is a device, not a file";
    case fs::file_type::fifo:
      return "it is a named pipe (FIFO), not a file";
    case fs::file_type::socket:
      return "it is a socket, not a file";
    case fs::file_type::none:
    case fs::file_type::not_found:
    case fs::file_type::regular:
    case fs::file_type::symlink:
      return "";
    default:
      return "it is not a file";
  }
}

// /dev/stdout and its kin, and where they lead: a descriptor of a process under /proc.
bool IsStandardStream(const std::string& Path) {
  for (const char* Name : {"/dev/stdout", "/dev/stderr", "/dev/stdin", "/dev/fd/"})
    if (Path.rfind(Name, 0) == 0) return true;
  return Path.rfind("/proc/", 0) == 0 && Path.find("/fd/") != std::string::npos;
}

}  // namespace

std::string NotAFileProblem(const std::vector<TOutputFile>& Files) {
  for (const TOutputFile& File : Files) {
    if (File.Path.empty() || File.Path == "-") continue;
    std::error_code Error;
    std::string Problem = TypeProblem(fs::status(File.Path, Error).type());
    // A stream of the program (standard output, even when it goes to a file), which "-" writes to:
    // a rename would replace the link itself.
    if (IsStandardStream(File.Path) ||
        (!Problem.empty() && IsStandardStream(fs::weakly_canonical(fs::absolute(File.Path, Error), Error).string())))
      Problem = "it is a standard stream of this program, not a file (\"-\" writes to standard output)";
    if (Problem.empty()) continue;
    return "cannot write " + File.Source + " \"" + File.Path + "\": " + Problem +
           "; a file is written whole under another name and then renamed into place";
  }
  return "";
}
