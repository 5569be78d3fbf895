// Desktop: the logical picture is shown scaled to the window's current size with its
// proportions kept, so a maximised window gives larger print and a small one still shows all
// of it; what the picture leaves of the window is filled with the background colour.
#include "platform/platform_utils.h"

namespace dual_task {

namespace {

void fill_bands(SDL_Surface* target, const Rect& fit, Color bg) {
  const Uint32 band = SDL_MapRGB(target->format, static_cast<Uint8>(bg.r), static_cast<Uint8>(bg.g),
                                 static_cast<Uint8>(bg.b));
  // Above and left of the picture, then below and right of it.
  SDL_Rect first{0, 0, fit.x > 0 ? fit.x : target->w, fit.x > 0 ? target->h : fit.y};
  SDL_Rect second = fit.x > 0 ? SDL_Rect{fit.right(), 0, target->w - fit.right(), target->h}
                              : SDL_Rect{0, fit.bottom(), target->w, target->h - fit.bottom()};
  if (first.w > 0 && first.h > 0) SDL_FillRect(target, &first, band);
  if (second.w > 0 && second.h > 0) SDL_FillRect(target, &second, band);
}

bool draw_fitted(SDL_Surface* picture, SDL_Surface* target, Color band) {
  const Rect fit = fit_picture(picture->w, picture->h, {target->w, target->h});
  fill_bands(target, fit, band);
  if (fit.w <= 0 || fit.h <= 0) return true;  // a window too small to hold a pixel row
  SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
  if (fit.w == picture->w && fit.h == picture->h) {
    return SDL_BlitSurface(picture, nullptr, target, &dst) == 0;
  }
  // Bilinear filtering keeps scaled print smooth; it needs one 32-bit format on both sides.
  const bool linear =
      picture->format->format == target->format->format && picture->format->BytesPerPixel == 4;
  if (linear && SDL_SoftStretchLinear(picture, nullptr, target, &dst) == 0) return true;
  return SDL_BlitScaled(picture, nullptr, target, &dst) == 0;
}

}  // namespace

bool present_window(SDL_Window* window, SDL_Surface* picture, Color band) {
  // After a resize SDL hands out a new window surface of the new size.
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target || !picture) return false;
  if (picture != target && !draw_fitted(picture, target, band)) return false;
  return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace dual_task
