// Browser: the window surface is handed to the canvas as it is. SDL's own copy sets every
// pixel's alpha in a JavaScript loop, which costs tens of milliseconds on a cold page and holds
// back the first screen; here the alpha is set in compiled code and the canvas reads the
// program's memory directly.
#include <emscripten.h>

#include "platform/platform_utils.h"

// clang-format off
EM_JS(int, js_present_pixels, (const void* pixels, int width, int height), {
  try {
    var canvas = Module["canvas"];
    if (!canvas) return 0;
    var state = Module["dualTaskPresent"];
    if (!state || state.canvas !== canvas) {
      state = Module["dualTaskPresent"] = { canvas: canvas, ctx: canvas.getContext("2d") };
    }
    if (!state.ctx) return 0;
    state.stale = false;
    // A view, not a copy: the memory may grow between frames, so the view is made afresh.
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    state.ctx.putImageData(new ImageData(bytes, width, height), 0, 0);
    return 1;
  } catch (e) {
    return 0;
  }
});
// 1 when the canvas is laid out on the page. A canvas the page does not display (the column
// layout on a phone shows the board's texts and buttons on their own) is left unpainted and
// marked stale; the page asks for the picture again (_dual_task_redraw) when it shows the canvas.
EM_JS(int, js_canvas_displayed, (), {
  try {
    var canvas = Module["canvas"];
    var state = Module["dualTaskPresent"] = Module["dualTaskPresent"] || {};
    if (!canvas || canvas.getClientRects().length) return 1;
    state.stale = true;
    return 0;
  } catch (e) {
    return 1;
  }
});
// clang-format on

namespace dual_task {

// The browser's window never changes size, and the game draws straight into its surface.
bool present_window(SDL_Window* window, SDL_Surface* /*picture: the window surface*/,
                    Color /*band: the canvas shows the picture alone*/) {
  if (!js_canvas_displayed()) return true;  // nothing on the page to paint
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // The canvas takes R, G, B, A bytes in that order: exactly SDL's XBGR8888 in memory, once
  // the unused fourth byte says "opaque".
  const bool direct = surface && surface->format->format == SDL_PIXELFORMAT_XBGR8888 &&
                      surface->pitch == surface->w * 4 && surface->w > 0 && surface->h > 0;
  if (direct) {
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const size_t count = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h);
    for (size_t i = 0; i < count; ++i) pixels[i] |= 0xff000000u;
    if (js_present_pixels(pixels, surface->w, surface->h)) return true;
  }
  return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace dual_task
