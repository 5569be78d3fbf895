// The record files a player downloads: the names they are saved under and what the page says
// after a download. Pure: the caller reads the store and saves the file.

// The names the record files are downloaded under, with the word for one row of each, keyed
// by the program's setting that names the file.
export const DOWNLOADS = Object.freeze({
  sessions: { setting: "sessionsFile", name: "키르담_게임별_기록.csv", rowWord: "게임" },
  trials: { setting: "trialsFile", name: "키르담_문항별_기록.csv", rowWord: "문항" },
});

export const NO_RECORDS = "아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다.";

// Every line but the header is one row.
export function rowCount(bytes) {
  let lines = 0;
  for (const byte of bytes) if (byte === 10) lines++;
  return Math.max(0, lines - 1);
}

// What a download of `which` ("sessions" or "trials") saves from the stored `files` (name ->
// bytes) and what the page says then: `save` is null when there is nothing to save.
export function downloadPlan(which, settings, files) {
  const entry = DOWNLOADS[which];
  const bytes = files[settings[entry.setting]];
  if (!bytes || !bytes.length) return { save: null, status: NO_RECORDS };
  return {
    save: { bytes, name: entry.name },
    status: `${entry.name} 파일을 내려받았습니다. (${entry.rowWord} ${rowCount(bytes)}개)`,
  };
}
