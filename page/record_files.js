// The record files a player downloads: the names they are saved under and what the page says
// after a download. Pure: the caller reads the store and saves the file.
import { pageText, settingsTexts } from "./page_texts.js";

// For each download: the program's setting that names the stored file, and the keys of the
// program's words for the name it is saved under and for one row of it.
export const DOWNLOADS = Object.freeze({
  sessions: { setting: "sessionsFile", name: "sessions_download", rowWord: "sessions_row_word" },
  trials: { setting: "trialsFile", name: "trials_download", rowWord: "trials_row_word" },
});

// Every line but the header is one row.
export function rowCount(bytes) {
  let lines = 0;
  for (const byte of bytes) if (byte === 10) lines++;
  return Math.max(0, lines - 1);
}

// What a download of `which` ("sessions" or "trials") saves from the stored `files` (name ->
// bytes) and what the page says then, in the words of the program's `settings`: `save` is null
// when there is nothing to save.
export function downloadPlan(which, settings, files) {
  const entry = DOWNLOADS[which];
  const texts = settingsTexts(settings);
  const bytes = files[settings[entry.setting]];
  if (!bytes || !bytes.length) return { save: null, status: pageText(texts, "records_none") };
  const name = pageText(texts, entry.name);
  return {
    save: { bytes, name },
    status: pageText(texts, "records_downloaded", name, pageText(texts, entry.rowWord), rowCount(bytes)),
  };
}
