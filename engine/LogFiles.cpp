/*
 * Writes a run's pass durations to two text logs and turns a time into a day count since
 * 1899-12-30. SaveLogFiles writes the sorted passes first and then the raw ones, both through
 * WriteLog, one duration per CRLF line. WriteLog collects lines in a chunk of about 1 MiB before
 * each write, and throws EVelmoraError with the system's message when the file cannot be opened,
 * written or closed.
 */
#include "LogFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "FloatText.h"
#include "Error.h"

std::string DateTimeNumber(double LocalEpochSeconds, char DecimalSeparator) {
  // Noon of 1970-01-01 (43200 seconds) gives 25569.5, written "25569,5" when the separator is a
  // comma.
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
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  tm Local{};
  const time_t Seconds = Now.tv_sec;
  localtime_r(&Seconds, &Local);
  // tm_gmtoff shifts UTC seconds to local ones: at UTC+01:00 it adds 3600, so the day count
  // follows the local clock.
  const double LocalSeconds = static_cast<double>(Now.tv_sec + Local.tm_gmtoff) + Now.tv_nsec / 1e9;
  return DateTimeNumber(LocalSeconds, DecimalSeparator);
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
  std::string Chunk;
  Chunk.reserve(1 << 20);
  for (const TTimedPass& Pass : Passes) {
    Chunk += FloatText(Duration(Pass));
    Chunk += "\r\n";
    // The chunk is written once it comes within 64 bytes of the 1 MiB reserved, then emptied and
    // reused.
    if (Chunk.size() > (1 << 20) - 64) {
      if (std::fwrite(Chunk.data(), 1, Chunk.size(), File.get()) != Chunk.size()) Fail(errno);
      Chunk.clear();
    }
  }
  if (!Chunk.empty() && std::fwrite(Chunk.data(), 1, Chunk.size(), File.get()) != Chunk.size()) Fail(errno);
  // release() passes the handle to fclose itself so the deleter does not close it a second time; a
  // failure to flush buffered data shows up here.
  if (std::fclose(File.release()) != 0) Fail(errno);
}

}  // namespace

void SaveLogFiles(const TbufType& Rec, const std::string& Folder, const std::function<std::string()>& DateTimeText) {
  // A record without sorted passes writes neither log.
  if (Rec.SortedPasses.empty()) return;
  WriteLog(Rec.SortedPasses, Folder + "/Velmora_" + DateTimeText() + ".sortedlog");
  WriteLog(Rec.Passes, Folder + "/Velmora_" + DateTimeText() + ".rawlog");
}
