// A record file's header line against the two this game writes. A header is read as one of them
// when it names the same columns in the same order but for letter case, spaces around a name, a
// byte-order mark or empty names after the last column (a spreadsheet's re-save can add each).
// A header that is neither but looks like one (the file carries the game's name, or most of its
// names are the game's) gets the reason it cannot be read; anything else is no file of this game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dual_task::report {

enum class FileKind { Unknown, Sessions, Trials };

// How a header's columns stand to the game's.
struct HeaderShape {
  FileKind kind = FileKind::Unknown;
  std::size_t named = 0;         // the game's columns it names, in order: 12, 20 or 21
  std::size_t unnamed_tail = 0;  // empty names after them
};

// The shape of the header whose fields are `fields`; Unknown when they are not this game's.
HeaderShape header_shape(const std::vector<std::string_view>& fields);

// Why a header that header_shape() does not know cannot be read as this game's, in words for the
// page; empty when the file does not look like this game's records at all. `file_name` is the
// file's own name, `line` its header line, `fields` that line's fields or null when it is no CSV.
std::string unreadable_header_reason(std::string_view file_name, std::string_view line,
                                     const std::vector<std::string_view>* fields);

}  // namespace dual_task::report
