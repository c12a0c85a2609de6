#include "Migrations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace platform {

// Linux keeps the count in the thread's scheduler statistics ("se.nr_migrations"), where the kernel
// has them; the performance-event counter for migrations is closed to ordinary users on most systems.
std::optional<int64_t> ThreadMigrations() noexcept {
  const int Fd = open("/proc/thread-self/sched", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  char Text[4096];
  std::size_t Used = 0;
  while (Used + 1 < sizeof Text) {
    const ssize_t Got = read(Fd, Text + Used, sizeof Text - 1 - Used);
    if (Got <= 0) break;
    Used += static_cast<std::size_t>(Got);
  }
  close(Fd);
  Text[Used] = '\0';
  const char* Line = std::strstr(Text, "se.nr_migrations");
  if (Line == nullptr) return std::nullopt;
  const char* Colon = std::strchr(Line, ':');
  if (Colon == nullptr) return std::nullopt;
  const char* P = Colon + 1;
  while (*P == ' ' || *P == '\t') ++P;
  if (*P < '0' || *P > '9') return std::nullopt;
  int64_t Count = 0;
  for (; *P >= '0' && *P <= '9'; ++P) Count = Count * 10 + (*P - '0');
  return Count;
}

}  // namespace platform
