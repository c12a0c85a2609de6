#pragma once
// Process and thread priority. High is nice -10 for the process and -20 for the calling thread;
// normal is 0 for both. Results are not checked: without the right to raise priority the run
// simply stays at normal priority.
namespace platform {

void SetProcessPriorityHigh() noexcept;
void SetProcessPriorityNormal() noexcept;
void SetThreadPriorityHigh() noexcept;
void SetThreadPriorityNormal() noexcept;

}  // namespace platform
