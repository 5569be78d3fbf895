// The check-up's pictures, drawn by code at the size the screen asks for: each object and option
// (a shape in its colour with a dark outline) and the two cues' signs. Anti-aliased by sampling
// every pixel 4 x 4 times, so edges stay smooth at any size without a picture file to scale.
#pragma once

#include <string>

#include "senior_helpers.h"
#include "checkup/attributes.h"

namespace checkup {

// The name the engine's picture paths know a picture by: "checkup_amber_star".
std::string picture_key(const Picture& p);
// The sign beside a cue word: a colour wheel for colour, two plain outlines for shape.
std::string cue_sign_key(Rule r);

// Draws `p` in a square of `size` pixels (ARGB, transparent around the shape); null for a size
// below 8.
SurfacePtr draw_picture(const Picture& p, int size);
SurfacePtr draw_cue_sign(Rule r, int size);

// Makes every picture above reachable through the engine's load_icon by its key.
void register_pictures();

}  // namespace checkup
