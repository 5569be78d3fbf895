// Cost of making the progress report from 1,000 whole games (120,000 trial rows): reading both
// files, the summaries, and the page. Target: under 200 ms for the whole.
//   ./bench/report_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dual_task/report/progress_report.h"
#include "report_sample.h"

namespace fs = std::filesystem;

namespace {

const fs::path& sample_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "dual_task_report_bench";
    fs::remove_all(d);
    report_sample::write(d, 1000);
    return d;
  }();
  return dir;
}

void BM_MakeReport1000Sessions(benchmark::State& state) {
  const fs::path& dir = sample_dir();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string html = dual_task::make_progress_report_html(dir);
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  const dual_task::ReportData data = dual_task::load_report_data(dir);
  state.counters["sessions"] = static_cast<double>(data.sessions.size());
  state.counters["trial_rows"] = static_cast<double>(data.trial_rows);
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MakeReport1000Sessions)->Unit(benchmark::kMillisecond);

void BM_ReadFiles1000Sessions(benchmark::State& state) {
  const fs::path& dir = sample_dir();
  for (auto _ : state) benchmark::DoNotOptimize(dual_task::load_report_data(dir).sessions.data());
}
BENCHMARK(BM_ReadFiles1000Sessions)->Unit(benchmark::kMillisecond);

void BM_RenderPage1000Sessions(benchmark::State& state) {
  const dual_task::ReportData data = dual_task::load_report_data(sample_dir());
  for (auto _ : state) benchmark::DoNotOptimize(dual_task::render_progress_report(data).data());
}
BENCHMARK(BM_RenderPage1000Sessions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
