#pragma once
// A console reporter that also keeps each benchmark's real time per
// iteration in nanoseconds, so a program can print ratios after its run.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class BenchRecorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
        nsPerIteration[r.run_name.str()] =
            r.GetAdjustedRealTime() * (r.time_unit == benchmark::kNanosecond    ? 1
                                       : r.time_unit == benchmark::kMicrosecond ? 1e3
                                       : r.time_unit == benchmark::kMillisecond ? 1e6
                                                                                : 1e9);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // By benchmark name; the last run wins; 0 when it did not run.
  double ns(const std::string& name) const {
    auto it = nsPerIteration.find(name);
    return it == nsPerIteration.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> nsPerIteration;
};

// A benchmark program's main: runs what the command line asks for, then
// prints what printRatios makes of the times.
inline int runAndPrintRatios(int argc, char** argv,
                             const std::function<void(const BenchRecorder&)>& printRatios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  printRatios(recorder);
  benchmark::Shutdown();
  return 0;
}
