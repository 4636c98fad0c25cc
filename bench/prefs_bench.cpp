// What a setting change costs the frame, with a store opened on a 100 MB-class
// preference file against one opened on a small file. A change is what the
// frame does: a set, then the hand-over to the writer (saveInBackground),
// while the writer writes on its own thread. The big store holds as much as
// the store's bound lets it keep of the file (1 MiB of entries); the target
// is that its changes cost the frame no more than the small store's.
//
// For reference, the cost of copying a store of the big one's size (which a
// frame paid per change when the writer was handed whole copies).
//
// Each figure is the median of the samples, with the spread (max - min) /
// median; the two stores' samples are taken in turns.
#include "engine/services/log.h"
#include "engine/services/preferences.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kChanges = 2000;  // per sample

// Writes prefs.json in `folder` with about `bytes` of string entries.
void writeFile(const fs::path& folder, std::size_t bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / "prefs.json", std::ios::binary);
    out << "{\"PolicyAgreed\": 1";
    const std::string value(40, 'v');
    for (std::size_t i = 0, written = 0; written < bytes; ++i) {
        const std::string entry = ",\n\"setting." + std::to_string(i) + "\": \"" + value + "\"";
        out << entry;
        written += entry.size();
    }
    out << "}\n";
}

// Nanoseconds per change, over kChanges changes.
double changeCost(engine::PreferenceStore& store, int& counter) {
    const auto start = Clock::now();
    for (int i = 0; i < kChanges; ++i) {
        store.setInt("bench.frame", ++counter);
        store.saveInBackground();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kChanges;
}

double copyCost(const engine::PreferenceValues& values) {
    const auto start = Clock::now();
    constexpr int kCopies = 20;
    std::size_t sink = 0;
    for (int i = 0; i < kCopies; ++i) {
        engine::PreferenceValues copy = values;
        sink += copy.size();
    }
    if (sink == 0) std::abort();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCopies;
}

struct Figure {
    double median, spread;
};

Figure summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    return {median, (values.back() - values.front()) / median};
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    const fs::path scratch = fs::temp_directory_path() / ("nightjar-prefs-bench-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    constexpr std::size_t kBigFile = 100u * 1000 * 1000;
    writeFile(scratch / "small", 200);
    writeFile(scratch / "big", kBigFile);
    const auto bigBytes = fs::file_size(scratch / "big" / "prefs.json");

    engine::Log log;  // the big file is reported as past the store's bound: no sink, no output
    const auto opening = Clock::now();
    engine::PreferenceStore big(scratch / "big", log);
    const double openSeconds = std::chrono::duration<double>(Clock::now() - opening).count();
    engine::PreferenceStore small(scratch / "small", log);
    // The same number of entries as the big store holds, for the copy figure.
    engine::PreferenceValues sameSize;
    for (int i = 0; big.hasKey("setting." + std::to_string(i)); ++i)
        sameSize.emplace("setting." + std::to_string(i), std::string(40, 'v'));

    int counter = 0;
    std::vector<double> bigCosts, smallCosts, copyCosts;
    changeCost(big, counter);  // warm up both
    changeCost(small, counter);
    for (int s = 0; s < samples; ++s) {
        bigCosts.push_back(changeCost(big, counter));
        smallCosts.push_back(changeCost(small, counter));
        if (s % 5 == 0) copyCosts.push_back(copyCost(sameSize));
    }
    const bool saved = big.save() && small.save();
    fs::remove_all(scratch);

    const Figure b = summarise(bigCosts), sm = summarise(smallCosts), c = summarise(copyCosts);
    std::printf("prefs bench: %d samples of %d changes, a %.0f MB file (the store keeps %zu entries of it, read in "
                "%.2f s) against a small one, %ld cores%s\n",
                samples, kChanges, double(bigBytes) / 1e6, sameSize.size() + 1, openSeconds,
                sysconf(_SC_NPROCESSORS_ONLN), saved ? "" : " (a save FAILED)");
    std::printf("%-56s %9.0f ns (spread %.2f)\n", "a change, store opened on the 100 MB-class file", b.median,
                b.spread);
    std::printf("%-56s %9.0f ns (spread %.2f)\n", "a change, store opened on a small file", sm.median, sm.spread);
    const double ratio = b.median / sm.median;
    constexpr double target = 1.5;
    std::printf("%-56s %9.2fx (target <= %.1fx: %s)\n", "  big file vs small file", ratio, target,
                ratio <= target ? "met" : "NOT met");
    std::printf("%-56s %9.0f ns (spread %.2f; for reference)\n", "copying a store of the big one's size", c.median,
                c.spread);
    return 0;
}
