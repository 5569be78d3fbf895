// Where Tab takes the focus among a screen's controls. Pure: the caller lists the controls.

// `count` controls in order, the focus on the one at `at` (-1 when on none of them), Shift held
// or not. Gives the index to focus: the next one (the one before with Shift), round from the
// last to the first and back; from none of them the first (the last with Shift). -1 when there
// is no control.
export function tabTarget(count, at, back) {
  if (count <= 0) return -1;
  if (at < 0 || at >= count) return back ? count - 1 : 0;
  return (at + (back ? count - 1 : 1)) % count;
}
