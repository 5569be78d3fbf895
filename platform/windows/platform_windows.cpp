// Windows: DPI awareness, the system's Korean font from the Fonts known folder, and a banner
// that reaches the console or redirect even though the program is a GUI program.

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/platform_utils.h"

namespace dual_task {

std::string platform_identifier() {
  return "win32";
}

void setup_platform_environment() {
  // Looked up at run time: the call is missing on old systems, and any failure only means the
  // window may be scaled by the system.
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    using SetAware = BOOL(WINAPI*)();
    if (FARPROC proc = GetProcAddress(user32, "SetProcessDPIAware")) {
      // Through the generic function type, which converts to any other without a warning.
      reinterpret_cast<SetAware>(reinterpret_cast<void (*)()>(proc))();
    }
  }
}

namespace {
bool usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
}  // namespace

void prepare_standard_output() {
  bool out_ok = usable(GetStdHandle(STD_OUTPUT_HANDLE));
  bool err_ok = usable(GetStdHandle(STD_ERROR_HANDLE));
  // A GUI program started from a console has no output handle of its own; borrow the parent's
  // console then. A redirect or pipe is left alone, so its output is not stolen.
  if (!out_ok && AttachConsole(ATTACH_PARENT_PROCESS)) {
    out_ok = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (!err_ok) err_ok = std::freopen("CONOUT$", "w", stderr) != nullptr;
    if (out_ok) SetConsoleOutputCP(CP_UTF8);
  } else if (out_ok && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {
    SetConsoleOutputCP(CP_UTF8);
  }
  // The same bytes as elsewhere: no "\n" to "\r\n" translation. Only streams that are open:
  // the C runtime treats a closed one as a fault.
  if (out_ok) _setmode(_fileno(stdout), _O_BINARY);
  if (err_ok) _setmode(_fileno(stderr), _O_BINARY);
}

namespace {
std::string known_folder(REFKNOWNFOLDERID id, const wchar_t* below = nullptr) {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) {
    std::filesystem::path p(path);
    if (below) p /= below;
    result = p.u8string();
  }
  CoTaskMemFree(path);
  return result;
}
}  // namespace

std::optional<SystemFont> find_system_font(const std::string& family) {
  if (family != "malgungothic") return std::nullopt;
  // The fonts folder of the system, then fonts installed for this user alone.
  const std::vector<std::string> dirs = {
      known_folder(FOLDERID_Fonts),
      known_folder(FOLDERID_LocalAppData, L"Microsoft\\Windows\\Fonts")};
  // Bold first: heavier strokes read better, as on the other platforms.
  return find_font_file(dirs, {"malgunbd.ttf", "malgun.ttf"}, family);
}

WebPage* default_web_page() {
  return nullptr;
}

}  // namespace dual_task
