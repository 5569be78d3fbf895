#include "dual_task/report/record_header.h"

#include <algorithm>
#include <iterator>

#include "dual_task/record_schema.h"
#include "dual_task/report/report_text.h"
#include "shared_session_logger.h"

namespace dual_task::report {

namespace {

constexpr std::size_t SESSION_COLUMNS = std::size(SessionLogger::COLUMNS);
constexpr std::string_view BOM = "\xEF\xBB\xBF";
// Names shown in a reason: a few, each cut short, so that a header of any size gives one line.
constexpr std::size_t MAX_NAMES_SHOWN = 5;
constexpr std::size_t MAX_NAME_BYTES = 40;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A header field as a name: without a byte-order mark, the spaces around it or (in a line split
// at another separator) its quotes.
std::string_view trimmed(std::string_view field) {
  if (field.substr(0, BOM.size()) == BOM) field.remove_prefix(BOM.size());
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!field.empty() && space(field.front())) field.remove_prefix(1);
  while (!field.empty() && space(field.back())) field.remove_suffix(1);
  return field;
}

bool same_name(std::string_view field, std::string_view name) {
  field = trimmed(field);
  return field.size() == name.size() && std::equal(field.begin(), field.end(), name.begin(),
                                                   [](char a, char b) { return lower(a) == b; });
}

std::string normalized(std::string_view field) {
  std::string name(trimmed(field));
  std::transform(name.begin(), name.end(), name.begin(), lower);
  return name;
}

// Whether the first `count` fields are `names`, in order.
bool names_are(const std::vector<std::string_view>& fields, std::size_t count,
               const char* const* names) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!same_name(fields[i], names[i])) return false;
  }
  return true;
}

// A name from a file as a reason shows it: control characters made visible, cut short at a
// character's start.
std::string shown(std::string_view name) {
  std::string out;
  for (const char c : name.substr(0, MAX_NAME_BYTES + 1)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F ? '?' : c;
  }
  if (out.size() > MAX_NAME_BYTES) {
    std::size_t cut = MAX_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "…";
  }
  return out;
}

std::string name_list(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < MAX_NAMES_SHOWN; ++i) {
    out += (i > 0 ? ", " : "") + names[i];
  }
  if (names.size() > MAX_NAMES_SHOWN) out += text::more_names(names.size() - MAX_NAMES_SHOWN);
  return out;
}

struct Verdict {
  bool looks = false;  // like this game's records
  std::string reason;
};

// Whether a header of these fields looks like one of the game's (by `named_like`, the file's
// name, or most of its names being those of one of the game's files, which also hold most of that
// file's columns), and why it cannot be read as one.
Verdict judge(const std::vector<std::string_view>& fields, bool named_like) {
  std::vector<std::string> names;
  for (std::string_view f : fields) names.push_back(normalized(f));
  while (!names.empty() && names.back().empty()) names.pop_back();
  const auto has = [&](std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const auto matches = [&](const char* const* columns, std::size_t count) {
    return static_cast<std::size_t>(
        std::count_if(columns, columns + count, [&](const char* c) { return has(c); }));
  };
  const std::size_t session_matches = matches(SessionLogger::COLUMNS, SESSION_COLUMNS);
  const std::size_t trial_matches = matches(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT);
  const bool trials = trial_matches > session_matches;
  const char* const* columns = trials ? TRIAL_COLUMNS : SessionLogger::COLUMNS;
  const std::size_t count = trials ? TRIAL_COLUMN_COUNT : SESSION_COLUMNS;
  // A trial file begun before the session id was written has none.
  const std::size_t required = trials ? TRIAL_COLUMN_COUNT_WITHOUT_ID : SESSION_COLUMNS;
  const std::size_t found = std::max(session_matches, trial_matches);
  Verdict v;
  v.looks = named_like || (found >= 3 && 2 * found > names.size() && 2 * found > required);
  if (!v.looks) return v;
  if (found == 0) {
    v.reason = text::NOT_THIS_GAMES_HEADER;
    return v;
  }
  std::vector<std::string> missing, foreign, repeated;
  for (std::size_t i = 0; i < required; ++i) {
    if (!has(columns[i])) missing.push_back(columns[i]);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool ours = std::find(columns, columns + count, names[i]) != columns + count;
    const bool first = std::find(names.begin(), names.begin() + i, names[i]) == names.begin() + i;
    if (!first) {
      if (ours && std::find(repeated.begin(), repeated.end(), names[i]) == repeated.end()) {
        repeated.push_back(names[i]);
      }
    } else if (!ours) {
      foreign.push_back(names[i].empty() ? text::UNNAMED_COLUMN : shown(trimmed(fields[i])));
    }
  }
  std::vector<std::string> parts;
  if (!missing.empty()) parts.push_back(text::missing_columns(name_list(missing)));
  if (!foreign.empty()) parts.push_back(text::foreign_columns(name_list(foreign)));
  if (!repeated.empty()) parts.push_back(text::repeated_columns(name_list(repeated)));
  if (parts.empty()) {
    v.reason = text::COLUMNS_OUT_OF_ORDER;
  } else {
    for (const std::string& p : parts) v.reason += (v.reason.empty() ? "" : "; ") + p;
  }
  return v;
}

// A line cut at `separator`, each piece without its quotes.
std::vector<std::string_view> split_at(std::string_view line, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = line.find(separator);
    std::string_view piece = trimmed(line.substr(0, at));
    if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"') {
      piece = piece.substr(1, piece.size() - 2);
    }
    pieces.push_back(piece);
    if (at == std::string_view::npos) return pieces;
    line.remove_prefix(at + 1);
  }
}

}  // namespace

HeaderShape header_shape(const std::vector<std::string_view>& fields) {
  std::size_t n = fields.size();
  HeaderShape shape;
  while (n > 0 && trimmed(fields[n - 1]).empty()) {
    --n;
    ++shape.unnamed_tail;
  }
  shape.named = n;
  if (n == SESSION_COLUMNS && names_are(fields, n, SessionLogger::COLUMNS)) {
    shape.kind = FileKind::Sessions;
  } else if ((n == TRIAL_COLUMN_COUNT || n == TRIAL_COLUMN_COUNT_WITHOUT_ID) &&
             names_are(fields, n, TRIAL_COLUMNS)) {
    shape.kind = FileKind::Trials;
  }
  return shape;
}

std::string unreadable_header_reason(std::string_view file_name, std::string_view line,
                                     const std::vector<std::string_view>* fields) {
  const std::string_view key = GAME_KEY;
  const bool named_like =
      file_name.size() >= key.size() && same_name(file_name.substr(0, key.size()), key);
  if (!fields) return named_like ? text::HEADER_NOT_CSV : "";
  // A spreadsheet set to another list separator writes the whole header as one field.
  if (fields->size() == 1) {
    for (const char separator : {';', '\t'}) {
      if (line.find(separator) == std::string_view::npos) continue;
      const std::vector<std::string_view> pieces = split_at(line, separator);
      if (header_shape(pieces).kind != FileKind::Unknown || judge(pieces, false).looks) {
        return text::other_separator(separator);
      }
    }
  }
  Verdict v = judge(*fields, named_like);
  return v.looks ? std::move(v.reason) : std::string();
}

}  // namespace dual_task::report
