// The least a program must do to read the files the report reads, as the floor its CPU time is
// measured against: every .csv file under a folder (any depth, the report's range cache
// included), read in blocks, split into rows and fields as CSV asks (a quoted field may hold
// commas, doubled quotes and line ends), and one column summed so that nothing is optimised
// away. No figures, no page.
//   minimal_reader FOLDER [ignored ...]   (further arguments are accepted so that it runs with
//                                          the report program's command line)
// Prints the files, rows, fields and bytes it read and the sum of the "rt_ms" column.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BLOCK_BYTES = 1 << 20;

struct Totals {
  std::uint64_t files = 0, rows = 0, fields = 0, bytes = 0, field_bytes = 0, sum = 0;
};

// Reads one file row by row. A row is taken from a buffer of whole rows: the block read last
// is cut after its last line end that lies outside quotes, and the rest is kept for the next.
class CsvFile {
 public:
  explicit CsvFile(Totals& totals) : totals_(totals) {}

  bool read(const fs::path& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    buffer_.resize(BLOCK_BYTES);
    std::size_t kept = 0;
    first_row_ = true;
    column_ = SIZE_MAX;
    for (;;) {
      if (buffer_.size() - kept < BLOCK_BYTES / 2) buffer_.resize(buffer_.size() * 2);
      const std::size_t got = std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, in);
      totals_.bytes += got;
      const std::size_t end = kept + got;
      const bool last = got == 0;
      const std::size_t used = rows(buffer_.data(), end, last);
      kept = end - used;
      std::memmove(buffer_.data(), buffer_.data() + used, kept);
      if (last) break;
    }
    const bool ok = !std::ferror(in);
    std::fclose(in);
    ++totals_.files;
    return ok;
  }

 private:
  // Splits the whole rows of data[0, end) and returns how many bytes they took; with `last`,
  // the rest is a row too.
  std::size_t rows(const char* data, std::size_t end, bool last) {
    std::size_t start = 0;
    while (start < end) {
      const char* p = data + start;
      const std::size_t left = end - start;
      const void* nl = std::memchr(p, '\n', left);
      std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : left;
      if (!nl && !last) break;
      if (std::memchr(p, '"', len)) {
        // A quoted field may hold line ends: the row ends at the first one outside quotes.
        len = quoted_row_length(p, left);
        if (len == SIZE_MAX) {
          if (!last) break;
          len = left;
        }
        quoted_row(p, len);
      } else {
        plain_row(p, len);
      }
      start += std::min(left, len + 1);
    }
    return start;
  }

  // The length of the row at p up to its line end outside quotes, or SIZE_MAX if none lies
  // within `left` bytes.
  static std::size_t quoted_row_length(const char* p, std::size_t left) {
    bool quoted = false;
    for (std::size_t i = 0; i < left; ++i) {
      if (p[i] == '"') quoted = !quoted;  // a doubled quote flips twice
      if (p[i] == '\n' && !quoted) return i;
    }
    return SIZE_MAX;
  }

  void plain_row(const char* p, std::size_t len) {
    if (len > 0 && p[len - 1] == '\r') --len;
    fields_.clear();
    const char* const end = p + len;
    const char* start = p;
    for (;;) {
      const char* comma = static_cast<const char*>(std::memchr(start, ',', end - start));
      if (!comma) comma = end;
      fields_.emplace_back(start, static_cast<std::size_t>(comma - start));
      if (comma == end) break;
      start = comma + 1;
    }
    row();
  }

  void quoted_row(const char* p, std::size_t len) {
    if (len > 0 && p[len - 1] == '\r') --len;
    unquoted_.clear();
    unquoted_.reserve(len);  // never moves while the fields below point into it
    spans_.clear();
    std::size_t i = 0;
    for (;;) {
      const std::size_t begin = unquoted_.size();
      if (i < len && p[i] == '"') {
        for (++i; i < len; ++i) {
          if (p[i] == '"') {
            if (i + 1 < len && p[i + 1] == '"') {
              ++i;
            } else {
              ++i;
              break;
            }
          }
          unquoted_.push_back(p[i]);
        }
      }
      for (; i < len && p[i] != ','; ++i) unquoted_.push_back(p[i]);
      spans_.emplace_back(begin, unquoted_.size() - begin);
      if (i >= len) break;
      ++i;
    }
    fields_.clear();
    for (const auto& [offset, size] : spans_) fields_.emplace_back(unquoted_.data() + offset, size);
    row();
  }

  void row() {
    if (first_row_) {
      first_row_ = false;
      const auto it = std::find(fields_.begin(), fields_.end(), std::string_view("rt_ms"));
      if (it != fields_.end()) column_ = static_cast<std::size_t>(it - fields_.begin());
      return;
    }
    ++totals_.rows;
    totals_.fields += fields_.size();
    for (std::string_view f : fields_) totals_.field_bytes += f.size();
    if (column_ < fields_.size()) {
      std::uint64_t value = 0;
      for (char c : fields_[column_]) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
      totals_.sum += value;
    }
  }

  Totals& totals_;
  std::vector<char> buffer_;
  std::vector<std::string_view> fields_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
  std::string unquoted_;
  bool first_row_ = true;
  std::size_t column_ = SIZE_MAX;
};

bool is_csv(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c | 0x20); });
  return ext == ".csv";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: minimal_reader FOLDER\n");
    return 2;
  }
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(argv[1], ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && is_csv(it->path())) files.push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  Totals totals;
  CsvFile reader(totals);
  int failed = 0;
  for (const fs::path& file : files) {
    if (!reader.read(file)) {
      std::fprintf(stderr, "%s: read failed\n", file.c_str());
      failed = 1;
    }
  }
  std::printf(
      "%llu files, %llu rows, %llu fields, %llu bytes (%llu in fields), rt_ms sum %llu\n",
      static_cast<unsigned long long>(totals.files), static_cast<unsigned long long>(totals.rows),
      static_cast<unsigned long long>(totals.fields), static_cast<unsigned long long>(totals.bytes),
      static_cast<unsigned long long>(totals.field_bytes),
      static_cast<unsigned long long>(totals.sum));
  return failed;
}
