// Linux and the other Unix desktops: fontconfig finds installed fonts; SDL is steered to
// PulseAudio on Linux.
#include <fontconfig/fontconfig.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>

#include "platform/platform_utils.h"

namespace dual_task {

std::string platform_identifier() {
  // The system's own name in lower case ("linux", "freebsd"), so that no other system passes
  // itself off as Linux.
  static const std::string name = [] {
    utsname system{};
    std::string text = uname(&system) == 0 ? system.sysname : "unix";
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.empty() ? std::string("unix") : text;
  }();
  return name;
}

void setup_platform_environment() {
  // Presence, not value: a variable set to the empty string is the user's choice.
  if (is_linux() && std::getenv("SDL_AUDIODRIVER") == nullptr) {
    setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
  }
}

void prepare_standard_output() {}

std::optional<SystemFont> find_system_font(const std::string& family) {
  if (!FcInit()) return std::nullopt;
  // Ask for the family by its written name; fontconfig gives the closest font, which only
  // counts when its family really is the one asked for.
  std::string query = family == "notosanscjkkr" ? "Noto Sans CJK KR" : family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
  if (!pattern) return std::nullopt;
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);  // heavier strokes read better
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<SystemFont> found;
  bool family_ok = false;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (squash_family_name(reinterpret_cast<const char*>(name)) == family) family_ok = true;
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (family_ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    found = SystemFont{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return found;
}

WebPage* default_web_page() {
  return nullptr;
}

}  // namespace dual_task
