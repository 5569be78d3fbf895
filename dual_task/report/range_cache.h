// The resampled ranges of earlier builds, kept beside the records so that a finished session's
// ranges, and a week's or a month's chart point, are drawn once rather than at every rebuild.
// An entry is keyed by what it is a range of, the session (or the slot's first session) and a
// digest of the trial rows it rests on, so a record file changed, added or cut simply misses the
// entries of the sessions it touched. The file is written whole and carries its own checksum; one
// that is cut, altered, of another version or not this cache at all is ignored and rebuilt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dual_task/report/progress_stats.h"

namespace dual_task::report {

// What a range is of: the kind of figure ("cost" for the table's switch cost, a chart's line for
// a chart point), the start of the session or slot, and a digest of the rows behind it.
struct RangeKey {
  std::string kind;
  std::string started_at;
  std::uint64_t digest = 0;
  bool operator==(const RangeKey& o) const {
    return digest == o.digest && kind == o.kind && started_at == o.started_at;
  }
};

struct RangeKeyHash {
  std::size_t operator()(const RangeKey& k) const;
};

class RangeCache {
 public:
  // The first line of the file: whose cache it is and how its ranges were drawn, so that a cache
  // of another game or of other resampling settings is never taken for this one.
  static std::string header_line();

  // Reads `file`; a missing, unreadable, cut, altered or foreign file leaves the cache empty, and
  // `rejected()` tells whether one was there but not trusted.
  void load(const std::filesystem::path& file);
  // The whole file: the entries this build used, in the order it used them, and the checksum.
  std::string text() const;
  // Whether the file would differ from the one loaded: an entry computed anew, or one loaded and
  // not used again (its session changed or was cut).
  bool changed() const;

  // The range under `key`, computed by `compute` when it is not kept. A range that cannot be had
  // (too few questions) is not kept: it costs nothing to find again.
  template <typename Compute>
  std::optional<Range> get(const RangeKey& key, Compute compute) {
    if (const std::optional<Range> kept = take(key)) return kept;
    const std::optional<Range> fresh = compute();
    if (fresh) put(key, *fresh);
    return fresh;
  }

  // The keys whose range was computed in this build, in order: what a change to the records cost.
  const std::vector<RangeKey>& computed() const { return computed_; }
  std::size_t reused() const { return reused_; }
  bool rejected() const { return rejected_; }

 private:
  std::optional<Range> take(const RangeKey& key);
  void put(const RangeKey& key, const Range& range);

  struct Entry {
    Range range;
    bool used = false;       // by this build
    bool from_file = false;  // rather than computed by it
  };
  // The loaded entries and those computed since; a node's key stays where it is, so the order of
  // use can point at it.
  std::unordered_map<RangeKey, Entry, RangeKeyHash> loaded_;
  std::vector<const RangeKey*> order_;
  std::vector<RangeKey> computed_;
  std::size_t reused_ = 0;
  bool rejected_ = false;
};

// One step of the digests the cache keys on (a session's rows, a slot's sessions).
std::uint64_t mix_digest(std::uint64_t digest, std::uint64_t value);

}  // namespace dual_task::report
