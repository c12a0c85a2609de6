#!/usr/bin/python3
"""Guards against a test that passes under wine and still keeps CTest waiting on its output.

Wine's server and the services that the first program of a server starts inherit that program's
standard output and error. A server left running on the prefix (here one started with -p, which
never ends by itself) keeps them alive, so a caller that reads the program's output to its end
would wait until a time-out. After the wrapper has ended, no process may hold the write end of
the pipes it was given.

Usage: wine_run_pipes.py WINE_RUN WINESERVER PREFIX PROGRAM [ARGUMENTS...]
"""
import os
import subprocess
import sys


def write_end_holders(pipe_inode):
    """Processes that have the pipe open for writing, as 'pid command line'."""
    holders = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fds = os.listdir("/proc/%s/fd" % pid)
        except OSError:
            continue  # the process ended meanwhile
        for fd in fds:
            try:
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) != "pipe:[%d]" % pipe_inode:
                    continue
                with open("/proc/%s/fdinfo/%s" % (pid, fd)) as info:
                    flags = next(int(line.split()[1], 8) for line in info if line.startswith("flags:"))
                if (flags & os.O_ACCMODE) != os.O_RDONLY:
                    with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                        holders.append(pid + " " + cmdline.read().replace(b"\0", b" ").decode(errors="replace"))
            except OSError:
                continue  # the descriptor or its process went meanwhile
    return holders


def main():
    wine_run, wineserver, prefix, program, *arguments = sys.argv[1:]
    prefix = os.path.abspath(prefix)
    env = dict(os.environ, VELMORA_WINEPREFIX=prefix, WINEPREFIX=prefix)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}

    def server(*options):
        subprocess.run([wineserver, *options], env=env, check=False, **quiet)

    server("-k")
    server("-w")
    server("-p")  # the server someone left running; it has started no program yet
    try:
        run = subprocess.Popen([wine_run, program, *arguments], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        status = run.wait()
        holders = []
        for pipe in (run.stdout, run.stderr):
            holders += write_end_holders(os.fstat(pipe.fileno()).st_ino)
        if holders:
            print("After the program ended, these processes still hold its output open:")
            print("\n".join("  " + holder for holder in holders))
            return 1
        output = run.stdout.read().decode(errors="replace")
        errors = run.stderr.read().decode(errors="replace")
        if status != 0 or not output.strip():
            print("The program gave status %d and this output:\n%s\n%s" % (status, output, errors))
            return 1
        print("The program's output reached its end with the program:")
        print(output)
        return 0
    finally:
        server("-k")
        server("-w")


if __name__ == "__main__":
    sys.exit(main())
