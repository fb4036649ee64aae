#pragma once
// The main of every benchmark program: Google Benchmark's own, except that CSV output (on the
// console or in --benchmark_out) is written once at the end with the counters of every benchmark
// in its header. The library's CSV reporter takes its columns from the first benchmark and aborts
// on a counter that a later one adds; buffered, each row has every column (empty where a
// benchmark does not report that counter).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace BenchSupport
{
class BufferedCsvReporter : public benchmark::CSVReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        m_runs.insert(m_runs.end(), runs.begin(), runs.end());
    }
    void Finalize() override
    {
        if (!m_runs.empty()) CSVReporter::ReportRuns(m_runs);
        m_runs.clear();
        CSVReporter::Finalize();
    }

private:
    std::vector<Run> m_runs;
};

/// Is `--<flag>=csv` among the arguments?
inline bool AsksForCsv(int argc, char** argv, const char* flag)
{
    const std::string want = std::string("--") + flag + "=csv";
    for (int i = 1; i < argc; ++i)
        if (argv[i] && want == argv[i]) return true;
    return false;
}

inline int RunBenchmarks(int argc, char** argv)
{
    const bool csvConsole = AsksForCsv(argc, argv, "benchmark_format");
    const bool csvFile = AsksForCsv(argc, argv, "benchmark_out_format");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> console, file;
    if (csvConsole) console = std::make_unique<BufferedCsvReporter>();
    if (csvFile)
    {
        file = std::make_unique<BufferedCsvReporter>();
        if (!console) console.reset(benchmark::CreateDefaultDisplayReporter());
    }
    if (file)
        benchmark::RunSpecifiedBenchmarks(console.get(), file.get());
    else if (console)
        benchmark::RunSpecifiedBenchmarks(console.get());
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace BenchSupport

#define JW_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return BenchSupport::RunBenchmarks(argc, argv);                                                      \
    }
