// POSIX systems pass the arguments as the bytes they were given, UTF-8 here.
#include "platform/program_arguments.h"

namespace dual_task {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace dual_task
