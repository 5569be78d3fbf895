// What the page says while the browser does not keep the records: why (the browser's settings
// refuse the site storage, the storage is full, or one write failed and the store tries again)
// and where this visit's rows are meanwhile, no graver than it is. Pure, so that it can be tested
// without a page.
//
// `trouble` as the record store gives it (recordMerge.troubleFrom): null, or { reason:
// "blocked" | "full" | "passing", kept: "stash" | "memory" }.

const REASON = {
  blocked: "이 브라우저 설정이 기록 저장을 막고 있습니다.",
  full: "저장 공간이 가득 차서 기록을 저장하지 못했습니다.",
  passing: "기록을 잠시 저장하지 못했습니다. 곧 다시 저장합니다.",
};

// Where the rows are: in local storage as well, which a later page stores them from; in this tab,
// where a retry still reaches the store; in this tab alone, with no way to the store.
const IN_STASH = "기록은 이 브라우저에 임시로 보관합니다.";
const IN_TAB = "기록은 이 탭에 남아 있습니다.";
const ONLY_IN_TAB = "기록은 이 탭에만 남아서, 탭을 닫으면 사라집니다.";

const CAN_DOWNLOAD = "\"기록 내려받기\"로 받아 둘 수도 있습니다.";
const DOWNLOAD_FIRST = "탭을 닫기 전에 \"기록 내려받기\"로 받아 두세요.";

// The notice's text; "" while the records are kept.
export function storageNotice(trouble) {
  if (!trouble || typeof trouble !== "object" || !REASON[trouble.reason]) return "";
  const stash = trouble.kept === "stash";
  if (trouble.reason === "passing") return `${REASON.passing} ${stash ? IN_STASH : IN_TAB}`;
  return stash
    ? `${REASON[trouble.reason]} ${IN_STASH} ${CAN_DOWNLOAD}`
    : `${REASON[trouble.reason]} ${ONLY_IN_TAB} ${DOWNLOAD_FIRST}`;
}

// A notice the player closed stays closed until the trouble changes.
export function noticeKey(trouble) {
  return trouble && typeof trouble === "object" ? `${trouble.reason}/${trouble.kept}` : "";
}
