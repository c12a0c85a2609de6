#!/usr/bin/python3
"""Runs Windows serial-port tests under wine against pseudo-terminals.

A wine prefix of its own (so that restarting its server disturbs no other test) maps COM ports
to the slave side of new pseudo-terminals through its registry, HKLM\\Software\\Wine\\Ports; the
pseudo-terminals keep their default line settings. Everything the program writes to a port is
read at the master side and appended to a capture file, which the tests read back.

Usage: wine_serial_ports.py WINE_RUN WINESERVER PREFIX CAPTURE_DIR TEST_EXE [TEST ARGUMENTS...]
"""
import os
import re
import subprocess
import sys
import threading

# Both ends of the scan's range and the first two-digit number (COM256 and above are never probed).
PORTS = ["COM1", "COM10", "COM255"]


def main():
    wine_run, wineserver, prefix, capture_dir, test_exe, *test_args = sys.argv[1:]
    env = dict(os.environ, VELMORA_WINEPREFIX=os.path.abspath(prefix))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}

    def wine(*args, check=True):
        return subprocess.run([wine_run, *args], env=env, check=check, **quiet)

    def server(option):
        subprocess.run([wineserver, option], env=dict(env, WINEPREFIX=env["VELMORA_WINEPREFIX"]), **quiet)

    if not os.path.exists(os.path.join(prefix, "system.reg")):
        wine("wineboot", "--init")
    os.makedirs(capture_dir, exist_ok=True)

    terminals = []
    # One registry import: the old mapping goes, the new one is written.
    lines = ["REGEDIT4", "", r"[-HKEY_LOCAL_MACHINE\Software\Wine\Ports]", "",
             r"[HKEY_LOCAL_MACHINE\Software\Wine\Ports]"]
    for port in PORTS:
        master, slave = os.openpty()
        # Not "COM7.bin": Windows reads a name such as COM7 with any ending as the device itself.
        capture = os.path.join(os.path.abspath(capture_dir), "capture-" + port + ".bin")
        open(capture, "wb").close()
        terminals.append((master, slave, capture))
        lines.append('"%s"="%s"' % (port, os.ttyname(slave)))
    ports_reg = os.path.join(os.path.abspath(capture_dir), "ports.reg")
    with open(ports_reg, "w") as out:
        out.write("\r\n".join(lines) + "\r\n")
    wine("regedit", "/S", "Z:" + ports_reg.replace("/", "\\"))
    # The mapping is made when the prefix's server starts. It is started here, with its output
    # discarded, so that its shut-down report does not land in the test's output.
    server("-k")
    server("-w")
    server("-p5")

    def pump(master, capture):
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            with open(capture, "ab") as out:
                out.write(data)

    for master, _, capture in terminals:
        threading.Thread(target=pump, args=(master, capture), daemon=True).start()

    windows_paths = ["%s=Z:%s" % (port, capture.replace("/", "\\")) for port, (_, _, capture) in zip(PORTS, terminals)]
    # The runner's output is passed on as it comes and read for its summary: a run in which every
    # case skipped (the ports were not found, say) proves nothing and fails.
    runner = subprocess.Popen([wine_run, test_exe, *test_args], stdout=subprocess.PIPE,
                              env=dict(env, VELMORA_WINE_PORTS=";".join(windows_paths)))
    output = []
    for line in iter(runner.stdout.readline, b""):
        sys.stdout.buffer.write(line)
        sys.stdout.flush()
        output.append(line.decode("utf-8", "replace"))
    status = runner.wait()
    server("-k")
    server("-w")
    return status if status != 0 else summary_status("".join(output))


def summary_status(output):
    """0 when the runner's summary shows a case that passed, else 1 with the reason."""
    passed = re.search(r"\[  PASSED  \] (\d+) test", output)
    skipped = re.search(r"\[  SKIPPED \] (\d+) test", output)
    if passed is None or int(passed.group(1)) == 0:
        print("wine_serial_ports.py: no case passed (%s skipped): nothing was tested on the ports"
              % (skipped.group(1) if skipped else "none"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
