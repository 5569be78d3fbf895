// What the report makes of record files as carers gather them: headers re-saved by a spreadsheet
// (read as the game's), headers that only look like the game's (named with the reason and their
// rows, never dropped in silence), and folders and files reached through symbolic links (read,
// or named when they cannot be followed).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_sample.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;

const std::string SESSIONS = "velmora_40_dual_task_switching_sessions.csv";
const std::string TRIALS = "velmora_40_dual_task_switching_trials.csv";
const std::string NO_SUCH_FILE = std::strerror(ENOENT);
const std::string LOOP = std::strerror(ELOOP);

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The lines of a CSV text without their CR LF ends, and back.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}
std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A file's text with its header line, and each of its rows, changed.
using Edit = std::function<std::string(const std::string&)>;
std::string edited(const std::string& text, const Edit& header, const Edit& row = nullptr) {
  std::vector<std::string> lines = lines_of(text);
  lines[0] = header(lines[0]);
  for (std::size_t i = 1; row && i < lines.size(); ++i) lines[i] = row(lines[i]);
  return text_of(lines);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every field of a line with spaces around it, as a hand edit or another program may leave.
std::string padded(const std::string& line, bool quoted) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    const std::string field = line.substr(at, comma - at);
    out += quoted ? "\" " + field + " \"" : "  " + field + "\t";
    if (comma == std::string::npos) return out;
    out += ",";
    at = comma + 1;
  }
}

// A made-up player's files in `dir`, played in `year` (so that two players' sessions never share
// a start time).
void write_sample(const fs::path& dir, int sessions, unsigned seed, const std::string& year) {
  const report_sample::Files files = report_sample::make(sessions, seed);
  auto in_year = [&](std::string text) {
    for (std::size_t at = 0; (at = text.find("2026-", at)) != std::string::npos; at += 5) {
      text.replace(at, 4, year);
    }
    return text;
  };
  write_text(dir / SESSIONS, in_year(files.sessions));
  write_text(dir / TRIALS, in_year(files.trials));
}

// Trial rows that carry their session's id in the column after the last one, as the game writes
// below the old header of 20 columns; the rows of the session begun at `without` carry none,
// written before the id was.
std::string with_ids(const std::string& trials, const std::string& without = "") {
  return edited(
      trials, [](const std::string& h) { return h; },
      [&](const std::string& row) {
        if (!without.empty() && row.rfind(without, 0) == 0) return row;
        return row + "," + row.substr(0, 19) + ".250+09:00-1-0c0ffee1";
      });
}

struct Variant {
  const char* what;
  const std::string* file;  // which of the two files is changed
  Edit header;
  Edit row;
};

// Headers a spreadsheet's re-save or a hand edit leaves: the same columns in the same order. The
// rows read and the page made are those of the file as the game wrote it.
TEST(HeaderVariants, TheGamesColumnsAreReadWhateverTheirSpelling) {
  const report_sample::Files sample = report_sample::make(6, 3);
  const auto same = [](const std::string& line) { return line; };
  const auto comma = [](const std::string& line) { return line + ","; };
  const std::vector<Variant> variants = {
      {"one letter upper-case", &SESSIONS,
       [](const std::string& h) { return replaced(h, "game", "Game"); }, nullptr},
      {"every letter upper-case", &TRIALS, upper, nullptr},
      {"a byte-order mark", &SESSIONS, [](const std::string& h) { return "\xEF\xBB\xBF" + h; },
       nullptr},
      {"spaces and tabs around the names", &TRIALS,
       [](const std::string& h) { return padded(h, false); }, nullptr},
      {"spaces inside the quotes of the names", &SESSIONS,
       [](const std::string& h) { return padded(h, true); }, nullptr},
      {"a trailing comma on the header only", &SESSIONS, comma, nullptr},
      {"a trailing comma on every line", &SESSIONS, comma, comma},
      {"a trailing comma on every trial line", &TRIALS, comma, comma},
      {"two trailing commas on the header, one on some rows", &TRIALS,
       [](const std::string& h) { return h + ",,"; },
       [](const std::string& row) {
         return row.find(",5,") != std::string::npos ? row + "," : row;
       }},
      {"upper-case, a mark and a trailing comma together", &TRIALS,
       [](const std::string& h) { return "\xEF\xBB\xBF" + upper(h) + ","; }, comma},
      {"nothing changed", &SESSIONS, same, nullptr},
  };
  TempDir original, changed;
  report_sample::write(original.path(), 6, 3);
  const dual_task::ReportData expected = dual_task::load_report_data(original.path());
  ASSERT_EQ(expected.sessions.size(), 6u);
  ASSERT_EQ(expected.trial_rows, 6 * 120);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    // The same folder name, so that the pages can be compared byte for byte.
    fs::remove_all(changed.path());
    report_sample::write(changed.path(), 6, 3);
    const std::string& text = v.file == &SESSIONS ? sample.sessions : sample.trials;
    write_text(changed.path() / *v.file, edited(text, v.header, v.row));
    dual_task::ReportData data = dual_task::load_report_data(changed.path());
    EXPECT_EQ(data.session_files, expected.session_files);
    EXPECT_EQ(data.trial_files, expected.trial_files);
    EXPECT_TRUE(data.unread_record_files.empty());
    EXPECT_TRUE(data.unknown_files.empty());
    EXPECT_EQ(data.session_rows, expected.session_rows);
    EXPECT_EQ(data.trial_rows, expected.trial_rows);
    EXPECT_EQ(data.malformed_rows, 0);
    data.dir = expected.dir;
    EXPECT_EQ(dual_task::render_progress_report(data), dual_task::render_progress_report(expected));
  }
}

// A file begun with the old header of 20 columns gets the session id in a 21st, which a
// spreadsheet's re-save gives an empty name (and rows from before the id an empty field): the
// ids are still read as ids, and the rows without one as rows without one.
TEST(HeaderVariants, AnIdBelowAnUnnamedColumnIsTheSessionId) {
  const report_sample::Files sample = report_sample::make(4, 8);
  const std::string first_session = lines_of(sample.trials)[1].substr(0, 19);
  for (const bool older_rows : {false, true}) {
    SCOPED_TRACE(older_rows ? "the first session's rows without the id" : "every row with its id");
    const std::string as_written = with_ids(sample.trials, older_rows ? first_session : "");
    TempDir original, changed;
    report_sample::write(original.path(), 4, 8);
    write_text(original.path() / TRIALS, as_written);
    const dual_task::ReportData expected = dual_task::load_report_data(original.path());
    ASSERT_EQ(expected.malformed_rows, 0);
    ASSERT_TRUE(expected.sessions.back().utc_offset_minutes);  // the ids were read

    report_sample::write(changed.path(), 4, 8);
    write_text(changed.path() / TRIALS,
               edited(
                   as_written, [](const std::string& h) { return h + ","; },
                   [&](const std::string& row) {
                     return row.rfind(first_session, 0) == 0 && older_rows ? row + "," : row;
                   }));
    dual_task::ReportData data = dual_task::load_report_data(changed.path());
    EXPECT_EQ(data.trial_rows, expected.trial_rows);
    EXPECT_EQ(data.malformed_rows, 0);
    data.dir = expected.dir;
    EXPECT_EQ(dual_task::render_progress_report(data), dual_task::render_progress_report(expected));
  }
}

// A value under a name the header does not have is no field of the game's: the row is left out
// with the reason, the rows around it read.
TEST(HeaderVariants, AValueInAnUnnamedColumnLeavesItsRowOut) {
  TempDir dir;
  report_sample::write(dir.path(), 3, 2);
  std::vector<std::string> lines = lines_of(read_file(dir.path() / SESSIONS));
  for (std::string& line : lines) line += ",";
  lines[2] += "x";
  write_text(dir.path() / SESSIONS, text_of(lines));
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.session_rows, 2);
  EXPECT_EQ(data.malformed_rows, 1);
  ASSERT_EQ(data.skipped_examples.size(), 1u);
  EXPECT_EQ(data.skipped_examples[0].line, 3);
  EXPECT_EQ(data.skipped_examples[0].reason, "머리줄에 이름이 없는 칸에 값이 있습니다");
}

// Files that look like the game's records (by their name, or by most of their header's names)
// but cannot be read as such: named with the reason and the rows they hold, on the page and on
// standard error. Files like nothing of the game's are listed as before.
TEST(HeaderVariants, FilesLikeTheGamesThatCannotBeReadAreNamed) {
  const report_sample::Files sample = report_sample::make(5, 4);
  struct Case {
    const char* what;
    std::string name;
    std::string text;
    std::string reason;  // empty: a file of nothing of this game's
  };
  const auto header_of = [](const std::string& text, const Edit& edit) {
    return edited(text, edit);
  };
  const std::vector<Case> cases = {
      {"a column missing", SESSIONS,
       header_of(sample.sessions, [](const std::string& h) { return replaced(h, ",score", ""); }),
       "머리줄에 빠진 열: score"},
      {"foreign columns mixed in", TRIALS,
       header_of(sample.trials,
                 [](const std::string& h) { return replaced(h, ",rule,", ",rule,memo,<b>,"); }),
       "이 게임의 기록에 없는 열: memo, <b>"},
      {"a column named twice", TRIALS,
       header_of(sample.trials,
                 [](const std::string& h) { return replaced(h, "size,", "color,"); }),
       "머리줄에 빠진 열: size; 두 번 나오는 열: color"},
      {"two columns swapped", SESSIONS,
       header_of(sample.sessions,
                 [](const std::string& h) {
                   return replaced(h, "hints_used,restarts", "restarts,hints_used");
                 }),
       "머리줄의 열 순서가 이 게임의 기록과 다릅니다"},
      {"semicolons between the names", SESSIONS,
       header_of(sample.sessions,
                 [](std::string h) {
                   for (char& c : h) c = c == ',' ? ';' : c;
                   return h;
                 }),
       "칸이 쉼표(,)가 아니라 세미콜론(;)으로 나뉘어 있습니다"},
      {"a foreign header under the game's file name", TRIALS,
       header_of(sample.trials, [](const std::string&) { return "name,comment"; }),
       "첫 줄이 이 게임 기록의 머리줄이 아닙니다"},
      {"a copy renamed, with a column missing", "김영희 게임.csv",
       header_of(sample.sessions, [](const std::string& h) { return replaced(h, "game,", ""); }),
       "머리줄에 빠진 열: game"},
      {"a header that is no CSV under the game's file name",
       "Velmora_40_Dual_Task_Switching_trials (1).csv",
       header_of(sample.trials, [](const std::string& h) { return "\"" + h; }),
       "첫 줄(머리줄)이 CSV 형식이 아닙니다"},
      {"notes of the carer's", "notes.csv", "name,comment\r\n김,잘함\r\n", ""},
      // Another game of the family shares a few trial columns: few of this game's are there.
      {"another game's trial file", "velmora_12_word_game_trials.csv",
       "session_started_at,trial_index,level,correct,rt_ms,platform,word,answer,hint,voice\r\n"
       "2026-01-01T10:00:00,1,1,1,900,linux,나무,나무,0,0\r\n",
       ""},
  };
  TempDir scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    report_sample::write(dir.path(), 5, 4);
    if (c.name == SESSIONS || c.name == TRIALS) {
      write_text(dir.path() / c.name, c.text);
    } else {
      write_text(dir.path() / "tablet" / c.name, c.text);
    }
    const std::string shown = c.name == SESSIONS || c.name == TRIALS ? c.name : "tablet/" + c.name;
    const long long rows = static_cast<long long>(lines_of(c.text).size()) - 1;
    const dual_task::ReportData data = dual_task::load_report_data(dir.path());
    if (c.reason.empty()) {
      EXPECT_TRUE(data.unread_record_files.empty());
      EXPECT_EQ(data.unknown_files, std::vector<std::string>{shown});
      continue;
    }
    EXPECT_TRUE(data.unknown_files.empty());
    ASSERT_EQ(data.unread_record_files.size(), 1u);
    EXPECT_EQ(data.unread_record_files[0].file, shown);
    EXPECT_EQ(data.unread_record_files[0].reason, c.reason);
    EXPECT_EQ(data.unread_record_files[0].rows, rows);
    // The sessions stand on what could be read: without their trials, or without their rows.
    EXPECT_EQ(data.sessions.size(), 5u);
    EXPECT_EQ(data.session_rows, c.name == SESSIONS ? 0 : 5);
    EXPECT_EQ(data.trial_rows, c.name == TRIALS ? 0 : 5 * 120);

    const std::string html = dual_task::render_progress_report(data);
    EXPECT_NE(html.find("머리줄이 맞지 않아 읽지 못한 기록 파일이 1개(" + std::to_string(rows) +
                        "줄) 있습니다"),
              std::string::npos);
    std::string reason_html = c.reason;
    if (const std::size_t b = reason_html.find("<b>"); b != std::string::npos) {
      reason_html.replace(b, 3, "&lt;b&gt;");
    }
    EXPECT_NE(html.find("<li><code>" + shown + "</code>: " + reason_html + " (읽지 않은 줄 " +
                        std::to_string(rows) + "개)</li>"),
              std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);

    const std::string program = std::string(GAME_DIR) + "/dual_task_report";
    const fs::path err = scratch.path() / "stderr";
    const int status = std::system(("'" + program + "' '" + dir.path().string() + "' '" +
                                    (scratch.path() / "page.html").string() + "' >/dev/null 2>'" +
                                    err.string() + "'")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(read_file(err).find("dual_task_report: not read as this game's records: " + shown +
                                  ": " + c.reason + " (" + std::to_string(rows) + " rows)\n"),
              std::string::npos)
        << read_file(err);
  }
}

// The reasons a folder or file was not read, as `load_report_data` gives them, found by a process
// that is not root (root sees past permission bits); none when this one cannot become another.
std::optional<std::vector<std::string>> unreadable_as_nobody(const fs::path& dir) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(77);
    }
    std::string out;
    for (const std::string& f : dual_task::load_report_data(dir).unreadable_files) out += f + "\n";
    const bool written =
        write(pipe_fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    _exit(written ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < got.size();) {
    const std::size_t end = got.find('\n', at);
    lines.push_back(got.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Record files that are links: one to a readable file is read; one that cannot be followed is
// named with the reason, whatever it stood for.
TEST(RecordLinks, ARecordFileThatIsALinkIsReadOrNamed) {
  TempDir outside, dir, locked;
  report_sample::write(outside.path(), 4, 6);
  fs::create_symlink(outside.path() / SESSIONS, dir.path() / "sessions.csv");
  fs::create_symlink(outside.path() / TRIALS, dir.path() / TRIALS);
  fs::create_symlink(outside.path() / "unplugged.csv", dir.path() / "gone.csv");
  fs::create_symlink(dir.path() / "tablet", dir.path() / "tablet");  // a loop of one link

  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.session_files, std::vector<std::string>{"sessions.csv"});
  EXPECT_EQ(data.trial_files, std::vector<std::string>{TRIALS});
  EXPECT_EQ(data.sessions.size(), 4u);
  EXPECT_EQ(data.trial_rows, 4 * 120);
  EXPECT_EQ(data.unreadable_files,
            (std::vector<std::string>{"gone.csv: " + NO_SUCH_FILE, "tablet: " + LOOP}));

  // A link into a folder its reader may not search.
  write_text(outside.path() / "private" / SESSIONS, read_file(outside.path() / SESSIONS));
  fs::create_symlink(outside.path() / "private" / SESSIONS, locked.path() / "locked.csv");
  fs::permissions(outside.path() / "private", fs::perms::owner_all | fs::perms::others_read);
  const std::optional<std::vector<std::string>> as_nobody = unreadable_as_nobody(locked.path());
  fs::permissions(outside.path() / "private", fs::perms::owner_all);
  if (!as_nobody) GTEST_SKIP() << "cannot read the folder as another user than root";
  EXPECT_EQ(*as_nobody,
            std::vector<std::string>{"locked.csv: " + std::string(std::strerror(EACCES))});
}

// Folders of one person's records that are links (a device's copy on a USB stick): read, unless
// the link leads back to a folder it lies in, however far round; a link to nowhere is named.
TEST(RecordLinks, FoldersThatAreLinksAreReadOrNamed) {
  TempDir outside, dir;
  write_sample(dir.path() / "phone", 3, 1, "2026");
  write_sample(outside.path() / "tablet", 4, 2, "2027");
  fs::create_directory_symlink(outside.path() / "tablet", dir.path() / "tablet");
  fs::create_directory_symlink(dir.path(), dir.path() / "phone" / "back to the top");
  fs::create_directory_symlink(dir.path().parent_path(), dir.path() / "above");
  fs::create_directory_symlink(outside.path() / "unplugged", dir.path() / "stick");
  // From the linked folder back to the top: a circle of two links.
  fs::create_directory_symlink(dir.path(), outside.path() / "tablet" / "home");
  // From the linked folder to the first one: another way to the same files, no circle.
  fs::create_directory_symlink(dir.path() / "phone", outside.path() / "tablet" / "phone again");

  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.session_files,
            (std::vector<std::string>{"phone/" + SESSIONS, "tablet/phone again/" + SESSIONS,
                                      "tablet/" + SESSIONS}));
  EXPECT_EQ(data.sessions.size(), 7u);
  EXPECT_EQ(data.session_rows, 7) << "the files reached a second way count once";
  EXPECT_EQ(data.duplicate_rows, 3 + 3 * 120);
  EXPECT_EQ(data.conflicting_rows, 0);
  EXPECT_EQ(data.unreadable_files,
            (std::vector<std::string>{"above: " + LOOP, "phone/back to the top: " + LOOP,
                                      "stick: " + NO_SUCH_FILE, "tablet/home: " + LOOP}));
}

// A care centre's folder gathered with links: a person's folder that is a link is read, and
// gets its report; one that cannot be followed is named on the index and on standard error.
TEST(RecordLinks, TheCentreIndexReadsLinkedFoldersAndNamesBrokenOnes) {
  TempDir outside, centre, scratch;
  report_sample::write(centre.path() / "김영희", 3, 1);
  report_sample::write(outside.path() / "usb" / "박철수", 5, 2);
  fs::create_directory_symlink(outside.path() / "usb" / "박철수", centre.path() / "박철수");
  fs::create_directory_symlink(outside.path() / "usb" / "이순자", centre.path() / "이순자");
  fs::create_directory_symlink(centre.path(), centre.path() / "here");
  fs::create_directory_symlink(centre.path().parent_path(), centre.path() / "above");
  fs::create_symlink(centre.path() / "ring b", centre.path() / "ring a");
  fs::create_symlink(centre.path() / "ring a", centre.path() / "ring b");
  // A folder holding nothing the report can read of the game's: no person, but named.
  std::string semicolons = report_sample::SESSION_HEADER;
  for (char& c : semicolons) c = c == ',' ? ';' : c;
  write_text(centre.path() / "최민수" / SESSIONS, semicolons + "x;y\r\n");

  const std::string program = std::string(GAME_DIR) + "/dual_task_report";
  const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
  const int status = std::system(("'" + program + "' '" + centre.path().string() + "' >'" +
                                  out.string() + "' 2>'" + err.string() + "'")
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(err);
  EXPECT_NE(read_file(out).find("index.html: 2 people"), std::string::npos) << read_file(out);
  EXPECT_TRUE(fs::is_regular_file(outside.path() / "usb" / "박철수" / dual_task::REPORT_FILE_NAME));
  const std::vector<std::string> named = {
      "above: " + LOOP,  "here: " + LOOP,           "ring a: " + LOOP,
      "ring b: " + LOOP, "이순자: " + NO_SUCH_FILE,
  };
  const std::string index = read_file(centre.path() / dual_task::INDEX_FILE_NAME);
  for (const std::string& line : named) {
    EXPECT_NE(read_file(err).find("dual_task_report: could not read " + line + "\n"),
              std::string::npos)
        << line << "\n"
        << read_file(err);
    EXPECT_NE(index.find("<li><code>" + line + "</code></li>"), std::string::npos) << line;
  }
  EXPECT_NE(index.find(">박철수</a>"), std::string::npos);
  EXPECT_NE(index.find("<li><code>최민수/" + SESSIONS +
                       "</code>: 칸이 쉼표(,)가 아니라 세미콜론(;)으로 나뉘어 있습니다 (읽지 않은 "
                       "줄 1개)</li>"),
            std::string::npos);
  EXPECT_NE(read_file(err).find("not read as this game's records: 최민수/" + SESSIONS),
            std::string::npos);

  const dual_task::CentreData data = dual_task::load_centre_data(centre.path());
  ASSERT_EQ(data.people.size(), 2u);
  EXPECT_EQ(data.people[1].name, "박철수");
  EXPECT_EQ(data.people[1].data.sessions.size(), 5u);
  EXPECT_TRUE(data.people[1].data.unreadable_files.empty());
}

}  // namespace
