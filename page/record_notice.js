// What the page says while the browser does not keep the records: why (the browser's settings
// refuse the site storage, the storage is full, or one write failed and the store tries again)
// and where this visit's rows are meanwhile, no graver than it is. Pure, so that it can be tested
// without a page.
//
// `trouble` as the record store gives it (recordMerge.troubleFrom): null, or { reason:
// "blocked" | "full" | "passing", kept: "stash" | "memory" }. `texts`: the program's words
// (page_texts.js).
import { pageText } from "./page_texts.js";

// The reason's words by the store's reason.
const REASON = { blocked: "storage_blocked", full: "storage_full", passing: "storage_passing" };

// The notice's text; "" while the records are kept. Where the rows are: in local storage as
// well, which a later page stores them from; in this tab, where a retry still reaches the
// store; in this tab alone, with no way to the store.
export function storageNotice(trouble, texts) {
  if (!trouble || typeof trouble !== "object" || !Object.hasOwn(REASON, trouble.reason)) return "";
  const say = (key) => pageText(texts, key);
  const reason = say(REASON[trouble.reason]);
  const stash = trouble.kept === "stash";
  if (trouble.reason === "passing") return `${reason} ${say(stash ? "storage_in_stash" : "storage_in_tab")}`;
  return stash
    ? `${reason} ${say("storage_in_stash")} ${say("storage_can_download")}`
    : `${reason} ${say("storage_only_in_tab")} ${say("storage_download_first")}`;
}

// A notice the player closed stays closed until the trouble changes.
export function noticeKey(trouble) {
  return trouble && typeof trouble === "object" ? `${trouble.reason}/${trouble.kept}` : "";
}
