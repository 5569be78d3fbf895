// What the session log finds in a file it appends to: whatever the file ends with, a first line
// that is not the writer's header, a file it may only write to, a header cut short.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "faulty_log_ops.h"
#include "session_log_fixture.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using session_log_test::COMPLETED_ROW;
using session_log_test::FaultyOps;
using session_log_test::SessionLogTest;
using session_log_test::TORN_ROW;
using session_log_test::wait_child;
using test_support::read_file;

// Whatever the file already ends with, its bytes stay and the new row starts a line of its own;
// a file with nothing in it gets the header, since rows without it are lost to every reader.
TEST_F(SessionLogTest, ExistingFileKeepsItsBytesAndTheRowStartsItsOwnLine) {
  const std::string header = SessionLogger::HEADER;
  const std::string row = COMPLETED_ROW, torn_row = TORN_ROW;
  struct Case {
    const char* name;
    std::string before, added;
    bool line_ended;  // named among the writer's repairs
  };
  const Case cases[] = {
      {"empty file", "", header + row, false},
      {"header only", header, row, false},
      {"header without its line end", header.substr(0, header.size() - 2), "\r\n" + row, true},
      {"row cut short", header + torn_row, "\r\n" + row, true},
      {"row ending in a bare CR", header + torn_row + "\r", "\n" + row, true},
      {"NUL bytes after a power loss", header + std::string(4, '\0'), "\r\n" + row, true},
      {"row ending in a bare LF", header + torn_row + "\n", row, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << c.before;
    SessionLogger log = make_logger();
    log.start();
    log.finish("completed");
    EXPECT_EQ(read_file(file()), c.before + c.added);
    EXPECT_EQ(log.writer().repairs().size(), c.line_ended ? 1u : 0u);
  }
}

// Appending to a file whose first line is not the header the writer would put there (a
// spreadsheet's re-save, a hand edit, an earlier form of the file) still adds the rows below
// it, and names the file once, saying how the line differs. An exact header, or a file that
// cannot be read, is not named.
TEST_F(SessionLogTest, AHeaderNotTheWritersOwnIsNamedOnceAndTheRowsStillGoBelowIt) {
  const std::string header = SessionLogger::HEADER, row = COMPLETED_ROW;
  const std::string names = header.substr(0, header.size() - 2);
  struct Case {
    const char* name;
    std::string first_line;
    const char* note;  // how it differs; nullptr when the file is not named
    bool unreadable = false;
  };
  const Case cases[] = {
      {"the exact header", header, nullptr},
      {"one name's letter case", "Game" + header.substr(4), "it differs only in letter case"},
      {"a byte-order mark", "\xEF\xBB\xBF" + header, "it differs only in a byte-order mark"},
      {"a trailing comma", names + ",\r\n", "it differs only in a trailing comma"},
      {"spaces and letter case", " Game , status" + header.substr(11),
       "it differs only in letter case and spaces"},
      {"a bare LF", names + "\n", "it differs only in its line end"},
      {"an earlier form without the last column", names.substr(0, names.size() - 6) + "\r\n",
       "it lacks the last column(s) score"},
      {"a column more", names + ",notes\r\n", "it has column(s) after the last one: notes"},
      {"another file's header", "name,phone\r\n", "it is another header"},
      {"another file's header, unreadable", "name,phone\r\n", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    // Two rows: a file shorter than the header is taken for a torn header when unreadable.
    std::ofstream(file(), std::ios::binary) << c.first_line << row << row;
    auto ops = std::make_shared<FaultyOps>();
    if (c.unreadable) ops->also_fail_read();
    SessionLogger log(
        "test_game", dir_.path(), [now = now_] { return *now; }, ops);
    for (int session = 0; session < 2; ++session) {
      log.start();
      log.finish("completed");
    }
    EXPECT_EQ(read_file(file()), c.first_line + row + row + (c.unreadable ? "\n" : "") + row + row);
    const auto& notes = log.writer().header_notes();
    if (!c.note) {
      EXPECT_TRUE(notes.empty()) << notes.front();
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind(file().u8string() + ": ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find(std::string("(") + c.note + ")"), std::string::npos) << notes[0];
  }

  // The note shows the line as it is, control bytes spelled out.
  fs::remove(file());
  std::ofstream(file(), std::ios::binary) << "\xEF\xBB\xBFGame,status\tx\r\n" << row;
  SessionLogger log = make_logger();
  log.start();
  log.finish("completed");
  ASSERT_EQ(log.writer().header_notes().size(), 1u);
  EXPECT_NE(
      log.writer().header_notes()[0].find("First line: '\xEF\xBB\xBFGame,status\\x09x\\r\\n'"),
      std::string::npos)
      << log.writer().header_notes()[0];
}

// Rows never land on a line they do not own. A file the writer may only write to (its end cannot
// be read) still gets the row on a line of its own, and a file holding only the start of its
// header (a first write that stopped, then the program ended) gets the rest of the header before
// the next run's rows. Run as an ordinary user, since root reads a file of mode 0200 anyway.
TEST_F(SessionLogTest, RowsOnlyLandOnLinesOfTheirOwn) {
  const std::string header = SessionLogger::HEADER;
  const std::string row = COMPLETED_ROW, torn_row = TORN_ROW;
  struct Case {
    const char* name;
    std::string before;
    bool write_only;
    int games;  // runs of the program, one game each
    std::string after;
  };
  const Case cases[] = {
      // Unread, the end gets a bare LF: it ends a torn line, makes an empty one after a whole
      // line, and finishes a CR left without its LF, never adding a CR of its own.
      {"write-only file ending in a torn row", header + torn_row, true, 1,
       header + torn_row + "\n" + row},
      {"write-only file ending whole", header + row, true, 1, header + row + "\n" + row},
      {"write-only file ending in a row without its LF", header + row.substr(0, row.size() - 1),
       true, 1, header + row + row},
      {"write-only empty file", "", true, 1, header + row},
      {"write-only file holding a torn header", header.substr(0, 30), true, 1, header + row},
      {"torn header, then two games", header.substr(0, 30), false, 2, header + row + row},
      {"header without its line end", header.substr(0, header.size() - 2), false, 1, header + row},
  };
  fs::permissions(dir_.path(), fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << c.before;
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
    }
    fs::permissions(file(), c.write_only ? fs::perms::owner_write
                                         : fs::perms::owner_read | fs::perms::owner_write);
    for (int game = 0; game < c.games; ++game) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (c.write_only && std::ifstream(file())) ::_exit(4);  // still readable: no test
        try {
          SessionLogger log = make_logger();
          log.start();
          log.finish("completed");
        } catch (...) {
          ::_exit(1);
        }
        ::_exit(0);
      }
      ASSERT_EQ(wait_child(pid), 0) << "game " << game + 1;
    }
    EXPECT_EQ(read_file(file()), c.after);
  }
}

}  // namespace
