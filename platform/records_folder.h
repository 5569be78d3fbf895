// Where the desktop program keeps its record files. The rule is the same everywhere: the
// shared session_logs folder beside the game, unless the platform offers a fallback for a game
// that runs from a place it cannot write to (a macOS app on a disk image, say).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dual_task {

using WritableProbe = std::function<bool(const std::filesystem::path&)>;

// The first of `candidates` that the program can write its records into: the folder itself when
// it exists, else the nearest folder above it that exists, since the logger makes the missing
// ones. `writable` judges an existing folder. With no writable candidate the first is kept, so
// that its failure is named as it always was. No candidates give an empty path.
std::filesystem::path choose_records_dir(const std::vector<std::filesystem::path>& candidates,
                                         const WritableProbe& writable);

// Per platform (platform_<name>.cpp): the records folder of the desktop program. `game_folder`
// names the game's own folder where a platform keeps games apart outside their own place (the
// game's title: macOS's Application Support).
std::filesystem::path records_dir(const std::string& game_folder);

}  // namespace dual_task
