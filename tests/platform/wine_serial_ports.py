#!/usr/bin/python3
"""Runs Windows serial-port tests under wine against pseudo-terminals.

A wine prefix of its own (so that restarting its server disturbs no other test) maps COM ports
to the slave side of new pseudo-terminals through its registry, HKLM\\Software\\Wine\\Ports; the
pseudo-terminals keep their default line settings. Everything the program writes to a port is
read at the master side and appended to a capture file, which the tests read back.

Usage: wine_serial_ports.py WINE_RUN WINESERVER PREFIX CAPTURE_DIR TEST_EXE [TEST ARGUMENTS...]
"""
import os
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
    result = subprocess.run([wine_run, test_exe, *test_args],
                            env=dict(env, VELMORA_WINE_PORTS=";".join(windows_paths)))
    server("-k")
    server("-w")
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
