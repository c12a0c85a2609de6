/*
 * Describes a regular file by path, size, modification time in milliseconds and the SHA-256 of its
 * contents, in lowercase hex. Every field comes from the one opened descriptor. A failure gives
 * nullopt, with the reason in Why when given.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

std::string Hex(const unsigned char* Bytes, unsigned Count) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (unsigned I = 0; I < Count; ++I) {
    // High nibble first, so byte 0xa5 gives "a5".
    Text += Digits[Bytes[I] >> 4];
    Text += Digits[Bytes[I] & 15];
  }
  return Text;
}

}  // namespace

std::optional<TFileIdentity> ReadFileIdentity(const std::string& Path, std::string* Why) {
  const auto Fail = [Why](const std::string& Text) -> std::optional<TFileIdentity> {
    if (Why != nullptr) *Why = Text;
    return std::nullopt;
  };
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return Fail(std::strerror(errno));
  // Closes the descriptor on every return path, the failures included.
  const std::unique_ptr<int, void (*)(int*)> Closer(new int(Fd), [](int* F) {
    ::close(*F);
    delete F;
  });
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) return Fail(std::strerror(errno));
  // The type is checked on the opened descriptor, so directories and devices fail with this text.
  if (!S_ISREG(Info.st_mode)) return Fail("not a regular file");
  TFileIdentity Id;
  Id.Path = Path;
  Id.Size = static_cast<int64_t>(Info.st_size);
  // Nanoseconds are cut to milliseconds, e.g. 12 s and 999,999,999 ns give 12,999 ms.
  Id.ModifiedUnixMs = static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000 + Info.st_mtim.tv_nsec / 1'000'000;
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> Context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!Context || EVP_DigestInit_ex(Context.get(), EVP_sha256(), nullptr) != 1) return Fail("no SHA-256 digest");
  unsigned char Buffer[65536];
  for (;;) {
    // Reads 64 KB at a time, and an interrupted read is retried.
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return Fail(std::strerror(errno));
    if (Got == 0) break;
    EVP_DigestUpdate(Context.get(), Buffer, static_cast<std::size_t>(Got));
  }
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned Length = 0;
  if (EVP_DigestFinal_ex(Context.get(), Digest, &Length) != 1) return Fail("no SHA-256 digest");
  // SHA-256 gives 32 bytes, so 64 hex digits.
  Id.Sha256 = Hex(Digest, Length);
  return Id;
}

}  // namespace platform
