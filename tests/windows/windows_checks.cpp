// Checks of the Windows program's own parts, run under wine (or on Windows): the platform
// module and the session log's file calls, with Korean folder names and several processes.
#define SDL_MAIN_HANDLED
// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "shared_session_logger.h"
#include "local_time.h"

namespace fs = std::filesystem;
using namespace dual_task;
using test_support::local_time;

namespace {

// Also the first column of every row, and the stem of the log's name: the key followed by
// "_sessions.csv".
const char* const GAME_KEY = "velmora_40_dual_task_switching";
// Twelve columns closed by CRLF. lines_of strips that ending, so comparisons against a split line
// add "\r\n" back.
const std::string HEADER_LINE =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

// Binary mode keeps CRLF pairs as they are on disk, which the byte-for-byte checks depend on. A
// file that can't be opened reads as an empty string.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder with a Korean name under the temporary folder, removed afterwards.
class KoreanTempDir {
 public:
  KoreanTempDir() {
    static int n = 0;
    // The process id separates test programs running at once, and the counter separates folders
    // made within one process.
    path_ = fs::temp_directory_path() /
            fs::u8path("키르담 시험 " + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(n++));
    fs::create_directories(path_);
  }
  ~KoreanTempDir() {
    // The error_code overload reports failure without throwing, so a file still held open can't
    // throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Returns the folder as UTF-8, or an empty string when Windows can't supply it.
std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = fs::path(path).u8string();
  // The shell allocates the path and leaves it to the caller to free; freeing null is harmless.
  CoTaskMemFree(path);
  return result;
}

std::wstring self_path() {
  std::wstring buffer(32768, L'\0');
  // The call returns the number of characters written without the terminator, so the resize cuts
  // the buffer to exactly the path.
  buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
  return buffer;
}

// Starts this program again in child mode with `args`; the handle of the new process.
HANDLE spawn(const std::wstring& args) {
  // The quotes keep a program path with spaces as one argument. CreateProcessW may write into its
  // command line, so it gets this local, modifiable string.
  std::wstring command = L"\"" + self_path() + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return nullptr;
  }
  // Only the process handle is needed for waiting and for the exit code; the caller must close
  // that one.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

DWORD wait_exit(HANDLE process, DWORD millis = 60000) {
  // 999 stays in place when the wait times out, and it differs from the child's own codes 0, 2, 3
  // and 4.
  DWORD code = 999;
  if (WaitForSingleObject(process, millis) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  return code;
}

// Splits on CRLF only, so a lone "\n" stays inside its line. "a\r\nb\r\n" gives a and b, and
// "a\r\nb" gives the same two.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(bytes.substr(from, at - from));
  }
  if (from != bytes.size()) lines.push_back(bytes.substr(from));  // an unterminated tail
  return lines;
}

}  // namespace

TEST(WindowsPlatform, NamesAndEnvironment) {
  EXPECT_EQ(platform_identifier(), "win32");
  EXPECT_TRUE(is_windows());
  EXPECT_FALSE(is_linux() || is_macos());
  EXPECT_EQ(get_platform(), "Windows");
  EXPECT_EQ(get_font_name(), "malgungothic");
  EXPECT_EQ(FONT_RELATIVE_PATH, "assets\\fonts\\malgun.ttf");

  // The audio driver variable is never touched on Windows, present or not.
  _putenv("SDL_AUDIODRIVER=");
  setup_platform_environment();
  // Assigning nothing with _putenv removes the variable on Windows, so getenv gives null and not
  // an empty string.
  EXPECT_EQ(std::getenv("SDL_AUDIODRIVER"), nullptr);
  _putenv("SDL_AUDIODRIVER=directsound");
  setup_platform_environment();
  ASSERT_NE(std::getenv("SDL_AUDIODRIVER"), nullptr);
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "directsound");
  _putenv("SDL_AUDIODRIVER=");
}

TEST(WindowsFonts, SystemFontComesFromTheFontsKnownFolderAndMustBeMalgun) {
  const std::string fonts = known_folder(FOLDERID_Fonts);
  ASSERT_FALSE(fonts.empty());
  EXPECT_TRUE(fs::is_directory(fs::u8path(fonts)));
  const fs::path shipped = fs::u8path(default_font_path());
  ASSERT_TRUE(fs::exists(shipped)) << shipped.u8string();

  // What the machine has installed decides which checks apply: the "not found" expectations only
  // hold where neither Malgun file is in the system folder.
  const bool malgun_installed = fs::exists(fs::u8path(fonts) / "malgun.ttf") ||
                                fs::exists(fs::u8path(fonts) / "malgunbd.ttf");
  if (!malgun_installed) {
    EXPECT_FALSE(find_system_font("malgungothic").has_value());
  }

  // A file under Malgun's name in the user's own font folder that holds another family.
  const fs::path user_fonts =
      fs::u8path(known_folder(FOLDERID_LocalAppData)) / "Microsoft" / "Windows" / "Fonts";
  fs::create_directories(user_fonts);
  const fs::path impostor = user_fonts / "malgunbd.ttf";
  // A font the user already has under this name is left alone; only the copy made here is deleted.
  if (!fs::exists(impostor)) {
    fs::copy_file(shipped, impostor);
    if (!malgun_installed) {
      // The file name matches but the family inside doesn't, so the search has to look into the
      // file to turn it down.
      EXPECT_FALSE(find_system_font("malgungothic").has_value());
    }
    fs::remove(impostor);
  }
  EXPECT_FALSE(find_system_font("applegothic").has_value());
}

TEST(WindowsFonts, FontFilesInKoreanFoldersAndTheShippedFallback) {
  KoreanTempDir dir;
  const fs::path shipped = fs::u8path(default_font_path());
  const fs::path copy = dir.path() / fs::u8path("글꼴.ttf");
  fs::copy_file(shipped, copy);
  TTF_Font* probe = TTF_OpenFont(shipped.u8string().c_str(), 20);
  ASSERT_NE(probe, nullptr);
  // The expected family is read from the shipped font itself, so replacing that font needs no
  // change here.
  const std::string family = squash_family_name(TTF_FontFaceFamilyName(probe));
  TTF_CloseFont(probe);

  const auto found = find_font_file({dir.path().u8string()}, {"글꼴.ttf"}, family);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(fs::u8path(found->file), copy);
  // Same folder and file name as the successful search above; only the requested family differs.
  EXPECT_FALSE(find_font_file({dir.path().u8string()}, {"글꼴.ttf"}, "malgungothic"));

  // Nothing beside the program and no Malgun: every font is the one that ships.
  if (!find_system_font("malgungothic")) {
    ASSERT_FALSE(get_font_path().has_value());
    const Font font = load_ui_font(30);
    ASSERT_TRUE(font.valid());
    EXPECT_EQ(squash_family_name(TTF_FontFaceFamilyName(font.get())), family);
  }

  // A candidate beside the program, in a Korean folder, comes first.
  const std::string saved = resource_base_dir();
  // The base folder outlives this test, so the saved value is put back at the end for whatever
  // runs next.
  set_resource_base_dir(dir.path().u8string());
  fs::create_directories(dir.path() / "assets" / "fonts");
  fs::copy_file(shipped, dir.path() / "assets" / "fonts" / "malgun.ttf");
  // This copy holds the shipped font's family, not Malgun's, so a candidate beside the program is
  // taken without the family test.
  EXPECT_EQ(fs::u8path(*get_font_path()), dir.path() / "assets" / "fonts" / "malgun.ttf");
  EXPECT_TRUE(load_ui_font(30).valid());
  set_resource_base_dir(saved);
}

TEST(WindowsSessionLog, SameBytesAsElsewhereInAKoreanFolder) {
  KoreanTempDir dir;
  const fs::path logs = dir.path() / fs::u8path("사용자 홍길동") / "session_logs";
  // The logger's clock reads through this shared pointer, so assigning to *now moves time for the
  // logger without waiting.
  auto now = std::make_shared<SessionLogger::TimePoint>(local_time(14, 3, 0, 900));
  SessionLogger logger(GAME_KEY, logs, [now] { return *now; });
  logger.start();
  // Neither the user folder nor session_logs existed before, so the logger has to create the whole
  // chain.
  EXPECT_TRUE(fs::is_directory(logs));
  logger.increment("correct_actions");
  logger.increment("wrong_actions", 2);
  logger.set_metric("score", 1);
  *now = local_time(14, 3, 2, 100);
  logger.finish("stopped");
  logger.start();
  *now = local_time(14, 13, 0);
  logger.finish("completed");

  EXPECT_EQ(logger.file_path(), logs / "velmora_40_dual_task_switching_sessions.csv");
  // Durations come from the full times and drop the fraction: 14:03:00.900 to 14:03:02.100 is 1.2
  // seconds, logged as 1 though the printed stamps differ by 2. The second session lasts 597.9
  // seconds and logs 597. Its zeros show that start() clears the counts of the session before.
  EXPECT_EQ(read_bytes(logger.file_path()),
            HEADER_LINE +
                "velmora_40_dual_task_switching,stopped,2024-03-05T14:03:00,2024-03-05T14:03:02,"
                "1,ko,0,1,2,0,0,1\r\n"
                "velmora_40_dual_task_switching,completed,2024-03-05T14:03:02,"
                "2024-03-05T14:13:00,597,ko,0,0,0,0,0,0\r\n");
}

// An empty file gets the header above its first row, and a last line without its end is ended
// before the row, on Windows's file calls too.
TEST(WindowsSessionLog, EmptyFileGetsTheHeaderAndATornLineIsEnded) {
  KoreanTempDir dir;
  SessionLogger logger(GAME_KEY, dir.path());
  // The file now exists with no bytes in it, so the header can't depend on the file being absent.
  std::ofstream(logger.file_path(), std::ios::binary).close();
  logger.start();
  logger.finish("stopped");
  auto lines = lines_of(read_bytes(logger.file_path()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + "\r\n", HEADER_LINE);
  // rfind with position 0 can only match at the start, which makes this a prefix test. The rest of
  // the row holds real clock times and can't be fixed in advance.
  EXPECT_EQ(lines[1].rfind("velmora_40_dual_task_switching,stopped,", 0), 0u);

  std::ofstream(logger.file_path(), std::ios::binary | std::ios::app) << "torn,row";
  logger.start();
  logger.finish("completed");
  lines = lines_of(read_bytes(logger.file_path()));
  // Header, first row, the torn text and the new row. Without the added line end, the last two
  // would be joined and the count would be 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "torn,row");
  EXPECT_EQ(lines[3].rfind("velmora_40_dual_task_switching,completed,", 0), 0u);
}

// Processes released at the same moment into a missing file: one header, every row whole.
TEST(WindowsSessionLog, ProcessesStartingTogetherWriteTheHeaderOnce) {
  constexpr int kProcesses = 6;
  for (int round = 0; round < 3; ++round) {
    KoreanTempDir dir;
    const std::wstring event_name = L"Local\\kirdam_checks_go_" +
                                    std::to_wstring(GetCurrentProcessId()) + L"_" +
                                    std::to_wstring(round);
    // Manual reset: one SetEvent releases all the waiting children and the event stays set, so a
    // late child passes too. It must exist before the children start, because they open it by
    // name.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    ASSERT_NE(go, nullptr);
    std::vector<HANDLE> children;
    for (int i = 0; i < kProcesses; ++i) {
      // The index becomes the child's correct_actions value, which identifies its row later.
      HANDLE child = spawn(L"--append-row \"" + dir.path().wstring() + L"\" " + std::to_wstring(i) +
                           L" " + event_name);
      ASSERT_NE(child, nullptr);
      children.push_back(child);
    }
    Sleep(500);  // every child is waiting on the event by now
    SetEvent(go);
    for (HANDLE child : children) {
      EXPECT_EQ(wait_exit(child), 0u);
      CloseHandle(child);
    }
    CloseHandle(go);

    const auto lines =
        lines_of(read_bytes(dir.path() / "velmora_40_dual_task_switching_sessions.csv"));
    // Six rows and one header make 7; a second header or a lost row changes the count.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kProcesses + 1));
    EXPECT_EQ(lines[0] + "\r\n", HEADER_LINE);
    std::set<std::string> counts;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> fields;
      std::stringstream in(lines[i]);
      for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
      // Rows written into each other would give a wrong number of fields.
      ASSERT_EQ(fields.size(), 12u) << lines[i];
      EXPECT_EQ(fields[0], GAME_KEY);
      // Field 7 is correct_actions, 0 to 5 here. Six distinct values mean each child's row arrived
      // once.
      counts.insert(fields[7]);
    }
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(kProcesses));
  }
}

// A lock another holds is tried for a moment, never waited on: the row waits, and lands after
// the other's rows once the lock is given back.
TEST(WindowsSessionLog, ALockHeldElsewhereLeavesTheRowWaitingUntilItIsGivenBack) {
  KoreanTempDir dir;
  const fs::path file = dir.path() / "velmora_40_dual_task_switching_sessions.csv";
  std::ofstream(file, std::ios::binary) << HEADER_LINE;
  auto ops = system_log_file_ops();
  LogFileOps::Handle handle = 0;
  ASSERT_EQ(ops->open_append(file, handle), "");
  ASSERT_EQ(ops->lock(handle), "");

  HANDLE trying = spawn(L"--try-lock \"" + file.wstring() + L"\"");
  ASSERT_NE(trying, nullptr);
  const DWORD tried = wait_exit(trying, 10000);
  if (tried == 999) TerminateProcess(trying, 9);
  CloseHandle(trying);
  EXPECT_EQ(tried, 0u) << "1: took the held lock; 999: waited for it";

  HANDLE child = spawn(L"--append-row \"" + dir.path().wstring() + L"\" 7 -");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(WaitForSingleObject(child, 1500), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the child wrote through the lock";
  EXPECT_EQ(read_bytes(file), HEADER_LINE);
  ASSERT_EQ(ops->write(handle, "held,row\r\n"), "");
  ops->unlock(handle);
  EXPECT_EQ(ops->close(handle), "");
  EXPECT_EQ(wait_exit(child), 0u);
  CloseHandle(child);
  const auto lines = lines_of(read_bytes(file));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "held,row");
  EXPECT_EQ(lines[2].rfind("velmora_40_dual_task_switching,stopped,", 0), 0u);
}

// A record file that is a symbolic link is never written through: the file it points to stays
// as it was, and the row waits with a reason that says where the link points. Making a link
// needs a privilege or developer mode; without either there is nothing to check. (Wine reports
// success and makes none, and shows a Unix link as the file it points to.)
TEST(WindowsSessionLog, ARecordFileThatIsALinkIsNeverWrittenThrough) {
  KoreanTempDir dir;
  const fs::path notes = dir.path() / fs::u8path("메모.txt");
  std::ofstream(notes, std::ios::binary) << "the user's own notes";
  SessionLogger logger(GAME_KEY, dir.path());
  constexpr DWORD UNPRIVILEGED = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(logger.file_path().c_str(), notes.c_str(), UNPRIVILEGED)) {
    CreateSymbolicLinkW(logger.file_path().c_str(), notes.c_str(), 0);
  }
  const DWORD attributes = GetFileAttributesW(logger.file_path().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "no symbolic link can be made here (error " << GetLastError() << ")";
  }
  for (int session = 0; session < 2; ++session) {
    logger.start();
    try {
      logger.finish("stopped");
      ADD_FAILURE() << "written through the link";
    } catch (const SessionLogError& e) {
      EXPECT_NE(e.reason().find("a link to '" + notes.u8string() + "'"), std::string::npos)
          << e.reason();
    }
  }
  EXPECT_EQ(read_bytes(notes), "the user's own notes");
  EXPECT_EQ(logger.writer().pending().size(), 2u);

  ASSERT_TRUE(DeleteFileW(logger.file_path().c_str()));  // the link itself
  EXPECT_TRUE(logger.writer().retry());
  EXPECT_EQ(lines_of(read_bytes(logger.file_path())).size(), 3u);
  EXPECT_EQ(read_bytes(notes), "the user's own notes");
}

namespace {
// Child mode: --try-lock <file>. 0 when the lock is held by another and lock() says so within
// its patience, 1 when it took the lock, 2 on any other failure.
int try_lock_child() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 3) return 2;
  const fs::path file(argv[2]);
  LocalFree(argv);
  auto ops = system_log_file_ops();
  LogFileOps::Handle handle = 0;
  if (!ops->open_append(file, handle).empty()) return 2;
  const auto began = std::chrono::steady_clock::now();
  const std::string result = ops->lock(handle);
  const auto took = std::chrono::steady_clock::now() - began;
  if (result.empty()) ops->unlock(handle);
  (void)ops->close(handle);
  if (result.empty()) return 1;
  return result == LogFileOps::LOCKED_BY_OTHER && took < 10 * LogFileOps::LOCK_PATIENCE ? 0 : 2;
}

// Child mode: --append-row <dir> <correct_actions> <event name or ->. Waits for the event, then
// finishes one session into <dir>; a row that has to wait (another holds the lock) is tried
// again until it is written.
int append_row_child() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 5) return 2;
  const fs::path dir(argv[2]);
  const long long correct = std::wcstoll(argv[3], nullptr, 10);
  if (std::wstring(argv[4]) != L"-") {
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (!go || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 3;
    CloseHandle(go);
  }
  LocalFree(argv);
  try {
    SessionLogger logger(GAME_KEY, dir);
    logger.start();
    logger.set_metric("correct_actions", correct);
    try {
      logger.finish("stopped");
    } catch (const SessionLogError&) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!logger.writer().retry()) {
        if (std::chrono::steady_clock::now() > give_up) return 5;
        Sleep(20);
      }
    }
  } catch (const std::exception&) {
    return 4;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  if (argc > 1 && std::string(argv[1]) == "--append-row") return append_row_child();
  if (argc > 1 && std::string(argv[1]) == "--try-lock") return try_lock_child();
  TTF_Init();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
