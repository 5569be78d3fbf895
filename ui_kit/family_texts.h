// The words every game of the family shows alike: the engine's score lines, the browser dialogs
// and their buttons, the page's own words (its storage notices, its record downloads, its
// question before leaving a game) and the platform's lines. A game's own catalogue may give any
// of these keys a text of its own; LanguageManager looks there first.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace dual_task {

using TextList = std::vector<std::pair<std::string, std::string>>;

// The shared catalogue: message key and text, in a fixed order.
const TextList& family_texts();

// The shared text of `key`, or the key itself for a key the shared catalogue lacks.
std::string family_text(const std::string& key);

// The keys of the words the page shows from the program (its `texts` setting); the values come
// through the game's LanguageManager, so a game's own text wins.
const std::vector<std::string>& page_text_keys();

// `pattern` with each "{}" replaced by the next of `values`, in order; a "{}" without a value
// left to fill it stays as it is.
std::string fill_text(const std::string& pattern, std::initializer_list<std::string> values);

}  // namespace dual_task
