// Runs every benchmark with repetitions, then prints one line per operation and size:
//   RATIO <operation> <width>x<height> <ours-median-us> <opencv-median-us> <ours/opencv>
// and, for every operation measured at the largest size, how close it comes to the memory limit:
//   LIMIT <operation> <width>x<height> <ours-median-us> <bytes-moved> <memcpy-us> <ours/memcpy>
// where bytes-moved is what the operation must read and write (the "bytes" counter its
// benchmark records) and memcpy-us the median time of a memcpy that moves as many bytes (half of
// them read, half written), timed after each repetition of the operation (the "memcpy_us"
// counter). Times are the thread's CPU time: on a machine shared with other work, wall time
// mostly measures how long the thread waited for a core. The repetitions of all benchmarks run
// interleaved in random order, so that a machine whose speed drifts over the run meets ours, the
// peer and the memcpy alike.
// Benchmarks are named BM_<operation>_mien/<w>/<h> and BM_<operation>_opencv/<w>/<h>, with
// "_" in the operation standing for "-".
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <opencv2/core.hpp>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Key {
    std::string operation;
    std::string size;
    auto operator<=>(const Key&) const = default;
};

class MedianCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that piped output has plain RATIO and LIMIT lines.
    MedianCollector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        static const std::regex name(R"(BM_(\w+?)_(mien|opencv)/(\d+)/(\d+))");
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            std::smatch parts;
            const std::string full = run.run_name.str();
            if (!std::regex_search(full, parts, name)) continue;
            std::string operation = parts[1];
            for (char& c : operation)
                if (c == '_') c = '-';
            const double micros = run.GetAdjustedCPUTime() *
                                  benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            const Key key{operation, std::string(parts[3]) + "x" + std::string(parts[4])};
            auto& pair = medians[key];
            (parts[2] == "mien" ? pair.first : pair.second) = micros;
            const auto bytes = run.counters.find("bytes");
            const auto copy = run.counters.find("memcpy_us");
            if (parts[2] == "mien" && bytes != run.counters.end() && copy != run.counters.end())
                limits[key] = {bytes->second.value, copy->second.value};
        }
    }

    void printRatios() const {
        for (const auto& [key, pair] : medians) {
            if (pair.first <= 0 || pair.second <= 0) continue;
            std::printf("RATIO %s %s %.2f %.2f %.3f\n", key.operation.c_str(), key.size.c_str(),
                        pair.first, pair.second, pair.first / pair.second);
        }
    }

    void printLimits(const std::string& size) const {
        for (const auto& [key, limit] : limits) {
            if (key.size != size || limit.bytes <= 0 || limit.memcpyMicros <= 0) continue;
            const double ours = medians.at(key).first;
            std::printf("LIMIT %s %s %.2f %.0f %.2f %.3f\n", key.operation.c_str(), key.size.c_str(), ours, limit.bytes,
                        limit.memcpyMicros, ours / limit.memcpyMicros);
        }
    }

private:
    struct Limit {
        double bytes;
        double memcpyMicros;  // median over the repetitions
    };

    std::map<Key, std::pair<double, double>> medians;
    std::map<Key, Limit> limits;
};

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    // Operations that return a new bitmap allocate it on every call; keep freed memory in the
    // heap so that the figures measure the operations and not the kernel handing out and zeroing
    // fresh pages each time (OpenCV's side reuses its output matrices).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleaving.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.printRatios();
    collector.printLimits("2048x1536");
    benchmark::Shutdown();
    return 0;
}
