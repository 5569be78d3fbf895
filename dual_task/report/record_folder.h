// Which files of a folder, and of the folders below it, may be record files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dual_task::report {

// The .csv files in `dir` and down to `depth` folders below it (folders gathered from several
// devices, one each), sorted so that the page does not depend on the directory order. A folder
// reached through a symbolic link is entered like any other (a carer links in a USB stick or a
// network copy), unless the link leads back to a folder it lies in. A folder or file the system
// will not show, and a link that cannot be followed, is added to `unreadable` with the reason.
// The report's own cache (RANGE_CACHE_FILE_NAME) is never among them.
std::vector<std::filesystem::path> csv_files(const std::filesystem::path& dir, int depth,
                                             std::vector<std::string>& unreadable);

// Whether the folder a link leads to, `target` (its canonical path), holds `folder` or is it:
// entering it would go round in a circle. `folder` is canonical too.
bool leads_back(const std::filesystem::path& target, const std::filesystem::path& folder);

// The reason a link that leads back is not followed, as the system words a loop of links.
std::string link_loop_reason();

}  // namespace dual_task::report
