#pragma once
// Process and thread priority. High is nice -10 for the process and -20 for the calling thread;
// normal is 0 for both. Lowering a nice value needs CAP_SYS_NICE (or an RLIMIT_NICE that allows
// it), so each call gives 0 when the system granted the value, else errno's value (EACCES or
// EPERM without the right); a refused call leaves the priority as it was.
namespace platform {

int SetProcessPriorityHigh() noexcept;
int SetProcessPriorityNormal() noexcept;
int SetThreadPriorityHigh() noexcept;
int SetThreadPriorityNormal() noexcept;

}  // namespace platform
