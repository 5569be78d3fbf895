// The check-up's records read back: its session rows from the family's session files and its
// answer rows from its trial files, with the same care as the first game's report takes (files
// told apart by their header line, every field checked before a row counts, a row left out named
// with its file, line and reason, a file that looks like the check-up's but cannot be read named
// with its reason, copies of a file gathered twice counted once), put together as one check-up
// per session in the order they were played.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "checkup/measures.h"
#include "dual_task/report/progress_report.h"

namespace checkup::report {

// One check-up as its rows give it.
struct CheckupSession {
  std::string started_at;  // "YYYY-MM-DDTHH:MM:SS", local time
  std::string session_id;  // empty without trial rows
  bool has_session_row = false;
  std::string status;     // "completed" or "stopped"; empty without a session row
  long long correct = 0;  // from the session row (practice included)
  long long wrong = 0;
  int trial_rows = 0;        // answer rows kept
  int conflicting_rows = 0;  // rows left out: one question given by different rows
  // The answers by question number, as the measures take them. A question whose row before it
  // in the block is missing counts as one after an error: its time may follow a slip.
  std::vector<AnswerRow> answers;
  int scored_answers = 0;
};

struct CheckupRecords {
  std::vector<std::string> session_files;  // files holding check-up session rows, from the folder
  std::vector<std::string> trial_files;
  std::vector<std::string> read_files;   // every file taken as the check-up's, read or named
  std::vector<CheckupSession> sessions;  // oldest first
  long long session_rows = 0;
  long long trial_rows = 0;
  long long malformed_rows = 0;
  long long duplicate_rows = 0;    // the same row met again (a file gathered twice)
  long long conflicting_rows = 0;  // rows giving one question differently, left out
  std::vector<dual_task::SkippedRow> skipped_examples;  // the first few malformed rows
  std::vector<dual_task::UnreadRecordFile> unread_record_files;
  std::vector<std::string> unreadable_files;  // "name: system's reason"

  bool any() const {
    return !session_files.empty() || !trial_files.empty() || !unread_record_files.empty();
  }
};

// The check-up's records among `files` (paths below `dir`, named on the page from it). Never
// throws for what the files hold.
CheckupRecords load_checkup_records(const std::filesystem::path& dir,
                                    const std::vector<std::filesystem::path>& files);

// The same for the .csv files of `dir` and down to `depth` folders below it.
CheckupRecords load_checkup_records(const std::filesystem::path& dir,
                                    int depth = dual_task::RECORD_FOLDER_DEPTH);

// The local day of a "YYYY-MM-DDTHH:MM:SS" time, as days from 1970-01-01.
long local_day(const std::string& started_at);

}  // namespace checkup::report
