#include "ConventionCheck.h"

#if defined(_WIN32) && defined(__i386__)
// The words are pushed last first onto a stack aligned to 16 bytes at the call, as the compiler's
// own calls are. ebx, esi, edi and ebp are kept by both conventions, so they can hold what the call
// must not change.
extern "C" __attribute__((naked, noinline)) uint32_t ZarCallWithWords(uintptr_t, const uint32_t*, uint32_t, int32_t*) {
  asm("push %ebp\n\t"
      "mov %esp, %ebp\n\t"
      "push %ebx\n\t"
      "push %esi\n\t"
      "push %edi\n\t"
      "mov 12(%ebp), %esi\n\t"
      "mov 16(%ebp), %ecx\n\t"
      "mov %esp, %ebx\n\t"
      "lea (,%ecx,4), %eax\n\t"
      "sub %eax, %esp\n\t"
      "and $-16, %esp\n\t"
      "add %eax, %esp\n\t"
      "1:\n\t"
      "test %ecx, %ecx\n\t"
      "jz 2f\n\t"
      "dec %ecx\n\t"
      "pushl (%esi,%ecx,4)\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "mov %esp, %edi\n\t"
      "call *8(%ebp)\n\t"
      "mov %esp, %ecx\n\t"
      "sub %edi, %ecx\n\t"
      "mov 20(%ebp), %edx\n\t"
      "mov %ecx, (%edx)\n\t"
      "mov %ebx, %esp\n\t"
      "pop %edi\n\t"
      "pop %esi\n\t"
      "pop %ebx\n\t"
      "pop %ebp\n\t"
      "ret");
}
#endif
