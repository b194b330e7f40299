// Runs every benchmark with repetitions, then prints one line per operation and size:
//   RATIO <operation> <width>x<height> <ours-median-us> <opencv-median-us> <ours/opencv>
// Benchmarks are named BM_<operation>_mien/<w>/<h> and BM_<operation>_opencv/<w>/<h>, with
// "_" in the operation standing for "-".
#include <benchmark/benchmark.h>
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
            const double micros = run.GetAdjustedRealTime() *
                                  benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& pair = medians[{operation, std::string(parts[3]) + "x" + std::string(parts[4])}];
            (parts[2] == "mien" ? pair.first : pair.second) = micros;
        }
    }

    void printRatios() const {
        for (const auto& [key, pair] : medians) {
            if (pair.first <= 0 || pair.second <= 0) continue;
            std::printf("RATIO %s %s %.2f %.2f %.3f\n", key.operation.c_str(), key.size.c_str(),
                        pair.first, pair.second, pair.first / pair.second);
        }
    }

private:
    std::map<Key, std::pair<double, double>> medians;
};

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.printRatios();
    benchmark::Shutdown();
    return 0;
}
