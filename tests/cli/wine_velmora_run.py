#!/usr/bin/python3
"""Runs velmora-run.exe under wine as a Windows user's script would, and checks what it writes.

The program is started through the build's wine-run, with the substitute device libraries on its
search path, in a wine prefix of its own whose registry (HKLM\\Software\\Wine\\Ports) maps COM1 to a
new pseudo-terminal with its default line settings; what the program writes to the port is read at
the other end. The figures are checked against a computation of this script's own over the CSV:
nearest-rank percentiles of the whole nanoseconds, and the logs' two-decimal texts of them.

On 32-bit Windows, OTHER_PCI_DLL is the PCI substitute built in the calling convention the program
was not built for: the program is copied beside it, named ZARWDM.dll, where the system looks first,
and must refuse it with a line that says why and go on without the PCI card.

Usage: wine_velmora_run.py WINE_RUN WINESERVER PREFIX WORK_DIR VELMORA_RUN_EXE [OTHER_PCI_DLL]
"""
import json
import os
import shutil
import subprocess
import sys
import threading

FAILURES = []
# What wine grants for --fifo 31, as GetPriorityClass and GetThreadPriority read it back.
FIFO_UNDER_WINE = {"requested": 31, "granted": True, "refusal": None}


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED: " + what, flush=True)
    return condition


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def nearest_rank(hundredths, n):
    return max(1, min(n, (hundredths * n + 9999) // 10000))


def two_decimals(ns, separator):
    hundredths = (ns + 5) // 10  # a 5 after the last digit rounds up
    return "%d%s%02d" % (hundredths // 100, separator, hundredths % 100)


def read_csv(path):
    with open(path, newline="") as f:
        lines = f.read().split("\n")
    check(lines[0] == "pass,start_us,end_us,duration_ns,status", "CSV header: " + lines[0])
    rows = [line.split(",") for line in lines[1:] if line]
    return [int(r[3]) for r in rows], [int(r[4]) for r in rows]


def check_run(run, name, passes, work):
    """One benchmark run with --json, --csv and --logs: the files against each other."""
    base = os.path.join(work, name.replace("(", "").replace(")", ""))
    logs = base + "-logs"
    os.makedirs(logs, exist_ok=True)
    result = run(name, "-n", str(passes), "--json", windows_path(base + ".json"), "--csv",
                 windows_path(base + ".csv"), "--logs", windows_path(logs))
    if not check(result.returncode == 0, "%s ran (status %d): %s" % (name, result.returncode, result.stderr)):
        return
    with open(base + ".json", encoding="utf-8") as f:
        summary = json.load(f)
    durations, statuses = read_csv(base + ".csv")
    check(len(durations) == passes, "%s: %d CSV rows" % (name, len(durations)))
    check(summary["benchmark"] == name and summary["passes"] == passes, "%s: the JSON's run" % name)
    check(summary["failed_passes"] == sum(1 for s in statuses if s != 0), "%s: failed passes" % name)
    check(summary["clock"]["source"] == "QueryPerformanceCounter", "%s: clock %s" % (name, summary["clock"]))
    ascending = sorted(durations)
    for key, hundredths in (("0", 0), ("50", 5000), ("90", 9000), ("99", 9900), ("99.9", 9990), ("100", 10000)):
        want = ascending[nearest_rank(hundredths, passes) - 1]
        check(summary["percentiles_ns"][key] == want,
              "%s: p%s is %s ns, the CSV gives %d" % (name, key, summary["percentiles_ns"][key], want))
    low, high = summary["percentile_ci95_ns"]["50"]
    check(low is not None and high is not None and low <= summary["percentiles_ns"]["50"] <= high,
          "%s: p50's interval %s" % (name, [low, high]))
    # The window's two logs: every duration in two decimals from its whole ticks, CR LF lines.
    found = sorted(os.listdir(logs))
    raw = [n for n in found if n.endswith(".rawlog")]
    ordered = [n for n in found if n.endswith(".sortedlog")]
    if not check(len(raw) == 1 and len(ordered) == 1, "%s: one log of each kind, %s" % (name, found)):
        return
    raw_lines = open(os.path.join(logs, raw[0]), "rb").read().decode("ascii").split("\r\n")
    sorted_lines = open(os.path.join(logs, ordered[0]), "rb").read().decode("ascii").split("\r\n")
    check(raw_lines[-1] == "" and sorted_lines[-1] == "", "%s: logs end in CR LF" % name)
    separator = "," if "," in raw_lines[0] else "."
    check([l for l in raw_lines[:-1]] == [two_decimals(d, separator) for d in durations],
          "%s: the raw log is the CSV's durations in pass order" % name)
    check([l for l in sorted_lines[:-1]] == [two_decimals(d, separator) for d in sorted(durations, reverse=True)],
          "%s: the sorted log is the CSV's durations, longest first" % name)


def check_other_pci(run, exe, other_pci, work):
    """A PCI library of the other calling convention: refused at detection, never called in a pass."""
    folder = os.path.join(work, "other-pci")
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, os.path.basename(exe))
    shutil.copy(exe, copy)
    shutil.copy(other_pci, os.path.join(folder, "ZARWDM.dll"))

    def run_copy(*args):
        return run(*args, program=copy)

    refusal = "ZARWDM.dll is not used: its RelInPortB() does not follow the"
    listing = run_copy("--list")
    check(listing.returncode == 0, "--list beside the other convention's PCI library ran: " + listing.stderr)
    row = [l for l in listing.stdout.splitlines() if l.startswith("RelInPortB() ")]
    check(len(row) == 1 and "missing" in row[0], "--list: RelInPortB() missing in %s" % row)
    check(refusal in listing.stderr, "--list says why the PCI library is not used: " + listing.stderr)
    result = run_copy("RelInPortB", "-n", "10")
    check(result.returncode == 2 and "PCI card" in result.stderr and refusal in result.stderr,
          "RelInPortB() without a usable PCI library is refused with status 2: %d %s" %
          (result.returncode, result.stderr))


def check_conditions(run, work):
    """--fifo and --mlock: the JSON's conditions say what the system granted, a refusal included."""
    path = os.path.join(work, "conditions.json")
    result = run("NOP", "-n", "20000", "-q", "--fifo", "31", "--mlock", "--json", windows_path(path))
    if not check(result.returncode == 0, "--fifo 31 --mlock ran (status %d): %s" % (result.returncode, result.stderr)):
        return
    with open(path, encoding="utf-8") as f:
        exported = json.load(f)
    conditions = exported["conditions"]
    check(conditions["fifo_priority"] == FIFO_UNDER_WINE, "--fifo 31: %s" % conditions["fifo_priority"])
    # Wine's VirtualLock reports success and locks nothing: the pages read back unlocked, and the lock
    # is refused, never shown as granted.
    check(conditions["mlock"]["granted"] is False and "read back unlocked" in (conditions["mlock"]["refusal"] or ""),
          "--mlock: %s" % conditions["mlock"])
    check("Memory lock refused by the system: " in result.stderr, "the refusal is said: " + result.stderr)
    check("REALTIME_PRIORITY_CLASS priority 31 refused" not in result.stderr, "--fifo said refused: " + result.stderr)
    # Wine keeps no count of a process's page faults: unknown, not none.
    check(exported["run"]["process_page_faults"] is None and exported["run"]["minor_page_faults"] is None,
          "page faults under wine: %s" % exported["run"])

    # The levels are the real-time class's, and the help says what the option is on Windows.
    low = run("NOP", "--fifo", "10")
    check(low.returncode != 0 and "16" in low.stderr, "--fifo 10 refused: %d %s" % (low.returncode, low.stderr))
    help_text = run("--help").stdout
    check("real-time priority class (REALTIME_PRIORITY_CLASS)" in help_text, "--help on --fifo: " + help_text)


def main():
    wine_run, wineserver, prefix, work, exe = sys.argv[1:6]
    other_pci = sys.argv[6] if len(sys.argv) > 6 else None
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, VELMORA_WINEPREFIX=os.path.abspath(prefix))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}

    def server(option):
        subprocess.run([wineserver, option], env=dict(env, WINEPREFIX=env["VELMORA_WINEPREFIX"]), **quiet)

    def run(*args, program=exe):
        return subprocess.run([wine_run, program, *args], env=env, capture_output=True, text=True, encoding="utf-8",
                              errors="replace", timeout=600)

    if not os.path.exists(os.path.join(prefix, "system.reg")):
        subprocess.run([wine_run, "wineboot", "--init"], env=env, check=True, **quiet)
    master, slave = os.openpty()
    capture = bytearray()

    def pump():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            capture.extend(data)

    ports_reg = os.path.join(os.path.abspath(work), "ports.reg")
    with open(ports_reg, "w") as out:
        out.write("\r\n".join(["REGEDIT4", "", r"[-HKEY_LOCAL_MACHINE\Software\Wine\Ports]", "",
                               r"[HKEY_LOCAL_MACHINE\Software\Wine\Ports]", '"COM1"="%s"' % os.ttyname(slave)]) + "\r\n")
    subprocess.run([wine_run, "regedit", "/S", windows_path(ports_reg)], env=env, check=True, **quiet)
    server("-k")
    server("-w")
    server("-p5")
    threading.Thread(target=pump, daemon=True).start()

    listing = run("--list")
    check(listing.returncode == 0, "--list ran: " + listing.stderr)
    lines = listing.stdout.splitlines()
    check(len(lines) == 18, "--list gives a header and seventeen benchmarks: %d lines" % len(lines))
    for name, state in (("NOP", "present"), ("DIO_ReadAll()", "present"), ("RelInPortB()", "present"),
                        ("Serial Write", "missing"), ("ZUK_ addr ping", "missing")):
        row = [l for l in lines if l.startswith(name + " ")]
        check(len(row) == 1 and state in row[0], "--list: %s %s in %s" % (name, state, row))

    check_run(run, "NOP", 3000, work)
    check_run(run, "DIO_ReadAll()", 1577, work)

    # The serial benchmark on the mapped port, named bare and as a device path: 16-byte frames in both
    # modes, every byte as written.
    for mode, frame, port in (("binary", bytes(range(1, 17)), "COM1"), ("ascii", bytes(range(0x31, 0x41)), "\\\\.\\COM1")):
        capture.clear()
        result = run("Serial Write", "--serial-port", port, "--baud", "115200", "--serial-mode", mode, "-n", "25")
        check(result.returncode == 0, "Serial Write (%s) ran (status %d): %s" % (mode, result.returncode, result.stderr))
        for _ in range(50):
            if len(capture) >= 25 * 16:
                break
            threading.Event().wait(0.1)
        check(bytes(capture) == frame * 25, "Serial Write (%s): %d bytes at the port" % (mode, len(capture)))

    check_conditions(run, work)
    if other_pci:
        check_other_pci(run, exe, other_pci, work)

    missing = run("Serial Write", "-n", "5")
    check(missing.returncode == 2 and "serial port" in missing.stderr,
          "Serial Write without a port is refused with status 2: %d %s" % (missing.returncode, missing.stderr))
    server("-k")
    server("-w")
    os.close(master)
    os.close(slave)
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
