// Speed of the listing scanner in process, in bytes of listing per second,
// on a firmware-like and a label-heavy listing: the whole scan through a line
// reader, and the line filter alone with each way of searching.

#include <string>

#include <benchmark/benchmark.h>

#include "bench/listing_generator.h"
#include "conversion/line_filter.h"
#include "conversion/listing_scanner.h"
#include "runtime/line_reader.h"

namespace quorvane {
namespace {

// The listing of the shape in the benchmark's first argument.
const std::string& Listing(const benchmark::State& state) {
  static const std::string listings[] = {
      MakeListing(std::size_t{64} << 20, 1, ListingShape::kFirmware),
      MakeListing(std::size_t{64} << 20, 1, ListingShape::kLabelHeavy)};
  return listings[state.range(0)];
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Listing(state).size()));
}

// Copies the listing through the reader's buffer, as reading a file does.
// The blocks keep their memory from one iteration to the next, so the page
// faults of their first growth, a matter of the run, are not counted.
void BM_ScanListing(benchmark::State& state) {
  std::string dseg, eseg;
  for (auto _ : state) {
    StringLineReader reader(Listing(state));
    dseg.clear();
    eseg.clear();
    ScanListing(&reader, &dseg, &eseg);
    benchmark::DoNotOptimize(dseg.data());
    benchmark::DoNotOptimize(eseg.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_ScanListing)
    ->ArgName("label_heavy")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_FilterLines(benchmark::State& state) {
  auto search = static_cast<LineSearch>(state.range(1));
  std::string dseg, eseg;
  for (auto _ : state) {
    SegmentName segment = SegmentName::kCseg;
    dseg.clear();
    eseg.clear();
    FilterLines(Listing(state), &segment, &dseg, &eseg, search);
    benchmark::DoNotOptimize(dseg.data());
    benchmark::DoNotOptimize(eseg.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_FilterLines)
    ->ArgNames({"label_heavy", "search"})
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(LineSearch::kLineByLine),
                    static_cast<int>(LineSearch::kSkipPlain),
                    static_cast<int>(LineSearch::kSkipSse2),
                    static_cast<int>(LineSearch::kSkipSimd)}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
