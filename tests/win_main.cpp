// The test runners' main for Windows: GoogleTest's own, after switching standard output to
// binary mode, so that "\n" stays "\n" in the test list that CTest parses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
