/*
 * Writes a set of files so that none takes its final name until all are complete. Each file is
 * created under a hidden temporary name in its target folder, filled through its Content callback,
 * and synced. After that, the folders are locked in identity order, each temporary is renamed over
 * its final name, and the folders are synced. TPendingFile owns one temporary's descriptor and
 * removes the temporary when destroyed unless it was placed, so any throw before placement cleans
 * up as Pending unwinds. Every target folder is swept of leftover temporary names before anything
 * new is created.
 */
#include "engine/files/FileSet.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/DesktopFolder.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr std::string_view TemporaryPrefix = ".velmora-";
constexpr std::string_view TemporarySuffix = ".tmp";

// What ends in ": " so that the system's error text follows it directly.
std::string ErrorText(const std::string& Path, const std::string& What, int Error) {
  return "Cannot write file \"" + Path + "\". " + What + std::strerror(Error);
}

// A separator is added unless Folder already ends in '/' or the platform separator. An empty
// Folder gets none and yields Name alone; "out" and "a.json" give "out" + separator + "a.json".
std::string InFolder(const std::string& Folder, std::string_view Name) {
  const char Last = Folder.empty() ? platform::PathSeparator : Folder.back();
  return Folder + (Last == '/' || Last == platform::PathSeparator ? "" : std::string(1, platform::PathSeparator)) +
         std::string(Name);
}

// A hidden name in the final name's folder, so that the rename stays within one file system.
std::string TemporaryName(const std::string& Folder) {
  // The process id and a per-process atomic counter keep names apart across processes and threads,
  // for example ".velmora-4321-0.tmp".
  static std::atomic<unsigned> Counter{0};
  return InFolder(Folder, std::string(TemporaryPrefix) + std::to_string(platform::ProcessId()) + "-" +
                              std::to_string(Counter++) + std::string(TemporarySuffix));
}

void RemoveAbandoned(const std::string& Folder) {
  for (const std::string& Name : platform::FolderNames(Folder))
    if (IsTemporaryName(Name)) platform::RemoveIfAbandoned(InFolder(Folder, Name));
}

// A file being written under a temporary name next to its final one; removed unless placed.
class TPendingFile {
 public:
  explicit TPendingFile(const std::string& Path) : Path_(Path) {
    const std::string Folder = platform::FolderOf(Path);
    // A name taken by another writer (or freed under us) is tried again with the next number.
    for (int Attempt = 0; Fd_ < 0; ++Attempt) {
      Temp_ = TemporaryName(Folder);
      Fd_ = platform::CreateTemporaryFile(Temp_);
      if (Fd_ < 0 && (errno != EEXIST || Attempt == 100))
        throw std::runtime_error(ErrorText(Path_, "It cannot be created: ", errno));
    }
  }
  ~TPendingFile() {
    if (Fd_ >= 0) platform::CloseFile(Fd_);
    // This runs on every throw path and deletes the temporary unless Place succeeded.
    if (!Placed_) platform::RemoveFile(Temp_);
  }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  void Write(std::string_view Data) {
    while (!Data.empty()) {
      // A short write loops on with the remaining bytes, and EINTR retries the same piece.
      const long Done = platform::WriteToFile(Fd_, Data.data(), Data.size());
      if (Done < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(ErrorText(Path_, "Writing failed: ", errno));
      }
      Data.remove_prefix(static_cast<std::size_t>(Done));
    }
  }
  // Everything is on the disk; only the rename is left. The file stays open, and so held against
  // other saves' clean-up, until it has its final name.
  void Finish() {
    // An EINVAL result is passed over instead of being thrown.
    if (platform::SyncFile(Fd_) != 0 && errno != EINVAL)
      throw std::runtime_error(ErrorText(Path_, "Flushing it to the disk failed: ", errno));
  }
  void Place() {
    if (platform::MoveIntoPlace(Temp_, Path_) != 0)
      throw std::runtime_error(ErrorText(Path_, "It cannot be put in place: ", errno));
    // Placed_ is set before the close so that the destructor never removes the name, and Fd_ is
    // cleared first so that the destructor does not close it again.
    Placed_ = true;
    const int Fd = Fd_;
    Fd_ = -1;
    platform::CloseFile(Fd);
  }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
  std::string Temp_;
  int Fd_ = -1;
  bool Placed_ = false;
};

// The folders of a set, each held against other saves' renames while this one renames; taken in one
// order by every save, so that two saves never wait for each other.
class TFolderLocks {
 public:
  explicit TFolderLocks(const std::set<std::string>& Folders) {
    // Keying by identity gives two spellings of one folder a single lock, and the sorted map fixes
    // the order every save takes. A folder whose identity is empty is not locked.
    std::map<std::string, std::string> ByIdentity;
    for (const std::string& Folder : Folders) {
      const std::string Identity = platform::FolderIdentity(Folder);
      if (!Identity.empty()) ByIdentity.emplace(Identity, Folder);
    }
    for (const auto& [Identity, Folder] : ByIdentity) Locks_.push_back(platform::LockFolder(Folder, Identity));
  }
  ~TFolderLocks() {
    // Locks are released in the reverse of the order they were taken.
    for (auto L = Locks_.rbegin(); L != Locks_.rend(); ++L) platform::UnlockFolder(*L);
  }
  TFolderLocks(const TFolderLocks&) = delete;
  TFolderLocks& operator=(const TFolderLocks&) = delete;

 private:
  std::vector<std::intptr_t> Locks_;
};

}  // namespace

bool IsTemporaryName(std::string_view Name) noexcept {
  // The name must be strictly longer than prefix plus suffix, so ".velmora-.tmp" alone does not
  // match.
  return Name.size() > TemporaryPrefix.size() + TemporarySuffix.size() &&
         Name.substr(0, TemporaryPrefix.size()) == TemporaryPrefix &&
         Name.substr(Name.size() - TemporarySuffix.size()) == TemporarySuffix;
}

void WriteFilesTogether(const std::vector<TFileToWrite>& Files) {
  std::set<std::string> Folders;
  for (const TFileToWrite& File : Files) {
    // Every target is checked before any temporary exists, so a folder target fails with nothing
    // written.
    if (platform::PathKind(File.Path) == platform::TPathKind::Other)
      throw std::runtime_error("Cannot write file \"" + File.Path +
                               "\". It is no regular file (a folder, a device or a pipe), which a file written whole "
                               "and then renamed into place cannot replace.");
    Folders.insert(platform::FolderOf(File.Path));
  }
  // The sweep runs before this save creates its own temporaries.
  for (const std::string& Folder : Folders) RemoveAbandoned(Folder);
  std::vector<std::unique_ptr<TPendingFile>> Pending;
  try {
    for (const TFileToWrite& File : Files) {
      Pending.push_back(std::make_unique<TPendingFile>(File.Path));
      TPendingFile& P = *Pending.back();
      // A throw from Write leaves through Content and is caught below.
      File.Content([&P](std::string_view Data) { P.Write(Data); });
      P.Finish();
    }
  } catch (const std::runtime_error& E) {
    // A single file's message is passed on unchanged.
    if (Files.size() == 1) throw;
    std::string Text = E.what();
    // For example, "... No space left on device" becomes "... No space left on device. None of
    // "a.json", "a.csv" was written."
    Text += Text.empty() || Text.back() == '.' ? " None of" : ". None of";
    for (std::size_t I = 0; I < Files.size(); ++I)
      Text += std::string(I == 0 ? "" : ",") + " \"" + Files[I].Path + "\"";
    throw std::runtime_error(Text + " was written.");
  }
  {
    // The locks cover only the renames and are released when this block ends, before the folders
    // are synced.
    const TFolderLocks Held(Folders);
    for (std::size_t I = 0; I < Pending.size(); ++I) {
      try {
        Pending[I]->Place();
      } catch (const std::runtime_error& E) {
        std::string Text = E.what();
        if (!Text.empty() && Text.back() != '.') Text += '.';
        // Renames already made are not undone; the message only lists them.
        for (std::size_t Done = 0; Done < I; ++Done) Text += " \"" + Pending[Done]->Path() + "\" was replaced already.";
        for (std::size_t Left = I + 1; Left < Pending.size(); ++Left)
          Text += " \"" + Pending[Left]->Path() + "\" was not written.";
        throw std::runtime_error(Text);
      }
    }
  }
  // This runs after the locks are gone, and a failure here means the final names already hold the
  // new files.
  for (const std::string& Folder : Folders)
    if (platform::SyncFolder(Folder) != 0)
      throw std::runtime_error("The files are in place, but the folder \"" + Folder +
                               "\" cannot be flushed to the disk: " + std::strerror(errno));
}
