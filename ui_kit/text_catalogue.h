// A game's texts and the accessor through which the engine and the renderer read them.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dual_task {

// Every text a game's screens show: its title, subtitle and guide text, and its message
// catalogue (key and text, in the game's order).
struct TextCatalogue {
  std::string title;
  std::string subtitle;
  std::string license_text;
  std::vector<std::pair<std::string, std::string>> messages;
};

class LanguageManager {
 public:
  explicit LanguageManager(TextCatalogue texts);

  std::string current_language = "ko";

  // The game's text, else the family's shared text (family_texts.h), else the key itself.
  std::string get_text(const std::string& key) const;
  const std::string& get_title() const { return texts_.title; }
  const std::string& get_subtitle() const { return texts_.subtitle; }
  const std::string& get_license_text() const { return texts_.license_text; }
  const std::string& get_current_language() const { return current_language; }

 private:
  TextCatalogue texts_;
  std::unordered_map<std::string, std::string> lookup_;
};

}  // namespace dual_task
