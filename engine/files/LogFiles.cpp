#include "engine/files/LogFiles.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "engine/Error.h"
#include "engine/FloatText.h"
#include "engine/TickText.h"
#include "engine/files/FileSet.h"
#include "platform/DesktopFolder.h"
#include "platform/LocalTime.h"

std::string DateTimeNumber(double LocalEpochSeconds, char DecimalSeparator) {
  const double Days = LocalEpochSeconds / 86400.0 + 25569.0;  // 25569: 1899-12-30 to 1970-01-01
  // 15 significant digits as %.15g gives them, but always with a point whatever the C library's
  // locale; the point then becomes the separator asked for.
  char Buf[64];
  const std::to_chars_result End = std::to_chars(Buf, Buf + sizeof Buf - 1, Days, std::chars_format::general, 15);
  *End.ptr = 0;
  for (char* P = Buf; *P != 0; ++P)
    if (*P == '.') *P = DecimalSeparator;
  return Buf;
}

std::string NowDateTimeNumber(char DecimalSeparator) {
  return DateTimeNumber(platform::LocalEpochSeconds(), DecimalSeparator);
}

namespace {

// The lines go into one buffer, handed on whenever less than a line's room is left.
TFileToWrite LogFile(const std::vector<TTimedPass>& Passes, const std::string& Path) {
  return {Path, [&Passes](const std::function<void(std::string_view)>& Sink) {
            constexpr std::size_t BufferBytes = std::size_t{1} << 20;
            constexpr std::size_t LineRoom = DurationTextMaxChars + 2;
            std::unique_ptr<char[]> Buffer(new char[BufferBytes]);
            char* const Begin = Buffer.get();
            char* const Limit = Begin + (BufferBytes - LineRoom);
            char* At = Begin;
            const char Separator = Engine.DecimalSeparator;
            const int64_t PerSecond = Engine.PerfFrequency;
            for (const TTimedPass& Pass : Passes) {
              At = DurationTextTo(At, Duration(Pass), PerSecond, 2, Separator);
              *At++ = '\r';
              *At++ = '\n';
              if (At > Limit) {
                Sink(std::string_view(Begin, static_cast<std::size_t>(At - Begin)));
                At = Begin;
              }
            }
            if (At != Begin) Sink(std::string_view(Begin, static_cast<std::size_t>(At - Begin)));
          }};
}

// Folder/Velmora_<number>Extension, read from the clock again while it names a file of the set:
// two records saved within one step of the clock's number get names of their own.
std::string LogPath(const std::string& Folder, const char* Extension, const std::function<std::string()>& DateTimeText,
                    const std::vector<TFileToWrite>& Taken) {
  const auto Named = [&Folder, Extension](const std::string& Stamp) {
    return Folder + platform::PathSeparator + "Velmora_" + Stamp + Extension;
  };
  const auto Free = [&Taken](const std::string& Path) {
    return std::none_of(Taken.begin(), Taken.end(), [&Path](const TFileToWrite& F) { return F.Path == Path; });
  };
  std::string Stamp = DateTimeText();
  for (int Reads = 0; !Free(Named(Stamp)) && Reads < 100000; ++Reads) Stamp = DateTimeText();
  // A clock that stands still (or a test's fixed number): the name is told apart by a count.
  for (int Count = 2; !Free(Named(Stamp)); ++Count) Stamp = DateTimeText() + "_" + std::to_string(Count);
  return Named(Stamp);
}

}  // namespace

void AddLogFiles(const TbufType& Rec, const std::string& Folder, std::vector<TFileToWrite>& Files,
                 const std::function<std::string()>& DateTimeText) {
  if (Rec.SortedPasses.empty()) return;
  std::string Sorted = LogPath(Folder, ".sortedlog", DateTimeText, Files);
  Files.push_back(LogFile(Rec.SortedPasses, Sorted));
  std::string Raw = LogPath(Folder, ".rawlog", DateTimeText, Files);
  Files.push_back(LogFile(Rec.Passes, Raw));
}

std::vector<std::string> SaveLogFiles(const TbufType& Rec, const std::string& Folder,
                                      const std::function<std::string()>& DateTimeText) {
  std::vector<TFileToWrite> Files;
  AddLogFiles(Rec, Folder, Files, DateTimeText);
  std::vector<std::string> Written;
  for (const TFileToWrite& File : Files) Written.push_back(File.Path);
  if (Files.empty()) return Written;
  try {
    WriteFilesTogether(Files);
  } catch (const std::bad_alloc&) {
    throw EVelmoraError("Cannot write file \"" + Written.front() + "\". There is not enough memory.");
  } catch (const std::runtime_error& E) {
    throw EVelmoraError(E.what());
  }
  return Written;
}
