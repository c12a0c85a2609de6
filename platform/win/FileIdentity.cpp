/*
 * Builds a file's identity: its path, size, last-write time in Unix milliseconds, SHA-256 of its
 * contents as lowercase hex, and the version from its version resource. The file is opened for
 * reading while others may still read or delete it, and a scoped closer releases the handle on
 * every return. A failure before the digest is finished yields nullopt, with the reason stored
 * through Why when one is given. A missing version resource is not a failure.
 */
#include "FileIdentity.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <vector>

#include "ErrorText.h"

namespace platform {

namespace {

// Two digits per byte, high half first: the byte 0xA5 gives "a5".
std::string Hex(const unsigned char* Bytes, unsigned long Count) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (unsigned long I = 0; I < Count; ++I) {
    Text += Digits[Bytes[I] >> 4];
    Text += Digits[Bytes[I] & 15];
  }
  return Text;
}

// "major.minor.build.revision" of the fixed part of the version resource; empty without one.
std::string FileVersionOf(const std::string& Path) {
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeA(Path.c_str(), &Ignored);
  if (Size == 0) return {};
  std::vector<char> Data(Size);
  if (!GetFileVersionInfoA(Path.c_str(), 0, Size, Data.data())) return {};
  VS_FIXEDFILEINFO* Fixed = nullptr;
  UINT Length = 0;
  if (!VerQueryValueA(Data.data(), "\\", reinterpret_cast<void**>(&Fixed), &Length) || Fixed == nullptr) return {};
  return std::to_string(HIWORD(Fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(Fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(Fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(Fixed->dwFileVersionLS));
}

}  // namespace

std::optional<TFileIdentity> ReadFileIdentity(const std::string& Path, std::string* Why) {
  // The reason is stored only when the caller passed somewhere to put it.
  const auto Fail = [Why](const std::string& Text) -> std::optional<TFileIdentity> {
    if (Why != nullptr) *Why = Text;
    return std::nullopt;
  };
  const HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return Fail(SystemErrorText(GetLastError()));
  struct TCloser {
    HANDLE H;
    ~TCloser() { CloseHandle(H); }
  } Closer{File};
  BY_HANDLE_FILE_INFORMATION Info{};
  if (!GetFileInformationByHandle(File, &Info)) return Fail(SystemErrorText(GetLastError()));
  // A directory opens too, so it is turned away here.
  if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Fail("not a regular file");
  TFileIdentity Id;
  Id.Path = Path;
  Id.Size = static_cast<int64_t>((static_cast<uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow);
  // FILETIME counts 100 ns since 1601.
  const uint64_t Written =
      (static_cast<uint64_t>(Info.ftLastWriteTime.dwHighDateTime) << 32) | Info.ftLastWriteTime.dwLowDateTime;
  // Dividing by 10000 gives milliseconds since 1601, and 11644473600000 milliseconds lie between
  // 1601 and 1970. For example, 116444736000000000 ticks give 0.
  Id.ModifiedUnixMs = static_cast<int64_t>(Written / 10000) - 11644473600000LL;
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
    return Fail("no SHA-256 digest");
  BCRYPT_HASH_HANDLE Hash = nullptr;
  if (BCryptCreateHash(Algorithm, &Hash, nullptr, 0, nullptr, 0, 0) != 0) {
    BCryptCloseAlgorithmProvider(Algorithm, 0);
    return Fail("no SHA-256 digest");
  }
  // The file is hashed in 64 kB pieces, so any size fits in fixed memory.
  unsigned char Buffer[65536];
  bool ReadWhole = true;
  for (;;) {
    DWORD Got = 0;
    if (!ReadFile(File, Buffer, sizeof Buffer, &Got, nullptr)) {
      ReadWhole = false;
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (Got == 0) break;
    BCryptHashData(Hash, Buffer, Got, 0);
  }
  unsigned char Digest[32];
  // The hash and provider are released before either failure is reported, so neither leaks on any
  // path.
  const bool Finished = BCryptFinishHash(Hash, Digest, sizeof Digest, 0) == 0;
  BCryptDestroyHash(Hash);
  BCryptCloseAlgorithmProvider(Algorithm, 0);
  if (!ReadWhole) return Fail(SystemErrorText(GetLastError()));
  if (!Finished) return Fail("no SHA-256 digest");
  Id.Sha256 = Hex(Digest, sizeof Digest);
  Id.FileVersion = FileVersionOf(Path);
  return Id;
}

}  // namespace platform
