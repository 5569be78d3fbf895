#include "dual_task/report/range_cache.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "dual_task/report/record_file.h"
#include "dual_task/report/record_lines.h"
#include "dual_task/record_schema.h"
#include "dual_task/report/session_join.h"

namespace dual_task::report {

namespace {

// Version of the file's lines and of what goes into their keys; raise it when either changes.
constexpr int FORMAT_VERSION = 1;
constexpr const char* CHECKSUM = "checksum";
constexpr std::size_t HEX_DIGITS = 16;
// Some 90 bytes a session: a larger file is none of this cache's.
constexpr std::size_t MAX_FILE_BYTES = std::size_t{256} << 20;

std::string hex(std::uint64_t v) {
  static const char* const DIGITS = "0123456789abcdef";
  std::string out(HEX_DIGITS, '0');
  for (std::size_t i = HEX_DIGITS; i-- > 0; v >>= 4) out[i] = DIGITS[v & 15];
  return out;
}

bool parse_hex(std::string_view s, std::uint64_t& v) {
  if (s.size() != HEX_DIGITS) return false;
  v = 0;
  for (const char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return true;
}

// A range's ends are kept as their bits, so a page made from them is the page made without.
std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double from_bits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// The comma-separated fields of a line; the cache's own fields never hold a comma or a quote.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = line.find(',', at);
    fields.push_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

}  // namespace

std::uint64_t mix_digest(std::uint64_t digest, std::uint64_t value) {
  digest = (digest ^ value) * 0x9E3779B97F4A7C15ULL;
  return digest ^ (digest >> 29);
}

std::size_t RangeKeyHash::operator()(const RangeKey& k) const {
  const std::size_t h =
      std::hash<std::string>()(k.kind) * 31 + std::hash<std::string>()(k.started_at);
  return h ^ static_cast<std::size_t>(k.digest);
}

std::string RangeCache::header_line() {
  return std::string(GAME_KEY) + " report ranges," + std::to_string(FORMAT_VERSION) + "," +
         std::to_string(BOOTSTRAP_RESAMPLES) + "," + std::to_string(SLOT_RESAMPLES) + "," +
         hex(RESAMPLE_SEED);
}

void RangeCache::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;  // none yet: it is made anew
  // Opened as a record file is, so that a FIFO or a device by this name is never waited on.
  std::string error;
  std::FILE* in = open_record_file(file, error);
  if (!in) {
    rejected_ = true;
    return;
  }
  std::string whole;
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0 && whole.size() <= MAX_FILE_BYTES) {
    whole.append(block, n);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed || whole.size() > MAX_FILE_BYTES) {
    rejected_ = true;
    return;
  }
  // Nothing in it is taken unless all of it is as written: a header of this cache, whole lines,
  // and a last line whose checksum is that of every byte before it.
  auto reject = [this] {
    loaded_.clear();
    rejected_ = true;
  };
  const std::size_t last = whole.rfind('\n', whole.size() >= 2 ? whole.size() - 2 : 0);
  if (whole.empty() || whole.back() != '\n' || last == std::string::npos) return reject();
  const std::string_view body(whole.data(), last + 1);
  const std::vector<std::string_view> sum =
      split(std::string_view(whole).substr(last + 1, whole.size() - last - 2));
  std::uint64_t expected = 0;
  if (sum.size() != 2 || sum[0] != CHECKSUM || !parse_hex(sum[1], expected) ||
      expected != row_digest(body)) {
    return reject();
  }
  std::string_view rest = body;
  bool ended = false;
  if (take_line(rest, ended) != header_line()) return reject();
  while (!rest.empty()) {
    const std::vector<std::string_view> f = split(take_line(rest, ended));
    std::uint64_t digest = 0, low = 0, high = 0;
    if (f.size() != 5 || f[0].empty() || !parse_hex(f[2], digest) || !parse_hex(f[3], low) ||
        !parse_hex(f[4], high)) {
      return reject();
    }
    Entry& e = loaded_[RangeKey{std::string(f[0]), std::string(f[1]), digest}];
    e.range = Range{from_bits(low), from_bits(high)};
    e.from_file = true;
  }
}

std::optional<Range> RangeCache::take(const RangeKey& key) {
  const auto it = loaded_.find(key);
  if (it == loaded_.end()) return std::nullopt;
  Entry& e = it->second;
  if (!e.used) {
    e.used = true;
    order_.push_back(&it->first);
    if (e.from_file) ++reused_;
  }
  return e.range;
}

void RangeCache::put(const RangeKey& key, const Range& range) {
  const auto [it, added] = loaded_.try_emplace(key);
  it->second.range = range;
  it->second.used = true;
  if (added) order_.push_back(&it->first);
  computed_.push_back(key);
}

bool RangeCache::changed() const {
  if (rejected_ || !computed_.empty()) return true;
  return order_.size() != loaded_.size();  // entries of sessions no longer there
}

std::string RangeCache::text() const {
  std::string out = header_line() + "\n";
  out.reserve(order_.size() * 80 + 64);
  for (const RangeKey* key : order_) {
    const Range& r = loaded_.at(*key).range;
    out += key->kind + "," + key->started_at + "," + hex(key->digest) + "," + hex(bits(r.low)) +
           "," + hex(bits(r.high)) + "\n";
  }
  out += std::string(CHECKSUM) + "," + hex(row_digest(out)) + "\n";
  return out;
}

}  // namespace dual_task::report
