// Writes a made-up player's weekly check-ups, for looking at the check-up's part of the report and
// for its browser test; another seed makes another player.
//   make_checkup_sample <dir> <checkups> [seed] [switch_step_ms]
// switch_step_ms moves the switch cost by that much from one check-up to the next (say -20).
#include <cstdio>
#include <cstdlib>

#include "checkup_sample.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5 || std::atoi(argv[2]) < 0) {
    std::fprintf(stderr, "usage: %s <dir> <checkups> [seed] [switch_step_ms]\n", argv[0]);
    return 2;
  }
  checkup_sample::Person person;
  if (argc == 5) person.switch_step_ms = std::atof(argv[4]);
  const unsigned seed = argc >= 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 7;
  checkup_sample::write(std::filesystem::u8path(argv[1]), person, std::atoi(argv[2]), seed);
  return 0;
}
