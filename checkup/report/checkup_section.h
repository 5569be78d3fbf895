// The check-up's part of the progress report: its section of a person's page, its part of the
// care centre's index, and the one sentence about it for the page's opening. The first game's
// pages reach it through dual_task/report/family_part.h.
#pragma once

#include <string>

#include "checkup_records.h"
#include "checkup_summary.h"
#include "dual_task/report/family_part.h"

namespace checkup::report {

// The section: what the check-up is, the last four weeks pooled with the eight weeks' arrows and
// the trust in each figure, the last check-up, every check-up in a table, how the figures are
// made, and the files read with the rows left out.
void append_checkup_section(std::string& out, const CheckupRecords& records,
                            const CheckupSummary& summary);

// A person's check-up records with their figures, as the first game's pages take them.
class CheckupPart : public dual_task::report::FamilyPart {
 public:
  explicit CheckupPart(CheckupRecords records)
      : records_(std::move(records)), summary_(summarise(records_)) {}
  CheckupPart(const CheckupPart&) = delete;
  CheckupPart& operator=(const CheckupPart&) = delete;

  void append_page_section(std::string& out) const override;
  std::string opening_sentence() const override;

  const CheckupRecords& records() const { return records_; }
  const CheckupSummary& summary() const { return summary_; }

 private:
  CheckupRecords records_;
  CheckupSummary summary_;  // points into records_
};

}  // namespace checkup::report
