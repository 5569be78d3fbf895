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

bool padded(const char* begin, const char* end) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  return begin != end && (space(*begin) || space(end[-1]));
}

// Eight bytes at a time where a word holds its bytes in memory order from its low end (every
// build here: x86-64, arm64, wasm32, each with GCC or Clang); elsewhere byte by byte.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SPLIT_BY_WORDS 1

// The top bit of every byte of `word` that is `c`, and no other bit (exact: no borrow runs from
// one byte into the next).
std::uint64_t bytes_of(std::uint64_t word, unsigned char c) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL, LOWS = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = word ^ (ONES * c);
  return ~(((x & LOWS) + LOWS) | x | LOWS);
}
#endif

}  // namespace

// One pass over the line, eight bytes at a time: a word's quotes and carriage returns end it, and
// its commas are taken lowest first. Fields are a few bytes long, so a search per field (or a
// memchr per character) would cost more than the line.
bool split_plain(const char* data, std::size_t len, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* start = data;  // of the field being split
  auto cut = [&](const char* comma) {
    if (padded(start, comma)) return false;
    fields.emplace_back(start, static_cast<std::size_t>(comma - start));
    start = comma + 1;
    return true;
  };
  std::size_t i = 0;
#ifdef SPLIT_BY_WORDS
  for (; i + 8 <= len; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    if (bytes_of(word, '"') | bytes_of(word, '\r')) return false;
    for (std::uint64_t commas = bytes_of(word, ','); commas != 0; commas &= commas - 1) {
      if (!cut(data + i + __builtin_ctzll(commas) / 8)) return false;
    }
  }
#endif
  for (; i < len; ++i) {
    const char c = data[i];
    if (c == '"' || c == '\r') return false;
    if (c == ',' && !cut(data + i)) return false;
  }
  if (padded(start, data + len)) return false;
  fields.emplace_back(start, static_cast<std::size_t>(data + len - start));
  return true;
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
