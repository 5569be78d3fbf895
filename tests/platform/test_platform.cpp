// Platform preparation, resource paths, the font chain, and the desktop program as a whole.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "run_without_display.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

std::string family_of(const Font& font) {
  const char* name = font.valid() ? TTF_FontFaceFamilyName(font.get()) : nullptr;
  return name ? name : "";
}

// Points resource lookups at a directory of the test's own for the test's lifetime.
class ResourceDir {
 public:
  ResourceDir() { set_resource_base_dir(dir.path().string()); }
  ~ResourceDir() { set_resource_base_dir(GAME_DIR); }
  void put(const std::string& relative, const fs::path& from) {
    fs::create_directories((dir.path() / relative).parent_path());
    fs::copy_file(from, dir.path() / relative, fs::copy_options::overwrite_existing);
  }
  void put_text(const std::string& relative, const std::string& text) {
    fs::create_directories((dir.path() / relative).parent_path());
    std::ofstream(dir.path() / relative) << text;
  }
  TempDir dir;
};

const fs::path FALLBACK = fs::path(GAME_DIR) / "assets" / "fonts" / "fallback";

fs::path shipped_font() {
  for (const auto& entry : fs::directory_iterator(FALLBACK)) return entry.path();
  return {};
}

}  // namespace

TEST(Platform, NamesAndEnvironment) {
  EXPECT_EQ(get_platform(), "Linux");
  EXPECT_TRUE(is_linux());
  EXPECT_FALSE(is_windows() || is_macos());
  EXPECT_EQ(get_font_name(), "notosanscjkkr");
  EXPECT_EQ(FONT_RELATIVE_PATH, "assets/fonts/malgun.ttf");

  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string keep = saved ? saved : "";
  unsetenv("SDL_AUDIODRIVER");
  setup_platform_environment();
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "pulseaudio");
  setenv("SDL_AUDIODRIVER", "", 1);  // present but empty is left alone
  setup_platform_environment();
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "");
  setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
}

TEST(Platform, ResourcePathsAreUnderTheGameDirectory) {
  EXPECT_EQ(get_resource_path("assets/icons/a.png"), std::string(GAME_DIR) + "/assets/icons/a.png");
  EXPECT_TRUE(fs::exists(get_resource_path("assets")));
  EXPECT_FALSE(shipped_font().empty()) << "the build ships a fallback font";
}

TEST(FontChain, CandidatesInOrder) {
  const fs::path font = shipped_font();
  const std::string shipped_family = family_of(Font(TTF_OpenFont(font.c_str(), 20)));
  ASSERT_FALSE(shipped_family.empty());
  {
    ResourceDir res;  // nothing there: the system family
    EXPECT_FALSE(get_font_path().has_value());
    EXPECT_EQ(family_of(load_ui_font(30)), "Noto Sans CJK KR");
  }
  {
    ResourceDir res;
    res.put("assets/fonts/malgun.ttf", font);
    res.put("NotoSansKR-VF.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    EXPECT_EQ(*get_font_path(), (res.dir.path() / "assets/fonts/malgun.ttf").string());
    EXPECT_EQ(family_of(load_ui_font(30)), shipped_family);
  }
  {
    ResourceDir res;
    res.put("NotoSansKR-VF.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    EXPECT_EQ(*get_font_path(), (res.dir.path() / "NotoSansKR-VF.ttf").string());
    EXPECT_EQ(family_of(load_ui_font(30)), "Liberation Sans");
  }
  {
    // An unreadable first candidate is still the one chosen; the later ones are not tried.
    ResourceDir res;
    res.put_text("assets/fonts/malgun.ttf", "not a font");
    res.put("NotoSansKR-VF.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    EXPECT_EQ(*get_font_path(), (res.dir.path() / "assets/fonts/malgun.ttf").string());
    EXPECT_EQ(family_of(load_ui_font(30)), "Noto Sans CJK KR");
  }
}

TEST(FontChain, SystemMatchCountsOnlyForTheFamilyAsked) {
  const auto noto = find_system_font("notosanscjkkr");
  ASSERT_TRUE(noto.has_value());
  EXPECT_TRUE(fs::exists(noto->file));
  // fontconfig always offers some font; one of another family is no match.
  EXPECT_FALSE(find_system_font("malgungothic").has_value());
  EXPECT_FALSE(find_system_font("nosuchfamilyanywhere").has_value());
}

// The lookup of Windows and macOS: known folders and file names, then the family inside the file.
TEST(FontChain, FontFileInKnownFoldersCountsOnlyForItsFamily) {
  TempDir dir;
  const fs::path empty = dir.path() / "빈 폴더";
  const fs::path fonts = dir.path() / "글꼴 폴더";
  fs::create_directories(empty);
  fs::create_directories(fonts);
  fs::copy_file(shipped_font(), fonts / "AppleGothic.ttf");
  const std::string family =
      squash_family_name(family_of(Font(TTF_OpenFont(shipped_font().c_str(), 20))));
  ASSERT_FALSE(family.empty());

  // A file under the expected name that holds another family is no match.
  EXPECT_FALSE(find_font_file({fonts.string()}, {"AppleGothic.ttf"}, "applegothic").has_value());
  // Folders and names are tried in order; a missing folder or file is passed over.
  const auto found =
      find_font_file({"", (dir.path() / "없음").string(), empty.string(), fonts.string()},
                     {"missing.ttf", "AppleGothic.ttf"}, family);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->file, (fonts / "AppleGothic.ttf").string());
  EXPECT_EQ(found->index, 0);
  EXPECT_FALSE(find_font_file({empty.string()}, {"AppleGothic.ttf"}, family).has_value());
  // A file that is no font at all.
  std::ofstream(empty / "AppleGothic.ttf") << "not a font";
  EXPECT_FALSE(find_font_file({empty.string()}, {"AppleGothic.ttf"}, family).has_value());
  EXPECT_EQ(squash_family_name("Malgun Gothic"), "malgungothic");
}

TEST(FontChain, ShippedFontIsTheLastFallback) {
  // A fontconfig that knows no fonts at all, in a child process so the rest keeps its fonts.
  TempDir dir;
  const fs::path conf = dir.path() / "empty.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << dir.path().string()
                      << "</cachedir></fontconfig>\n";
  const std::string shipped_family = family_of(Font(TTF_OpenFont(shipped_font().c_str(), 20)));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    FcInitReinitialize();
    ResourceDir res;
    res.put("assets/fonts/fallback/" + shipped_font().filename().string(), shipped_font());
    const bool system_gone = !find_system_font("notosanscjkkr").has_value();
    const bool shipped = family_of(load_ui_font(30)) == shipped_family;
    _exit(system_gone && shipped ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FontChain, NoFontAnywhereStillDraws) {
  Font none;
  EXPECT_EQ(none.width("가나다"), 0);
  EXPECT_EQ(none.line_height(), 0);
  EXPECT_EQ(none.render("가", {0, 0, 0}), nullptr);
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_XRGB8888));
  draw_wrapped_text(s.get(), "가나 다라", none, {0, 0, 0}, {0, 0, 100, 100});
  draw_button(s.get(), {10, 10, 50, 50}, "가", none, {255, 255, 255}, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(wrap_text("가나 다라", none, 1).size(), 1u);  // every candidate measures 0
}

// The desktop program: banner on standard output, a close request ends it with status 0.
// ---- the logical screen and the window that shows it --------------------------------------

TEST(ScreenSize, ChosenFromTheDisplayWithinTheBounds) {
  struct Case {
    int display_w, display_h;
    std::pair<int, int> logical;
  };
  for (const Case& c : {
           Case{1366, 768, {1306, 830}},  // the commonest laptop screen
           Case{1920, 1080, {1440, 900}},
           Case{1280, 1024, {1220, 900}},
           Case{1024, 768, {1100, 830}},  // larger than the display, which shows it scaled
           Case{1500, 960, {1440, 870}},
       }) {
    EXPECT_EQ(screen_size_for_display(c.display_w, c.display_h), c.logical)
        << c.display_w << "x" << c.display_h;
  }
}

TEST(ScreenSize, PictureFitsTheWindowWithItsProportions) {
  struct Case {
    WindowSize window;
    Rect fit;
  };
  for (const Case& c :
       {Case{{1440, 900}, {0, 0, 1440, 900}},      // the same size: all of it
        Case{{2000, 1100}, {120, 0, 1760, 1100}},  // bands left and right
        Case{{1000, 700}, {0, 37, 1000, 625}},     // bands above and below
        Case{{1920, 1080}, {96, 0, 1728, 1080}}, Case{{720, 450}, {0, 0, 720, 450}}}) {
    const Rect fit = fit_picture(1440, 900, c.window);
    EXPECT_EQ(fit, c.fit) << c.window.w << "x" << c.window.h;
    // The picture's corners map back to the screen's.
    EXPECT_EQ(window_to_picture(fit, 1440, 900, fit.x, fit.y), (Point{0, 0}));
    EXPECT_EQ(window_to_picture(fit, 1440, 900, fit.right(), fit.bottom()), (Point{1440, 900}));
  }
  // The window that opens: the logical size where it fits, else as large as fits.
  struct Room {
    WindowSize room, window;
  };
  for (const Room& r : {Room{{1920, 1040}, {1440, 900}}, Room{{1440, 900}, {1440, 900}},
                        Room{{1366, 700}, {1120, 700}}, Room{{1024, 768}, {1024, 640}}}) {
    const WindowSize got = window_size_within(1440, 900, r.room);
    EXPECT_EQ(got.w, r.window.w) << r.room.w << "x" << r.room.h;
    EXPECT_EQ(got.h, r.window.h) << r.room.w << "x" << r.room.h;
  }
}

TEST(Program, BannerAndCleanExitOnTermination) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  TempDir home;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string exe = std::string(GAME_DIR) + "/dual_task";
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  // The banner is written before the window opens; the close request comes after it.
  while (text.find("현재 플랫폼") == std::string::npos ||
         text.find('\n', text.find("현재 플랫폼")) == std::string::npos) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(child, SIGTERM);
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string rule(60, '=');
  EXPECT_EQ(text, rule + "\n키르담\n그때그때 묻는 것이 달라집니다. 잘 보고 답해 보세요.\n" + rule +
                      "\n현재 플랫폼: Linux\n");
}

// Started with no display at all, the program says so and ends instead of running unseen.
TEST(Program, NoDisplayIsReportedAndEndsCleanly) {
  const ProgramRun run = run_without_display(std::string(GAME_DIR) + "/dual_task");
  ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
  EXPECT_EQ(run.status, 0);
  const std::string& text = run.err;
  const auto line = text.find("no display found: ");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.find("video driver", line), std::string::npos) << text;
}
