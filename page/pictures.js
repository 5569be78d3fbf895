// The pictures a game shows (its content blocks that carry an "image"): the program draws each
// at the size the page shows it, times the screen's pixel ratio, so a picture is as sharp on a
// phone's dense screen as on a laptop's, in the board and in the column.

// The size, in device pixels, of the square a picture is drawn in, for a box of `width` by
// `height` CSS pixels on a screen of `ratio` device pixels each; 0 for a box with no room.
export function pictureSide(width, height, ratio) {
  const side = Math.min(Number(width) || 0, Number(height) || 0);
  const r = Number(ratio) > 0 ? Number(ratio) : 1;
  return side > 0 ? Math.round(side * r) : 0;
}

// `draw(name, size)` is the program's picture (Module.programPicture): { width, height, data }
// or null.
export function createPictures(win, doc, draw) {
  // What each canvas shows now: "name@size".
  const shown = new WeakMap();
  const watched = new WeakSet();
  const observer = typeof win.ResizeObserver === "function"
    ? new win.ResizeObserver((entries) => entries.forEach((e) => {
      const canvas = e.target.querySelector("canvas.picture");
      if (canvas) paint(canvas);
    })) : null;

  // The box inside the host's padding, where the picture goes.
  function room(host) {
    const style = win.getComputedStyle(host);
    const px = (v) => parseFloat(v) || 0;
    return {
      width: host.clientWidth - px(style.paddingLeft) - px(style.paddingRight),
      height: host.clientHeight - px(style.paddingTop) - px(style.paddingBottom),
    };
  }

  function paint(canvas) {
    const host = canvas.parentElement;
    const name = canvas.dataset.image;
    if (!host || !name) return;
    const box = room(host);
    const side = pictureSide(box.width, box.height, win.devicePixelRatio);
    const key = `${name}@${side}`;
    if (!side || shown.get(canvas) === key) return;
    const picture = draw(name, side);
    if (!picture) return;
    shown.set(canvas, key);
    canvas.width = picture.width;
    canvas.height = picture.height;
    // One device pixel for each of the picture's pixels.
    const ratio = win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
    canvas.style.width = `${picture.width / ratio}px`;
    canvas.style.height = `${picture.height / ratio}px`;
    const g = canvas.getContext("2d");
    if (g) g.putImageData(new win.ImageData(picture.data, picture.width, picture.height), 0, 0);
  }

  // Puts picture `name` into `host` (a block or an option button), drawn at the host's size now
  // and again whenever that size changes.
  function place(host, name) {
    let canvas = host.querySelector("canvas.picture");
    if (!canvas) {
      canvas = doc.createElement("canvas");
      canvas.className = "picture";
      canvas.setAttribute("aria-hidden", "true");
      host.appendChild(canvas);
    }
    if (canvas.dataset.image !== name) {
      canvas.dataset.image = name;
      shown.delete(canvas);
    }
    if (observer && !watched.has(host)) {
      watched.add(host);
      observer.observe(host);
    }
    paint(canvas);
  }

  // The pictures inside `root` are about to go: no longer watched, their pixels let go, so that
  // a long check-up's questions leave nothing behind.
  function forget(root) {
    for (const canvas of root.querySelectorAll("canvas.picture")) {
      const host = canvas.parentElement;
      if (observer && host && watched.has(host)) observer.unobserve(host);
      if (host) watched.delete(host);
      shown.delete(canvas);
      canvas.width = 0;
      canvas.height = 0;
    }
  }

  return { place, forget };
}
