// Runs in front of the program (--pre-js), beside the record store: hands the page a picture the
// program draws, at the size the page shows it.
(() => {
  "use strict";

  // { width, height, data } with `data` the picture's R, G, B, A bytes (ImageData's order), or
  // null when the program has no such picture, does not run yet, or fails.
  function programPicture(name, size) {
    const draw = Module["_dual_task_picture"];
    if (typeof draw !== "function") return null;
    const length = lengthBytesUTF8(String(name)) + 1;
    const text = Module["_malloc"](length);
    if (!text) return null;
    let ptr = 0;
    try {
      stringToUTF8(String(name), text, length);
      ptr = draw(text, size | 0);
      if (!ptr) return null;
      const width = HEAP32[ptr >> 2];
      const height = HEAP32[(ptr >> 2) + 1];
      if (!(width > 0 && height > 0)) return null;
      const data = new Uint8ClampedArray(HEAPU8.subarray(ptr + 8, ptr + 8 + width * height * 4));
      return { width, height, data };
    } catch (e) {
      return null;
    } finally {
      Module["_free"](text);
      if (ptr) Module["_free"](ptr);
    }
  }
  Module["programPicture"] = programPicture;
})();
