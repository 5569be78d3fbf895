// Which files of a folder, and of the folders below it, may be record files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dual_task::report {

// The .csv files in `dir` and down to `depth` folders below it (folders gathered from several
// devices, one each), sorted so that the page does not depend on the directory order. Folders
// reached through a symbolic link are not entered. A folder or file the system will not show is
// added to `unreadable` with the system's reason.
std::vector<std::filesystem::path> csv_files(const std::filesystem::path& dir, int depth,
                                             std::vector<std::string>& unreadable);

}  // namespace dual_task::report
