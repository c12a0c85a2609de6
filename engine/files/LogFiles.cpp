#include "engine/files/LogFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Error.h"
#include "engine/FloatText.h"
#include "engine/TickText.h"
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

void WriteLog(const std::vector<TTimedPass>& Passes, const std::string& Path) {
  struct TCloser {
    void operator()(FILE* F) const { std::fclose(F); }
  };
  std::unique_ptr<FILE, TCloser> File(std::fopen(Path.c_str(), "wb"));
  auto Fail = [&Path](int Error) {
    throw EVelmoraError("Cannot create file \"" + Path + "\". " + std::strerror(Error));
  };
  if (!File) Fail(errno);
  // The lines go into one buffer, written whenever less than a line's room is left.
  constexpr std::size_t BufferBytes = std::size_t{1} << 20;
  constexpr std::size_t LineRoom = DurationTextMaxChars + 2;
  std::unique_ptr<char[]> Buffer(new char[BufferBytes]);
  char* const Begin = Buffer.get();
  char* const Limit = Begin + (BufferBytes - LineRoom);
  char* At = Begin;
  const char Separator = Engine.DecimalSeparator;
  const int64_t PerSecond = Engine.PerfFrequency;
  auto Flush = [&] {
    const std::size_t Bytes = static_cast<std::size_t>(At - Begin);
    if (Bytes != 0 && std::fwrite(Begin, 1, Bytes, File.get()) != Bytes) Fail(errno);
    At = Begin;
  };
  for (const TTimedPass& Pass : Passes) {
    At = DurationTextTo(At, Duration(Pass), PerSecond, 2, Separator);
    *At++ = '\r';
    *At++ = '\n';
    if (At > Limit) Flush();
  }
  Flush();
  if (std::fclose(File.release()) != 0) Fail(errno);
}

}  // namespace

void SaveLogFiles(const TbufType& Rec, const std::string& Folder, const std::function<std::string()>& DateTimeText) {
  if (Rec.SortedPasses.empty()) return;
  WriteLog(Rec.SortedPasses, Folder + platform::PathSeparator + "Velmora_" + DateTimeText() + ".sortedlog");
  WriteLog(Rec.Passes, Folder + platform::PathSeparator + "Velmora_" + DateTimeText() + ".rawlog");
}
