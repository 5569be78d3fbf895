// Linked into a copy of the unit tests with the linker's --wrap (bench/report_bytes.sh): every
// report page and care-centre index the tests make is also written to $REPORT_BYTES_DIR, named
// for the test that made it, so that a change that must not change the pages can be checked
// byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "dual_task/report/progress_report.h"

std::string real_render_report(const dual_task::ReportData& data) __asm__(
    "__real__ZN9dual_task22render_progress_reportB5cxx11ERKNS_10ReportDataE");
std::string real_render_index(const dual_task::CentreData& centre) __asm__(
    "__real__ZN9dual_task19render_centre_indexB5cxx11ERKNS_10CentreDataE");
std::string wrap_render_report(const dual_task::ReportData& data) __asm__(
    "__wrap__ZN9dual_task22render_progress_reportB5cxx11ERKNS_10ReportDataE");
std::string wrap_render_index(const dual_task::CentreData& centre) __asm__(
    "__wrap__ZN9dual_task19render_centre_indexB5cxx11ERKNS_10CentreDataE");

namespace {

// <dir>/<suite>.<test>.<n>.<kind>.html, n counting the pages of one test.
void keep(const std::string& html, const char* kind) {
  const char* dir = std::getenv("REPORT_BYTES_DIR");
  if (!dir) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name()
                                : std::string("outside_tests");
  static std::mutex guard;  // the report's own thread renders pages too
  static std::map<std::string, int> pages;
  const std::lock_guard<std::mutex> lock(guard);
  const std::string file =
      std::string(dir) + "/" + name + "." + std::to_string(++pages[name]) + "." + kind + ".html";
  std::ofstream(file, std::ios::binary) << html;
}

}  // namespace

std::string wrap_render_report(const dual_task::ReportData& data) {
  std::string html = real_render_report(data);
  keep(html, "report");
  return html;
}

std::string wrap_render_index(const dual_task::CentreData& centre) {
  std::string html = real_render_index(centre);
  keep(html, "index");
  return html;
}
