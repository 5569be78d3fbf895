// Every text this game's screens show, as the catalogue the engine and the renderer are given.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dual_task {

// Plain declarations, so that the record schema and the report take the words without the
// toolkit (ui_kit/text_catalogue.h has the catalogue's type).
struct TextCatalogue;

extern const std::string GAME_TITLE;
extern const std::string GAME_SUBTITLE;
extern const std::string PAPER_BASIS;
extern const std::string LICENSE_TEXT;
// The line on standard error when the progress report could not be written, before the reason.
extern const std::string REPORT_NOT_WRITTEN;
// The page's words before the program runs (scripts/build_web.sh writes them in): its
// description, the start screen's two lines on the game and its controls, and the button to the
// family's other page (also in the page settings' texts, "page_link").
extern const std::string PAGE_DESCRIPTION;
extern const std::string PAGE_ABOUT;
extern const std::string PAGE_KEYS;
extern const std::string PAGE_LINK;

// Message catalogue, in its fixed order.
const std::vector<std::pair<std::string, std::string>>& TRANSLATIONS();

// This game's own texts for keys of the family's shared catalogue (ui_kit/family_texts.h): the
// names its record files are downloaded under.
const std::vector<std::pair<std::string, std::string>>& GAME_WORDS();

// A question: the object's words on the first line ("{}"), what is asked on the second.
extern const std::string QUESTION_PROMPT;

// The words of the questions: each attribute's name, in the records' order of rules (color,
// shape, size), and the values of each attribute.
inline constexpr const char* RULE_WORDS[] = {"색깔", "모양", "크기"};
inline constexpr const char* COLOR_WORDS[] = {"빨강", "파랑", "노랑", "초록"};
inline constexpr const char* SHAPE_WORDS[] = {"동그라미", "네모", "세모", "별"};
inline constexpr const char* SIZE_WORDS[] = {"큰", "작은"};

// This game's texts as the engine takes them: title, subtitle, guide text, and the catalogue
// followed by GAME_WORDS.
const TextCatalogue& game_texts();

}  // namespace dual_task
