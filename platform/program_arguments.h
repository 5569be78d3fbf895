// The command-line arguments as UTF-8 text on every platform (Windows hands main() its
// arguments in the local code page, which cannot hold every folder name).
#pragma once

#include <string>
#include <vector>

namespace dual_task {

// Per platform: argv[0..argc) as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace dual_task
