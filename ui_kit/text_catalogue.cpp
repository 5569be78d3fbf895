#include "ui_kit/text_catalogue.h"

namespace dual_task {

LanguageManager::LanguageManager(TextCatalogue texts)
    : texts_(std::move(texts)), lookup_(texts_.messages.begin(), texts_.messages.end()) {}

std::string LanguageManager::get_text(const std::string& key) const {
  const auto it = lookup_.find(key);
  return it == lookup_.end() ? key : it->second;
}

}  // namespace dual_task
