// What another game of the family adds to this game's pages from its own records beside this
// game's (the weekly check-up's, say): a section of the person's page, a sentence for the page's
// opening and a part of the care centre's index. The games that have one define the functions
// below; this game's pages only call them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task::report {

class FamilyPart {
 public:
  virtual ~FamilyPart() = default;
  // Its section of the person's page, after this game's figures.
  virtual void append_page_section(std::string& out) const = 0;
  // One plain sentence about it for the opening of the page; empty when it has none.
  virtual std::string opening_sentence() const = 0;
};

// Reads the other games' records among `files` (the .csv files found for `data`) into
// `data.family_part`, and takes the files they read off `data.unknown_files`. Leaves `data`
// as it is when none of them is there.
void attach_family_parts(ReportData& data, const std::vector<std::filesystem::path>& files);

// The care centre index's part for the other games' figures of each person; nothing when no
// person has records of them.
void append_family_index(std::string& out, const CentreData& centre);

}  // namespace dual_task::report
