#pragma once
// velmora-run's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Each --repeat run adds to the exact test's cost, which grows fast with the counts compared.
inline constexpr int MaxRepeats = 50;

struct TCliOptions {
  bool List = false;
  bool All = false;
  std::vector<std::string> Names;  // as typed
  std::string Passes;              // the pass-count text, as the window's box would hold it
  bool HighPriority = false;
  bool RandomDelays = false;
  bool Ethernet = false;
  std::string SerialPort;  // a port's path, or a name in the system's port folder
  int BaudIndex = -1;      // the "Serial Baud" choice: -1 none (the port keeps its speed), 0 19200, 1 115200
  int SerialMode = -1;     // the "Serial Mode" choice: -1 none, 0 binary, 1 ASCII
  std::optional<int> Cpu;
  std::optional<int> Fifo;
  bool Mlock = false;
  int32_t Warmup = 0;
  std::string Json;  // "-" for standard output
  std::string Csv;
  std::string Logs;
  bool Quiet = false;
  int Repeat = 1;
  std::string Baseline;
  std::string Gate;            // --fail-if-slower as typed
  std::string Versus;          // the other benchmark of an interleaved comparison (the baseline side)
  std::string VersusLibrary;   // a second file of the benchmark's device library (the baseline side)
  std::string Library;         // the file of the benchmark's device library that side A (or the run) binds
  int32_t BlockPasses = 1000;  // passes per block of an interleaved comparison
  std::string History;         // a folder of earlier exports, or "store": the results store's history
  bool AllowDifferent = false;
  std::optional<double> MaxFailed;        // the fraction of failed passes a gate lets through
  std::string Summary;                    // a Markdown file of the comparison
  bool Record = false;                    // with --history: write today's session into its folder unless a gate trips
  bool Accept = false;                    // with --record: write it even so (the new normal)
  std::string Machine;                    // the machine's name in the export and the measured-alike check
  bool Verbose = false;                   // the window's run lines of every block too
  bool Isolate = false;                   // the passes in a child process
  std::optional<double> PassTimeout;      // seconds a pass may take under --isolate
  std::string PassTimeoutText;            // as typed, for the messages
  std::optional<std::string> Store;       // --store's URL; "" for the default file under the user's data folder
  std::optional<std::string> SessionsOf;  // --sessions: list the stored sessions ("" all, else one benchmark's)
  std::string Import;                     // a folder of exports to load into the store
  std::string Report;                     // a folder to write the store's trend page into
  std::optional<double> Duration;         // --duration in seconds: a long run of one benchmark
  double Interval = 10.0;                 // seconds of each interval of a long run
  std::string Hlog;                       // the interval log of a long run (HdrHistogram's format)
  std::optional<double> Period;           // seconds between the deadlines of a paced long run (--rate, --period)
  int Worst = 100;                        // the longest passes a long run keeps
  bool Comparing() const { return !Baseline.empty() || !Versus.empty() || !VersusLibrary.empty() || !History.empty(); }
  bool StoreOnly() const { return SessionsOf.has_value() || !Import.empty() || !Report.empty(); }
  bool HistoryInStore() const { return History == "store"; }
  bool Long() const { return Duration.has_value(); }
  bool Interleaved() const { return !Versus.empty() || !VersusLibrary.empty(); }
};

// Fills Options from the command line. Gives an exit status when the program is to end at once
// (0 after --help or --version, 1 after a usage error, with its message printed), else nothing.
std::optional<int> ParseCommandLine(int Argc, const char* const* Argv, TCliOptions& Options);
