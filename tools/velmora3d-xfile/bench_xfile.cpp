// Speed of X-file reading: our reader alone, reader + model loader, and
// assimp's `assimp info` on the same files in the same run; plus the MSZIP
// inflation rate. Run: velmora3d-xfile-bench [--benchmark_filter=...]
// (VELMORA_VECTORS or ../shared/vectors locate the files).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "platform/dxfile.h"
#include "platform/dxfile/mszip.h"

namespace {

// An unset or empty VELMORA_VECTORS selects the shared/vectors folder beside the source directory.
// Either way the files are looked for in its "x" subfolder.
std::filesystem::path VectorFile(const char* name) {
  const char* env = std::getenv("VELMORA_VECTORS");
  std::filesystem::path dir = env && *env ? std::filesystem::path(env)
                                          : std::filesystem::path(VELMORA_SOURCE_DIR) / ".." / "shared" / "vectors";
  return dir / "x" / name;
}

// A file that cannot be opened gives an empty vector, which the benchmarks test for instead of an
// error code.
std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Times CreateEnumObject on bytes already in memory, plus the release of its result. Reading the
// file and creating the IDirectXFile happen before the loop, so neither is part of the figure.
void Parse(benchmark::State& state, const char* name) {
  std::vector<char> data = ReadAll(VectorFile(name));
  if (data.empty()) return state.SkipWithError("vector file not found");
  IDirectXFile* file = nullptr;
  DirectXFileCreate(&file);
  for (auto _ : state) {
    DXFILELOADMEMORY mem{data.data(), static_cast<DWORD>(data.size())};
    IDirectXFileEnumObject* en = nullptr;
    if (FAILED(file->CreateEnumObject(&mem, DXFILELOAD_FROMMEMORY, &en))) return state.SkipWithError("parse failed");
    en->Release();
  }
  file->Release();
  // The rate is in bytes of the file as stored, so for a compressed file it counts compressed
  // bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// A new scene is made in each iteration, so its construction and destruction are timed along with
// the load.
void ParseAndBuild(benchmark::State& state, const char* name) {
  std::vector<char> data = ReadAll(VectorFile(name));
  if (data.empty()) return state.SkipWithError("vector file not found");
  for (auto _ : state) {
    CXFileScene scene;
    if (FAILED(scene.LoadFromMemory(data.data(), data.size()))) return state.SkipWithError("load failed");
    // Using the radius as a result keeps the compiler from dropping work whose outcome nobody
    // reads.
    benchmark::DoNotOptimize(scene.GetRadius());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// One `assimp info FILE -r` process per iteration (wall time, process start
// included); the counter `import_s` is assimp's own figure for the import.
void Assimp(benchmark::State& state, const char* name) {
  // The shell's exit status tells whether assimp is on the path; without it the benchmark is
  // skipped and the others still run.
  if (std::system("command -v assimp > /dev/null 2>&1") != 0) return state.SkipWithError("assimp not installed");
  std::filesystem::path path = VectorFile(name);
  std::filesystem::path out = std::filesystem::temp_directory_path() / "velmora_bench_assimp.txt";
  std::string cmd = "assimp info '" + path.string() + "' -r > '" + out.string() + "' 2>&1";
  double import = 0;
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("assimp failed");
    // Each run's redirection overwrites the report, so the text read here belongs to this
    // iteration alone.
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(import took approx\. ([0-9.]+) seconds)"))) import += std::stod(m[1]);
  }
  std::filesystem::remove(out);
  // The mean over the iterations: ten runs reporting 0.02 seconds each add up to 0.2 and give
  // 0.02.
  state.counters["import_s"] = benchmark::Counter(import / static_cast<double>(state.iterations()));
}

void MszipInflate(benchmark::State& state, const char* name) {
  std::vector<char> data = ReadAll(VectorFile(name));
  // The body starts after the 16-byte header, so at least 4 bytes of body are required. A missing
  // file reads as empty and ends here too.
  if (data.size() < 20) return state.SkipWithError("vector file not found");
  size_t inflated = 0;
  for (auto _ : state) {
    auto body = platform::dxfile::InflateMszip(reinterpret_cast<const uint8_t*>(data.data()) + 16, data.size() - 16);
    inflated = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  // Bytes per second of inflated output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inflated));
}

BENCHMARK_CAPTURE(Parse, tiny_txt, "tiny.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndBuild, tiny_txt, "tiny.x")->Unit(benchmark::kMillisecond);
// The work is done in a child process, whose time the benchmark's own CPU clock does not include;
// hence the real time. The iteration count is fixed at ten because each one starts a process.
BENCHMARK_CAPTURE(Assimp, tiny_txt, "tiny.x")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK_CAPTURE(Parse, bat_bzip, "bat.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndBuild, bat_bzip, "bat.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Assimp, bat_bzip, "bat.x")->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK_CAPTURE(MszipInflate, bat_bzip, "bat.x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MszipInflate, tiny_tzip, "tiny_SYNTH_tzip.x")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
