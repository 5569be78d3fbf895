// Desktop: SDL copies the window surface to the screen.
#include "platform_utils.h"

namespace dual_task {

bool present_window(SDL_Window* window) {
  return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace dual_task
