// The page's words come from the program (its page settings' `texts`, by message key), so the
// page holds no copy of a game's words. Pure, so that the modules that use it stay testable.

// The text of `key` in `texts`, with each "{}" filled by the next of `values`; a key that the
// texts lack shows as itself, as the program's catalogue does.
export function pageText(texts, key, ...values) {
  const pattern = texts && typeof texts === "object" && typeof texts[key] === "string" ? texts[key] : key;
  let at = 0;
  let out = "";
  for (const value of values) {
    const hole = pattern.indexOf("{}", at);
    if (hole < 0) break;
    out += pattern.slice(at, hole) + String(value);
    at = hole + 2;
  }
  return out + pattern.slice(at);
}

// The texts in the program's page settings; null before the program runs.
export function settingsTexts(settings) {
  return settings && typeof settings.texts === "object" ? settings.texts : null;
}
