// The sessions put together from the rows read: copies of a row (a file gathered twice) counted
// once, each session row paired with the trial rows of its game, and the sessions in the order
// they were played.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/row_checks.h"

namespace dual_task::report {

// The trial rows of one session as the rows name it: by its start time and, in rows written
// since the id was added, its session id. Rows without an id share the group of their second.
struct TrialGroup {
  StartNumber started_at = 0;
  std::string session_id;
  // The rows of the run being read, and a digest of all fields of each, which tells a copy of a
  // row (the same file gathered twice) from a different row with the same question number. The
  // rows of one session come in one run of one file, so a run is settled when it ends (a row of
  // another session, or the file's end) and only the session's figures are kept; a group whose
  // rows come again after that is gathered whole from the files once more (Loader::finish).
  struct Row {
    AnsweredTrial trial;
    std::uint64_t digest = 0;
  };
  // The rows in the room of one pointer, as a settled group keeps none: a history of a million
  // sessions holds a group each while its files are read.
  class Rows {
   public:
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    Rows(Rows&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Rows& operator=(Rows&& o) noexcept {
      std::swap(p_, o.p_);
      return *this;
    }
    ~Rows() { clear(); }

    std::size_t size() const { return p_ ? p_->size : 0; }
    const Row& operator[](std::size_t i) const { return p_->rows()[i]; }
    void push_back(const Row& row) {
      const std::size_t n = size();
      if (n == (p_ ? p_->room : 0)) reserve(n < 8 ? 8 : n * 2);
      p_->rows()[n] = row;
      p_->size = n + 1;
    }
    void reserve(std::size_t room) {
      if (room <= (p_ ? p_->room : 0)) return;
      Block* p = static_cast<Block*>(::operator new(sizeof(Block) + room * sizeof(Row)));
      p->size = size();
      p->room = room;
      if (p_) std::memcpy(static_cast<void*>(p->rows()), p_->rows(), p->size * sizeof(Row));
      clear();
      p_ = p;
    }
    // Lets the room go as well as the rows.
    void clear() {
      ::operator delete(p_);
      p_ = nullptr;
    }

   private:
    // Aligned as a row, so the rows right after it are (a 32-bit build's size_t is not).
    struct alignas(Row) Block {
      std::size_t size;
      std::size_t room;
      Row* rows() { return reinterpret_cast<Row*>(this + 1); }
      const Row* rows() const { return reinterpret_cast<const Row*>(this + 1); }
    };
    static_assert(std::is_trivially_copyable_v<Row> && alignof(Row) <= alignof(Block));
    static_assert(alignof(Block) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "plain new aligns a block");
    Block* p_ = nullptr;
  };
  Rows rows;
  // Filled in by settle_group(). The counts of kept questions are of question numbers, which
  // the row checks bound well within 32 bits; the counts of rows left out are of rows.
  std::uint64_t trials_digest = 0;  // of the rows of the kept questions, in their order
  long long conflicting = 0;        // rows left out: one question with different rows
  long long duplicates = 0;         // rows left out as copies
  std::uint32_t trial_count = 0;    // questions kept: one per question number
  std::uint32_t right = 0;
  std::uint32_t wrong = 0;
  bool settled = false;
  bool reopened = false;  // rows came after the group was settled
};

// Sorts the group's rows by question number and keeps one row per question: of rows repeating a
// question with the same fields one is kept (the rest are copies: a file gathered twice); a
// question with rows that differ keeps none of them. The kept questions' figures go into
// `figures` (summarize_trials) and the rows are let go. The counts of copies and conflicting rows
// are added to `data`.
void settle_group(TrialGroup& g, SessionSummary& figures, ReportData& data);

// A 64-bit digest of a row's line (csv_line), eight bytes at a time, then its length. Each step is
// one-to-one in the digest so far, so rows of the same length that differ in one place never
// share a digest; two other different rows of one question sharing one is too unlikely to matter.
std::uint64_t row_digest(std::string_view line);

// The sessions of the session rows and trial groups read, into `data.sessions` (empty before)
// in the order they were played, with the counts of copies and of conflicting rows left out.
// `figures` holds each group's figures, by the group's place; a group's session is made in
// their memory, which `data.sessions` takes over, so that a long history is never held twice.
// `rows`, `groups` and `figures` are left empty.
void join_sessions(std::vector<SessionRowData>& rows, std::vector<TrialGroup>& groups,
                   std::vector<SessionSummary>& figures, ReportData& data);

}  // namespace dual_task::report
