#pragma once
// Process and thread priority. High is nice -10 for the process and -20 for the calling thread;
// normal is 0 for both. Lowering a nice value needs CAP_SYS_NICE (or an RLIMIT_NICE that allows
// it), so each call gives 0 when the system granted the value, else errno's value (EACCES or
// EPERM without the right).
//
// Linux keeps a nice value per thread, so the process setting walks every thread of the process
// (threads started meanwhile included) and sets each one. It is all or nothing: when one thread
// refuses, the threads already set go back to the value they had, and the call gives that
// thread's errno; a thread that ends during the walk is passed over. The thread setting then
// changes only the calling thread, and a refused one leaves it as it was.
// Windows: the priority class of the process and the priority of the calling thread.
namespace platform {

int SetProcessPriorityHigh() noexcept;
int SetProcessPriorityNormal() noexcept;
int SetThreadPriorityHigh() noexcept;
int SetThreadPriorityNormal() noexcept;

// What a user can do about a refusal with this errno value, in a few words ("needs CAP_SYS_NICE
// or root"), or "" when the system has nothing to add.
const char* PriorityRefusalHint(int Error) noexcept;

}  // namespace platform
