#include "engine/files/FileSet.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/ReplaceFile.h"

namespace {

std::string ErrorText(const std::string& Path, int Error) {
  return "Cannot write file \"" + Path + "\". " + std::strerror(Error);
}

std::string TemporaryName(const std::string& Path, const char* Kind) {
  static std::atomic<unsigned> Counter{0};
  return Path + "." + Kind + "-" + std::to_string(platform::ProcessId()) + "-" + std::to_string(Counter++);
}

// A file being written under a temporary name next to its final one; removed unless placed.
class TPendingFile {
 public:
  explicit TPendingFile(const std::string& Path) : Path_(Path), Temp_(TemporaryName(Path, "tmp")) {
    Fd_ = platform::CreateNewFile(Temp_);
    if (Fd_ < 0) throw std::runtime_error(ErrorText(Path_, errno));
  }
  ~TPendingFile() {
    if (Fd_ >= 0) platform::CloseFile(Fd_);
    if (!Placed_) platform::RemoveFile(Temp_);
  }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  void Write(std::string_view Data) {
    while (!Data.empty()) {
      const long Done = platform::WriteToFile(Fd_, Data.data(), Data.size());
      if (Done < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(ErrorText(Path_, errno));
      }
      Data.remove_prefix(static_cast<std::size_t>(Done));
    }
  }
  // Everything is on the disk and the descriptor closed; only the placing is left.
  void Finish() {
    if (platform::SyncFile(Fd_) != 0 && errno != EINVAL) throw std::runtime_error(ErrorText(Path_, errno));
    const int Fd = Fd_;
    Fd_ = -1;
    if (platform::CloseFile(Fd) != 0) throw std::runtime_error(ErrorText(Path_, errno));
  }
  // An earlier file of the final name is moved aside first, to be put back by Undo or removed by
  // Forget; the move of the new file is then a rename onto a free name.
  void Place() {
    if (platform::PathKind(Path_) == platform::TPathKind::File) {
      const std::string Aside = TemporaryName(Path_, "old");
      if (platform::MoveIntoPlace(Path_, Aside) != 0) throw std::runtime_error(ErrorText(Path_, errno));
      Aside_ = Aside;
    }
    if (platform::MoveIntoPlace(Temp_, Path_) != 0) {
      const int Error = errno;
      Undo();
      throw std::runtime_error(ErrorText(Path_, Error));
    }
    Placed_ = true;
  }
  void Undo() noexcept {
    if (Placed_) platform::RemoveFile(Path_);
    if (!Aside_.empty()) platform::MoveIntoPlace(Aside_, Path_);
    Aside_.clear();
    Placed_ = false;
  }
  void Forget() noexcept {
    if (!Aside_.empty()) platform::RemoveFile(Aside_);
  }

 private:
  std::string Path_;
  std::string Temp_;
  std::string Aside_;
  int Fd_ = -1;
  bool Placed_ = false;
};

}  // namespace

void WriteFilesTogether(const std::vector<TFileToWrite>& Files) {
  for (const TFileToWrite& File : Files)
    if (platform::PathKind(File.Path) == platform::TPathKind::Other)
      throw std::runtime_error(ErrorText(File.Path, EISDIR));
  std::vector<std::unique_ptr<TPendingFile>> Pending;
  for (const TFileToWrite& File : Files) {
    Pending.push_back(std::make_unique<TPendingFile>(File.Path));
    TPendingFile& P = *Pending.back();
    File.Content([&P](std::string_view Data) { P.Write(Data); });
    P.Finish();
  }
  std::size_t Placed = 0;
  try {
    for (; Placed < Pending.size(); ++Placed) Pending[Placed]->Place();
  } catch (...) {
    while (Placed-- > 0) Pending[Placed]->Undo();
    throw;
  }
  for (const auto& P : Pending) P->Forget();
}
