#include "LogFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "FloatText.h"
#include "Error.h"
#include "platform/DesktopFolder.h"
#include "platform/LocalTime.h"

std::string DateTimeNumber(double LocalEpochSeconds, char DecimalSeparator) {
  const double Days = LocalEpochSeconds / 86400.0 + 25569.0;  // 25569: 1899-12-30 to 1970-01-01
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.15g", Days);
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
  std::string Chunk;
  Chunk.reserve(1 << 20);
  for (const TTimedPass& Pass : Passes) {
    Chunk += FloatText(Duration(Pass));
    Chunk += "\r\n";
    if (Chunk.size() > (1 << 20) - 64) {
      if (std::fwrite(Chunk.data(), 1, Chunk.size(), File.get()) != Chunk.size()) Fail(errno);
      Chunk.clear();
    }
  }
  if (!Chunk.empty() && std::fwrite(Chunk.data(), 1, Chunk.size(), File.get()) != Chunk.size()) Fail(errno);
  if (std::fclose(File.release()) != 0) Fail(errno);
}

}  // namespace

void SaveLogFiles(const TbufType& Rec, const std::string& Folder, const std::function<std::string()>& DateTimeText) {
  if (Rec.SortedPasses.empty()) return;
  WriteLog(Rec.SortedPasses, Folder + platform::PathSeparator + "Velmora_" + DateTimeText() + ".sortedlog");
  WriteLog(Rec.Passes, Folder + platform::PathSeparator + "Velmora_" + DateTimeText() + ".rawlog");
}
