// What every page of the report shares: the head with its style sheet, and paragraphs.
#pragma once

#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task::report {

// The page up to the opening of its <main>, titled `title`. Nothing on a page may be fetched
// from anywhere: a page is one self-contained file, with no scripts.
void append_head(std::string& out, const char* title);

// A paragraph of HTML text, of the class `cls` if given.
void para(std::string& out, const std::string& html_text, const char* cls = nullptr);

// The files like this game's records that could not be read, if any, as a list under its label:
// the report page and the care centre's index show them alike.
void append_unread_record_files(std::string& out, const std::vector<UnreadRecordFile>& files);

}  // namespace dual_task::report
