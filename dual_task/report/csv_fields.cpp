#include "dual_task/report/csv_fields.h"

#include <cstdint>
#include <cstring>

namespace dual_task::report {

bool LineParser::parse(const char* data, std::size_t len, std::vector<std::string_view>& fields) {
  // No field is longer than the line, so the arena never moves while it fills.
  arena_.clear();
  if (arena_.capacity() < len) arena_.reserve(len);
  spans_.clear();
  rows_ = 0;
  const std::size_t used = csv_parse(&parser_, data, len, on_field, on_row, this);
  const bool parsed = used == len && csv_error(&parser_) == CSV_SUCCESS;
  if (!parsed || csv_fini(&parser_, on_field, on_row, this) != 0 || rows_ != 1) {
    // The parser keeps its error state: start afresh for the next line.
    csv_free(&parser_);
    init();
    return false;
  }
  fields.clear();
  for (const auto& [offset, size] : spans_) fields.emplace_back(arena_.data() + offset, size);
  return true;
}

void LineParser::on_field(void* s, std::size_t len, void* data) {
  auto* self = static_cast<LineParser*>(data);
  self->spans_.emplace_back(self->arena_.size(), len);
  if (s) self->arena_.append(static_cast<const char*>(s), len);
}

void LineParser::on_row(int, void* data) {
  ++static_cast<LineParser*>(data)->rows_;
}

void LineParser::init() {
  csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
  // Spaces around an unquoted field are dropped (libcsv's default); these files have none.
  csv_set_space_func(&parser_, nullptr);
}

namespace {

// The first comma from `p` on, or `end`. Words of eight bytes without a comma are skipped whole
// (XOR with commas turns a comma into a zero byte, which the subtraction then shows in its top
// bit); fields are a few bytes long, too short for memchr to pay.
const char* next_comma(const char* p, const char* end) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
  constexpr std::uint64_t COMMAS = ONES * static_cast<unsigned char>(',');
  for (; end - p >= 8; p += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    const std::uint64_t x = word ^ COMMAS;
    if (((x - ONES) & ~x & HIGHS) != 0) break;
  }
  while (p != end && *p != ',') ++p;
  return p;
}

}  // namespace

bool split_plain(const char* data, std::size_t len, std::vector<std::string_view>& fields) {
  if (std::memchr(data, '"', len) || std::memchr(data, '\r', len)) return false;
  auto padded = [](const char* begin, const char* end) {
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    return begin != end && (space(*begin) || space(end[-1]));
  };
  fields.clear();
  const char* const end = data + len;
  const char* start = data;
  for (;;) {
    const char* comma = next_comma(start, end);
    if (padded(start, comma)) return false;
    fields.emplace_back(start, static_cast<std::size_t>(comma - start));
    if (comma == end) return true;
    start = comma + 1;
  }
}

std::string_view csv_line(const std::vector<std::string_view>& fields, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string_view f = fields[i];
    if (f.find_first_of(",\"") == std::string_view::npos) {
      out.append(f);
      continue;
    }
    out.push_back('"');
    for (char c : f) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace dual_task::report
