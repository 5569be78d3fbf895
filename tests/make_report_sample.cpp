// Writes a made-up player's session and trial files, for looking at the report and for the
// browser test of the report page; another seed makes another player.
//   make_report_sample <dir> <sessions> [seed]
#include <cstdio>
#include <cstdlib>

#include "report_sample.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || std::atoi(argv[2]) < 0) {
    std::fprintf(stderr, "usage: %s <dir> <sessions> [seed]\n", argv[0]);
    return 2;
  }
  const unsigned seed = argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 11;
  report_sample::write(std::filesystem::u8path(argv[1]), std::atoi(argv[2]), seed);
  return 0;
}
