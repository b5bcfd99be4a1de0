// The promotion content as it arrives: an archive of N pictures (half PNG, half JPEG, 512x512)
// is checked and unpacked into a fresh folder, swapped in, listed, and every picture is read
// and decoded. The work grows with N; the cost per picture should stay flat, and the peak
// memory should stay near one decoded picture plus the archive, not N pictures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/DataFiles.h"
#include "platform/services/ImageDecoder.h"
#include "platform/services/ZipExtractor.h"
#include "tests/support/PromoBuilders.h"

namespace fs = std::filesystem;

namespace {

// Peak resident memory since the last reset, in kB (Linux).
long peakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

void BM_ExtractAndDecode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string tmpl = (fs::temp_directory_path() / "busgame-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fs::path data = tmpl, target = data / "CP Plugin", archive = data / "content.zip";
    std::vector<promo::ZipEntry> entries;
    for (int i = 0; i < n; ++i) {
        std::string name = "com.promo.game" + std::to_string(i);
        if (i % 2)
            entries.push_back({name + ".jpg", promo::makeJpeg(512, 512, i)});
        else
            entries.push_back({name + ".png", promo::makePng(512, 512, i)});
    }
    std::string bytes = promo::makeZip(entries);
    std::ofstream(archive, std::ios::binary) << bytes;
    entries.clear();

    LibzipExtractor zip;
    LibImageDecoder decoder;
    DiskDataFiles files(data);
    // Set-up memory handed back first, so the peak counts the work alone.
    malloc_trim(0);
    long baseline = residentKb();
    if (!resetPeak()) state.SkipWithError("cannot reset the peak memory count");
    size_t pixels = 0;
    for (auto _ : state) {
        std::string error;
        if (!zip.extract(archive, target, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::vector<std::string> names;
        files.list(target, names, error);
        for (const std::string& name : names) {
            std::string file;
            Texture2D texture;
            if (!files.read(target / name, file, decoder.limits().maxFileBytes, error) ||
                !decoder.decode(file, texture, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            pixels += texture.rgba.size() / 4;
        }
        if (names.size() != static_cast<size_t>(n)) state.SkipWithError("pictures missing after extraction");
    }
    state.counters["archive_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    long peak = peakKb();
    state.counters["peak_over_start_MB"] = static_cast<double>(peak - baseline) / 1024;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    benchmark::DoNotOptimize(pixels);
    state.SetComplexityN(n);
    fs::remove_all(data);
}
BENCHMARK(BM_ExtractAndDecode)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
