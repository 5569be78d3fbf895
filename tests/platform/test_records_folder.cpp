// The choice of the records folder: the bundle's own folder while it can be written, else the
// fallback, judged on the folder that would really be written to.
#include <set>

#include "platform/records_folder.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

// A folder tree like an app's: the bundle's Contents beside a home whose Application Support
// folder exists but whose game folder does not yet.
struct Tree {
  Tree() {
    fs::create_directories(contents);
    fs::create_directories(support);
  }
  TempDir dir;
  fs::path contents = dir.path() / "dual_task.app" / "Contents";
  fs::path bundle_logs = contents / "session_logs";
  fs::path support = dir.path() / "home" / "Library" / "Application Support";
  fs::path fallback = support / fs::u8path("키르담") / "session_logs";
};

}  // namespace

TEST(RecordsFolder, FirstWritableCandidateJudgedOnTheFolderThatWouldBeWritten) {
  enum class Logs { Missing, Folder, File };
  struct Case {
    const char* name;
    Logs bundle_logs;
    bool contents_writable;
    bool logs_writable;
    bool support_writable;
    bool expect_fallback;
  };
  const Case cases[] = {
      {"a writable bundle keeps its records", Logs::Missing, true, false, true, false},
      {"a read-only bundle falls back", Logs::Missing, false, false, true, true},
      {"an existing writable folder decides, not its parent", Logs::Folder, false, true, true,
       false},
      {"an existing read-only folder decides, not its parent", Logs::Folder, true, false, true,
       true},
      {"a file where the folder should be falls back", Logs::File, true, true, true, true},
      {"nothing writable keeps the first, whose failure is named", Logs::Missing, false, false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    if (c.bundle_logs == Logs::Folder) fs::create_directories(tree.bundle_logs);
    if (c.bundle_logs == Logs::File) std::ofstream(tree.bundle_logs) << "x";
    std::set<fs::path> writable;
    if (c.contents_writable) writable.insert(tree.contents);
    if (c.logs_writable) writable.insert(tree.bundle_logs);
    if (c.support_writable) writable.insert(tree.support);
    std::vector<fs::path> asked;
    const fs::path chosen =
        choose_records_dir({tree.bundle_logs, tree.fallback}, [&](const fs::path& folder) {
          asked.push_back(folder);
          return writable.count(folder) > 0;
        });
    EXPECT_EQ(chosen, c.expect_fallback ? tree.fallback : tree.bundle_logs);
    // Only existing folders are asked about, and the missing fallback by its nearest one.
    for (const fs::path& folder : asked) EXPECT_TRUE(fs::is_directory(folder)) << folder;
    if (c.expect_fallback) {
      EXPECT_EQ(asked.back(), tree.support);
    }
  }
}

TEST(RecordsFolder, NoCandidatesGiveNoFolder) {
  EXPECT_TRUE(choose_records_dir({}, [](const fs::path&) { return true; }).empty());
}
