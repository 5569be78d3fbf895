// Writes a made-up player's session and trial files, for looking at the report and for the
// browser test of the report page.
//   make_report_sample <dir> <sessions>
#include <cstdio>
#include <cstdlib>

#include "report_sample.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 0) {
    std::fprintf(stderr, "usage: %s <dir> <sessions>\n", argv[0]);
    return 2;
  }
  report_sample::write(std::filesystem::u8path(argv[1]), std::atoi(argv[2]));
  return 0;
}
