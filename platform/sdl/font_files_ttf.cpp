// Font files looked up by folder and file name on the desktop. A file's family is read with
// SDL_ttf, so this file is only built where SDL_ttf is; the browser looks up no font.
#include <SDL_ttf.h>

#include <filesystem>

#include "platform/platform_utils.h"

namespace fs = std::filesystem;

namespace dual_task {

std::optional<SystemFont> find_font_file(const std::vector<std::string>& dirs,
                                         const std::vector<std::string>& names,
                                         const std::string& family) {
  if (!TTF_WasInit() && TTF_Init() != 0) return std::nullopt;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    for (const std::string& name : names) {
      // UTF-8 throughout, as in platform_utils.cpp: u8path keeps non-ASCII folders on Windows.
      const std::string file = (fs::u8path(dir) / fs::u8path(name)).u8string();
      std::error_code ec;
      if (!fs::is_regular_file(fs::u8path(file), ec)) continue;
      // A file only counts when the family inside it is the one asked for.
      TTF_Font* font = TTF_OpenFont(file.c_str(), 12);
      if (!font) continue;
      const char* inside = TTF_FontFaceFamilyName(font);
      const bool same = inside && squash_family_name(inside) == family;
      TTF_CloseFont(font);
      if (same) return SystemFont{file, 0};
    }
  }
  return std::nullopt;
}

}  // namespace dual_task
