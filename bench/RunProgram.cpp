/*
 * Forks velmora-run with its standard output on a pipe and LD_LIBRARY_PATH set to VELMORA_SIM_DIR,
 * hands the parent each line read from that pipe, then reaps the child; a failed exec shows as
 * exit status 127.
 */
#include "RunProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int RunProgram(const std::vector<std::string>& Args, const std::function<void(const std::string&)>& Line) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Child = fork();
  if (Child < 0) {
    close(Pipe[0]);
    close(Pipe[1]);
    return -1;
  }
  if (Child == 0) {
    dup2(Pipe[1], 1);
    close(Pipe[0]);
    close(Pipe[1]);
    setenv("LD_LIBRARY_PATH", VELMORA_SIM_DIR, 1);
    std::vector<std::string> Copy = {VELMORA_RUN_PATH};
    Copy.insert(Copy.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& A : Copy) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  // The parent must drop its own write end, or getline would never see end of file once the child
  // exits.
  close(Pipe[1]);
  FILE* In = fdopen(Pipe[0], "r");
  if (In == nullptr) {
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    return -1;
  }
  char* Buffer = nullptr;
  size_t Size = 0;
  for (ssize_t Got; (Got = getline(&Buffer, &Size, In)) > 0;) Line(std::string(Buffer, static_cast<std::size_t>(Got)));
  free(Buffer);
  fclose(In);
  int Status = 0;
  waitpid(Child, &Status, 0);
  return Status;
}
