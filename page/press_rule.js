// When a press on an option button answers. Pure: the caller keeps the press and measures the
// page.
//
// A press on an option answers when it ends on that option, however the finger wobbled on the
// way: a shaky hand means the option it lifts from. A press during which the page scrolled
// answers nothing: a finger that only meant to scroll must not choose. A press begun before its
// question showed (during the feedback, on the previous question) answers nothing either. A press
// that ends elsewhere is let go, and the option shows it.
//
// `press`: { answerable, question, scroll } as the press began; `now`: { question, shown, scroll,
// rect (the button's client rectangle, null when it is gone), x, y (where the press ended) }.
// Gives "answer", "let-go" or "none".
export function pressOutcome(press, now) {
  if (!press.answerable || press.question !== now.question || !now.shown) return "none";
  if (now.scroll !== press.scroll || !now.rect) return "none";
  const r = now.rect;
  if (now.x < r.left || now.x > r.right || now.y < r.top || now.y > r.bottom) return "let-go";
  return "answer";
}

// How long ago, in whole ms, a press that began at event time `since` began; 0 without one.
export function pressAge(since, now) {
  return typeof since === "number" ? Math.max(0, Math.round(now - since)) : 0;
}
