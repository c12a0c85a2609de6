#include "Migrations.h"

namespace platform {

// Windows counts no processor migrations of a thread that a program can read.
std::optional<int64_t> ThreadMigrations() noexcept { return std::nullopt; }

}  // namespace platform
