#pragma once
// Whether the standard error stream is a terminal (where a progress bar can redraw its line).
namespace platform {

bool StandardErrorIsTerminal() noexcept;

}  // namespace platform
