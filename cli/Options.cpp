/*
 * Parses velmora-run's command line into TCliOptions with CLI11, then checks how the options
 * combine. CLI11 fills most fields directly. Some values arrive first in locals and are converted
 * or moved into Options only after parsing: the serial choices, --cpu, --fifo, --max-failed,
 * --pass-timeout, --store, --sessions and the long-run times. The checks then run in order:
 * store-only commands return first, then long-run options, then the run and comparison
 * combinations. Each failure prints one message through Usage and gives status 1, and nullopt
 * tells the caller to go on and run.
 */
#include "Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <iostream>

#include "TimeSpan.h"
#include "engine/PassCount.h"
#include "platform/RealtimeScheduling.h"

#ifndef VELMORA_RUN_VERSION
// The fallback used when the build defines no version; it is shown by --version.
#define VELMORA_RUN_VERSION "0"
#endif

std::optional<int> ParseCommandLine(int Argc, const char* const* Argv, TCliOptions& Options) {
  CLI::App App(
      "velmora-run: times single calls into the device libraries, as the Velmora window does, "
      "without the window.",
      "velmora-run");
  App.set_version_flag("--version", "velmora-run " VELMORA_RUN_VERSION);
  App.add_option("benchmark", Options.Names,
                 "Benchmarks to run one after the other, by name: any case, with or without \"()\"");
  App.add_flag("--list", Options.List, "List the seventeen benchmarks, the device each needs and whether it is there");
  App.add_flag("--all", Options.All,
               "Run the whole catalogue as \"Run All Benchmarks\" does, leaving out (and naming) those whose device "
               "is missing");
  // Read once and used both as the field's starting value and in the option's help text.
  const std::string Default = DesignPassCount();
  Options.Passes = Default;
  App.add_option("-n,--passes", Options.Passes,
                 "Passes per run, checked as the window checks its box (default " + Default +
                     ": the count the window starts with at its design size)");
  App.add_flag("--high-priority", Options.HighPriority, "High process and thread priority, as the window's option");
  App.add_flag("--random-delays", Options.RandomDelays, "A random spin of 0 to 1 ms before each pass");
  App.add_flag("--ethernet", Options.Ethernet, "Detect the Ethernet device (connects to its address)");
  App.add_option("--serial-port", Options.SerialPort,
                 "The serial port for \"Serial Write\": a path such as /dev/ttyUSB0, or a port name");
  std::string Baud, Mode;
  // Kept as text and restricted to the two speeds; it is mapped to BaudIndex only after every
  // check passes.
  App.add_option("--baud", Baud, "The port's speed when it opens (default: as the port is set)")
      ->check(CLI::IsMember({"19200", "115200"}));
  App.add_option("--serial-mode", Mode, "The frame's bytes: binary (0x01..0x10) or ascii (\"1\"..\"@\"; the default)")
      ->check(CLI::IsMember({"binary", "ascii"}, CLI::ignore_case));
  // Both are locals with placeholder values. Whether they were given is decided by the options'
  // counts, so the placeholders never reach Options.
  int Cpu = -1, Fifo = 0;
  CLI::Option* CpuOption = App.add_option("--cpu", Cpu, "Run the passes on this processor only (counted from 0)")
                               ->check(CLI::NonNegativeNumber);
  // The --fifo range and wording come from the platform's real-time policy, so help and check
  // agree on every system.
  const platform::TRealtimePolicy& Realtime = platform::RealtimePolicy;
  CLI::Option* FifoOption =
      App.add_option("--fifo", Fifo,
                     std::string("Run the passes ") + Realtime.Taken + ", " + std::to_string(Realtime.Lowest) + " to " +
                         std::to_string(Realtime.Highest))
          ->check(CLI::Range(Realtime.Lowest, Realtime.Highest));
  App.add_flag("--mlock", Options.Mlock, "Lock the process's memory in RAM during the passes");
  // The upper bound matches Warmup's 32-bit field.
  App.add_option("--warmup", Options.Warmup,
                 "Passes run just before the timed ones and left out of every figure (their count is reported)")
      ->check(CLI::Range(0, INT32_MAX));
  App.add_option("--json", Options.Json, "Write the summary as JSON to FILE (- for standard output)");
  App.add_option("--csv", Options.Csv, "Write every pass as CSV to FILE (- for standard output)");
  App.add_option("--logs", Options.Logs, "Write the window's two logs of each run into this folder");
  App.add_flag("-q,--quiet", Options.Quiet, "Print no table, progress or run lines; refusals and errors still");
  App.add_option("--repeat", Options.Repeat,
                 "Run each benchmark K times in a row (at most " + std::to_string(MaxRepeats) +
                     ": the exact test's cost grows with K); with --all, K sweeps")
      ->check(CLI::Range(1, MaxRepeats));
  App.add_option("--baseline", Options.Baseline,
                 "Compare with an earlier --json export of one benchmark (and the CSV beside it, where there is one)");
  App.add_option("--fail-if-slower", Options.Gate,
                 "P[:X%], e.g. p99 or p99.9:5%: exit status 3 when that percentile is judged slower than the "
                 "baseline (by at least X %)");
  App.add_option("--versus", Options.Versus,
                 "Compare with another benchmark in one session, in alternating blocks (A B B A ...); the "
                 "benchmark named here is the baseline side");
  App.add_option("--versus-library", Options.VersusLibrary,
                 "Compare with the same benchmark bound to this file of its device library, in alternating blocks; "
                 "the file is the baseline side (USB and Ethernet libraries only)");
  App.add_option("--library", Options.Library,
                 "Bind the benchmark's device library from this file (side A of --versus-library) instead of the one "
                 "on the loader's path (USB and Ethernet libraries only)");
  App.add_option("--block-passes", Options.BlockPasses,
                 "Passes per block of --versus and --versus-library (default 1000)")
      ->check(CLI::Range(1, INT32_MAX));
  App.add_option("--history", Options.History,
                 "Judge this run against the earlier exports of the same benchmark in this folder (needs 19); "
                 "\"store\": against the history kept in the results store (--store's, else the default file)");
  App.add_flag("--record", Options.Record,
               "With --history: write today's session into the history folder (or the store), unless a gate "
               "tripped");
  App.add_flag("--accept", Options.Accept,
               "With --record: write today's session even though a gate tripped (it is the new normal)");
  App.add_option("--machine", Options.Machine,
                 "The machine's name in the export and the measured-alike check (default: the host name); for CI "
                 "runners whose host names change from job to job");
  App.add_flag("--verbose", Options.Verbose, "Print the window's run lines of every block of --versus too");
  App.add_flag("--allow-different", Options.AllowDifferent,
               "Compare even where the two sides were measured differently (the differences are listed)");
  // Taken as text because a trailing "%" changes the scale; it is converted after parsing.
  std::string MaxFailed;
  App.add_option("--max-failed", MaxFailed,
                 "The share of failed passes a gate lets through, e.g. 0, 0.5% or 0.001 (default 0 with a gate)");
  App.add_option("--summary", Options.Summary,
                 "Write a Markdown summary to FILE.md: the verdict and the comparison's table, or a run's percentiles");
  App.add_flag("--isolate", Options.Isolate,
               "Run the passes in a child process: a call that crashes ends the run early, not velmora-run, and the "
               "passes before it are measured and written (exit status 4; not on Windows)");
  std::string PassTimeout;
  App.add_option(
      "--pass-timeout", PassTimeout,
      "With --isolate: seconds a pass may take before the run is ended there, e.g. 5 or 0.5 (exit status 4)");
  std::string Store, SessionsOf;
  // expected(0, 1) lets --store stand bare. A word that follows it is still captured as its value,
  // which the check after parsing sorts out.
  CLI::Option* StoreOption =
      App.add_option("--store", Store,
                     "Keep each session in a results store: sqlite:PATH or postgresql://HOST/DATABASE (a libpq URI, "
                     "no password in it); with no URL, an SQLite file under the user's data folder")
          ->expected(0, 1);
  CLI::Option* SessionsOption =
      App.add_option("--sessions", SessionsOf, "List the sessions in --store's store (of BENCHMARK only, where given)")
          ->expected(0, 1);
  App.add_option("--import", Options.Import,
                 "Load a folder of velmora-run's JSON exports into --store's store (as its history)");
  App.add_option("--report", Options.Report,
                 "Write the trend page of --store's store into this folder: each machine's and benchmark's "
                 "p50, p99 and p99.9 over time, the driver builds, the gate trips and where the series moved");
  std::string Duration, Interval, Rate, Period;
  App.add_option("--duration", Duration,
                 "A long run of one benchmark for this long (8h, 90m, 30s) or until Ctrl-C, its passes counted into "
                 "histograms in constant memory; Ctrl-C ends it with its files written");
  App.add_option("--interval", Interval,
                 "With --duration: the span of each interval's summary and histogram (default 10s)");
  App.add_option("--hlog", Options.Hlog,
                 "With --duration: append each interval's histogram to FILE in HdrHistogram's log format, flushed "
                 "each time");
  App.add_option("--rate", Rate, "With --duration: call the benchmark at this many deadlines a second (Hz)");
  App.add_option("--period", Period, "With --duration: call the benchmark at deadlines this far apart (1ms, 250us)");
  App.add_option("--worst", Options.Worst, "With --duration: the longest passes kept with their times (default 100)")
      ->check(CLI::Range(0, 100000));
  App.footer(
      "Exit status: 0 measured; 1 bad usage; 2 could not run (a device missing, a bad pass count, no memory, a file "
      "that cannot be written or read, a gate that cannot judge); 3 the gate found a regression; 4 a call crashed or "
      "did not return within --pass-timeout (--isolate), the passes before it written as a run that ended early; "
      "5 measured and the files written, but the results store could not take the run; 130 interrupted.");
  try {
    App.parse(Argc, Argv);
  } catch (const CLI::ParseError& E) {
    // App.exit prints the help, the version or the parse error and gives a status. Help and
    // version give 0; every parse error is reported as 1.
    const int Status = App.exit(E);
    return Status == 0 ? 0 : 1;
  }
  // Every combination error goes through here, so each prints the same hint and gives status 1.
  auto Usage = [](const std::string& Text) {
    std::cerr << "velmora-run: " << Text << "\nRun with --help for more information.\n";
    return 1;
  };
  if (!MaxFailed.empty()) {
    // "0.5%" has its sign stripped, parses to 0.5 and is stored as 0.005; "0.001" is stored as it
    // is; "2" is refused because a bare share cannot exceed 1.
    const bool Percent = MaxFailed.back() == '%';
    const std::string Number = Percent ? MaxFailed.substr(0, MaxFailed.size() - 1) : MaxFailed;
    double Value = -1.0;
    const auto [End, Error] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
    // !(Value >= 0.0) rejects NaN as well as negatives, and the End test rejects trailing text
    // such as "0.5x".
    if (Error != std::errc() || End != Number.data() + Number.size() || !(Value >= 0.0) ||
        (Percent ? Value > 100.0 : Value > 1.0))
      return Usage("--max-failed \"" + MaxFailed + "\": a share such as 0, 0.5% or 0.001");
    Options.MaxFailed = Percent ? Value / 100.0 : Value;
  }
  if (!PassTimeout.empty()) {
    double Seconds = 0.0;
    // "0.5" parses to half a second. Values under 0.001 are refused because the wait counts whole
    // milliseconds.
    const auto [End, Error] = std::from_chars(PassTimeout.data(), PassTimeout.data() + PassTimeout.size(), Seconds);
    // A day at most: the limit waits in whole milliseconds.
    if (Error != std::errc() || End != PassTimeout.data() + PassTimeout.size() || !(Seconds >= 0.001) ||
        Seconds > 86400.0)
      return Usage("--pass-timeout \"" + PassTimeout + "\": seconds from 0.001 to 86400, such as 5 or 0.5");
    Options.PassTimeout = Seconds;
    // The text is kept as typed so messages quote it unchanged, not as a reformatted double.
    Options.PassTimeoutText = PassTimeout;
  }
  // A word after a bare --store or --sessions that is no store's URL is the benchmark the user named.
  auto IsStoreUrl = [](const std::string& Word) {
    // rfind with position 0 only matches at the start, so this is a prefix test.
    return Word.rfind("sqlite:", 0) == 0 || Word.rfind("postgresql://", 0) == 0 || Word.rfind("postgres://", 0) == 0;
  };
  if (StoreOption->count() > 0) {
    // "--store DIO_ReadAll" moves the word into Names as a benchmark and leaves Store empty, which
    // selects the default file.
    if (!Store.empty() && !IsStoreUrl(Store)) {
      Options.Names.insert(Options.Names.begin(), Store);
      Store.clear();
    }
    // Set even when empty: an empty URL still means a store, the default file.
    Options.Store = Store;
  }
  // A bare --sessions sets an empty string, which lists every benchmark's sessions.
  if (SessionsOption->count() > 0) Options.SessionsOf = SessionsOf;
#if !defined(VELMORA_STORE)
  // Without the store compiled in, every option that needs it is refused before any other check.
  if (Options.Store || Options.StoreOnly() || Options.HistoryInStore())
    return Usage(
        "--store, --sessions, --import, --report and --history store: this velmora-run was built without the "
        "results store (no SQLite or PostgreSQL client library for this system); leave them out");
#endif
  if (Options.StoreOnly()) {
    if (!Options.Store) return Usage("--sessions, --import and --report need --store: which store to read or load");
    // Each given command adds one to the sum, so more than one is refused.
    if (Options.SessionsOf.has_value() + !Options.Import.empty() + !Options.Report.empty() > 1)
      return Usage("--sessions, --import or --report, one at a time");
    // Names are tolerated only with --sessions, where one of them can be the benchmark to list.
    if (Options.List || Options.All || (!Options.Names.empty() && !Options.SessionsOf))
      return Usage("--sessions, --import and --report run no benchmark: leave out the benchmarks, --all and --list");
    // "--store --sessions DIO_ReadAll": the benchmark may also follow as a plain word.
    if (Options.SessionsOf && Options.SessionsOf->empty() && Options.Names.size() == 1)
      Options.SessionsOf = Options.Names.front();
    else if (!Options.Names.empty())
      return Usage("--sessions lists one benchmark's sessions at most");
    // The store command needs no further checks, so the run and comparison rules below are
    // skipped.
    Options.Names.clear();
    return std::nullopt;
  }
  if (!Duration.empty()) {
    // ParseTimeSpan gives seconds, or nothing for text it cannot read.
    Options.Duration = ParseTimeSpan(Duration);
    if (!Options.Duration) return Usage("--duration \"" + Duration + "\": a time such as 8h, 90m or 30s");
  }
  if (!Interval.empty()) {
    const std::optional<double> Seconds = ParseTimeSpan(Interval);
    // The interval must be at least 1 ms.
    if (!Seconds || *Seconds < 0.001)
      return Usage("--interval \"" + Interval + "\": a time of 1ms or more, such as 10s");
    Options.Interval = *Seconds;
  }
  if (!Rate.empty() && !Period.empty()) return Usage("--rate or --period, one of them: both set the deadlines");
  if (!Rate.empty()) {
    double Hz = 0.0;
    const auto [End, Error] = std::from_chars(Rate.data(), Rate.data() + Rate.size(), Hz);
    // 1000 Hz gives a period of 0.001 s. The 1e6 cap makes the shortest period 1 µs, the same
    // floor --period has below.
    if (Error != std::errc() || End != Rate.data() + Rate.size() || !(Hz > 0.0) || Hz > 1e6)
      return Usage("--rate \"" + Rate + "\": calls a second, above 0 and at most 1000000, such as 1000");
    Options.Period = 1.0 / Hz;
  }
  if (!Period.empty()) {
    Options.Period = ParseTimeSpan(Period);
    if (!Options.Period || *Options.Period < 1e-6)
      return Usage("--period \"" + Period + "\": a time of 1us or more, such as 1ms");
  }
  // --worst counts as given only when it differs from its default of 100.
  if (!Options.Long() && (!Interval.empty() || !Options.Hlog.empty() || Options.Period || Options.Worst != 100))
    return Usage("--interval, --hlog, --rate, --period and --worst belong to a long run: give --duration");
  if (Options.Long()) {
    if (Options.All || Options.Names.size() != 1) return Usage("--duration runs one named benchmark");
    // A long run may still take --baseline and the output files; every other mode is refused.
    if (Options.Repeat > 1 || Options.Interleaved() || !Options.History.empty() || Options.Isolate || Options.Record ||
        Options.Store || Options.MaxFailed || !Options.Logs.empty())
      return Usage(
          "--duration runs alone or against a --baseline: leave out --repeat, --versus, --versus-library, "
          "--history, --isolate, --record, --store, --max-failed and --logs");
  }
  // The member check already limits Baud to the two speeds, so anything but "19200" is 115200.
  if (!Baud.empty()) Options.BaudIndex = Baud == "19200" ? 0 : 1;
  // Compared in lower case, matching the case-insensitive member check.
  if (!Mode.empty()) Options.SerialMode = CLI::detail::to_lower(Mode) == "binary" ? 0 : 1;
  if (CpuOption->count() > 0) Options.Cpu = Cpu;
  if (FifoOption->count() > 0) Options.Fifo = Fifo;

  if (Options.List && (Options.All || !Options.Names.empty()))
    return Usage("--list takes no benchmarks: list, or run, not both");
  if (Options.All && !Options.Names.empty()) return Usage("--all runs every benchmark: name none with it");
  if (!Options.List && !Options.All && Options.Names.empty())
    return Usage("name a benchmark to run, or give --all or --list");
  // A count of 0 measures nothing: a table of dashes and status 0 would let a typo in a CI job pass.
  // The window's box keeps its own rule for 0; here it is bad usage.
  try {
    // ParsePassCount throws on text that is not a count. That case is passed over here and left to
    // the window's own message later.
    if (ParsePassCount(Options.Passes) == 0) return Usage("-n 0 runs no pass: give 1 or more passes");
  } catch (const std::exception&) {
    // A count that is no number is refused later, with the window's own message.
  }
  if (Options.Json == "-" && Options.Csv == "-") return Usage("--json and --csv cannot both go to standard output");
  // The empty test keeps two absent files from counting as the same name.
  if (!Options.Json.empty() && Options.Json == Options.Csv)
    return Usage("--json and --csv name one file, \"" + Options.Json + "\": give each its own");
  if (!Options.Summary.empty() && (Options.Summary == Options.Json || Options.Summary == Options.Csv))
    return Usage("--summary names the same file as --json or --csv: give each its own");
  // Each given comparison option adds one, so at most one may be set.
  const int Modes =
      !Options.Baseline.empty() + !Options.Versus.empty() + !Options.VersusLibrary.empty() + !Options.History.empty();
  if (Modes > 1) return Usage("compare one way at a time: --baseline, --versus, --versus-library or --history");
  // An interleaved comparison runs exactly one named benchmark against its other side.
  if (Options.Interleaved() && (Options.All || Options.Names.size() != 1))
    return Usage("--versus and --versus-library compare one named benchmark");
  if (Options.Interleaved() && Options.Repeat > 1)
    return Usage("--versus and --versus-library run in blocks, not repeats: leave out --repeat");
  if (!Options.History.empty() && (Options.All || Options.Names.size() != 1))
    return Usage("--history judges one named benchmark");
  // --record needs --history, and --accept in turn needs --record, so the two flags only work as a
  // chain.
  if (Options.Record && Options.History.empty())
    return Usage("--record writes into the history folder (or the store): give --history");
  if (Options.Accept && !Options.Record) return Usage("--accept records a session a gate tripped on: give --record");
  if (!Options.Library.empty() && (Options.All || Options.Names.size() != 1))
    return Usage("--library binds the device library of one named benchmark");
  if (!Options.Library.empty() && !Options.Versus.empty())
    return Usage("--library with --versus: --versus runs two benchmarks; use --versus-library for a second library");
  // The pass timeout applies only to an isolated run.
  if (Options.PassTimeout && !Options.Isolate)
    return Usage("--pass-timeout ends a pass that does not return in an isolated run: give --isolate with it");
  if (Options.Isolate && Options.Interleaved())
    return Usage("--isolate runs named benchmarks, --all and --repeat, not the blocks of --versus or --versus-library");
  // Several benchmarks each write their own CSV, which cannot all share standard output.
  const bool Several = Options.All || Options.Names.size() > 1;
  if (Several && Options.Csv == "-") return Usage("several benchmarks write a CSV each: give --csv a file name, not -");
  return std::nullopt;
}
