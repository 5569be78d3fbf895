#include "ui_kit/text_catalogue.h"

#include "ui_kit/family_texts.h"

namespace dual_task {

// The game's own texts first, then the family's for the keys the game leaves to it.
LanguageManager::LanguageManager(TextCatalogue texts)
    : texts_(std::move(texts)), lookup_(texts_.messages.begin(), texts_.messages.end()) {
  for (const auto& [key, text] : family_texts()) lookup_.emplace(key, text);
}

std::string LanguageManager::get_text(const std::string& key) const {
  const auto it = lookup_.find(key);
  return it == lookup_.end() ? key : it->second;
}

}  // namespace dual_task
