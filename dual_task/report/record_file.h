// The report's own file calls, one implementation per platform: reading a record file without
// ever waiting on it, and writing a page that is on the disk before it takes its name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace dual_task {

// Opens `file` for reading, if it is a regular file. A link to a FIFO, a device or a socket is
// refused with the reason, and nothing is ever waited on (a file of the kernel's that blocks a
// read gives a failed read instead). Null with `error` set when the file cannot be read.
std::FILE* open_record_file(const std::filesystem::path& file, std::string& error);

// Writes `data` to `file`, made anew, and makes it durable before returning. Empty on success,
// otherwise the reason; a part written may then be left behind for the caller to remove.
std::string write_durable_file(const std::filesystem::path& file, const std::string& data);

}  // namespace dual_task
