// Every text this game's screens show, as the catalogue the engine and the renderer are given.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui_kit/text_catalogue.h"

namespace dual_task {

extern const std::string GAME_TITLE;
extern const std::string GAME_SUBTITLE;
extern const std::string PAPER_BASIS;
extern const std::string LICENSE_TEXT;

// Message catalogue, in its fixed order.
const std::vector<std::pair<std::string, std::string>>& TRANSLATIONS();

// This game's texts as the engine takes them: title, subtitle, guide text and catalogue.
const TextCatalogue& game_texts();

}  // namespace dual_task
