// The sessions put together from the rows read: copies of a row (a file gathered twice) counted
// once, each session row paired with the trial rows of its game, and the sessions in the order
// they were played.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progress_report.h"
#include "row_checks.h"

namespace dual_task::report {

// The trial rows of one session as the rows name it: by its start time and, in rows written
// since the id was added, its session id. Rows without an id share the group of their second.
struct TrialGroup {
  std::string started_at;
  std::string session_id;
  // The rows as read, and a digest of all fields of each, which tells a copy of a row (the same
  // file gathered twice) from a different row with the same question number. Every row of every
  // file is held until the sessions are put together; settle_group() turns the rows into the
  // trials in the same memory.
  std::vector<AnsweredTrial> rows;
  std::vector<std::uint64_t> digests;
  // Filled in by settle_group().
  std::vector<AnsweredTrial> trials;  // one per question, by question number
  long long conflicting = 0;          // rows left out: one question with different rows
  std::uint64_t trials_digest = 0;    // of the rows of `trials`, in their order
  long long right = 0;
  long long wrong = 0;
};

// A 64-bit digest of a row's line (csv_line), eight bytes at a time, then its length. Each step is
// one-to-one in the digest so far, so rows of the same length that differ in one place never
// share a digest; two other different rows of one question sharing one is too unlikely to matter.
std::uint64_t row_digest(std::string_view line);

// The sessions of the session rows and trial groups read, into `data.sessions` in the order they
// were played, with the counts of copies and of conflicting rows left out.
void join_sessions(std::vector<SessionRowData>& rows, std::vector<TrialGroup>& groups,
                   ReportData& data);

}  // namespace dual_task::report
