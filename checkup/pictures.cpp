/*
 * Draws the check-up's pictures and rule signs from geometry at whatever size is asked for, and
 * registers a painter for each under its key. Each drawing is a function that gives the colour at
 * one point, mostly from a signed distance that is negative inside the shape. render calls that
 * function on a grid of points within each pixel and averages the results into a surface with
 * smooth edges. The keys come from picture_key and cue_sign_key, which also name the images in the
 * engine's trials, so both sides must keep using them.
 */
#include "checkup/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/choice_engine.h"

namespace checkup {

namespace {

constexpr int SAMPLES = 4;  // per axis and pixel
constexpr double PI = 3.14159265358979323846;

struct Point {
  double x = 0, y = 0;
};

double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // t is the place along the segment of the point nearest to p; clamping it makes the end points
  // count beyond the ends. A segment of zero length is treated as the point a.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the polygon's edge, negative inside.
double polygon_distance(Point p, const std::vector<Point>& poly) {
  bool inside = false;
  double nearest = 1e18;
  // j trails i by one and starts at the last corner, so the closing edge is included.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point a = poly[i], b = poly[j];
    // Each edge crossed by a ray from p towards larger x flips `inside`. The first test also keeps
    // the division sound, since it is false for a level edge, where b.y equals a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
    nearest = std::min(nearest, segment_distance(p, a, b));
  }
  return inside ? -nearest : nearest;
}

std::vector<Point> star_points(double cx, double cy, double outer) {
  std::vector<Point> points;
  const double inner = outer * 0.47;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    // Corners lie 36 degrees apart, alternating outer and inner. The start at -90 degrees points
    // up, because y grows downwards on a surface.
    const double a = -PI / 2 + i * PI / 5;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return points;
}

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

// Colour of one sample point; a = 0 outside every shape.
using Sampler = std::function<Rgba(Point)>;

SurfacePtr render(int size, const Sampler& sample) {
  if (size < 8) return nullptr;
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  SDL_LockSurface(surface.get());
  for (int y = 0; y < size; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < size; ++x) {
      Rgba sum;  // premultiplied
      for (int sy = 0; sy < SAMPLES; ++sy) {
        for (int sx = 0; sx < SAMPLES; ++sx) {
          // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875
          // in each direction.
          const Rgba c = sample({x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES});
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      Uint32 pixel = 0;
      if (sum.a > 0) {
        const double n = SAMPLES * SAMPLES;
        auto channel = [&](double premultiplied) {
          // Dividing by the summed alpha, not by the sample count, keeps empty samples from
          // darkening an edge. With 4 of 16 samples inside one fill, the pixel keeps the full fill
          // colour and its alpha is 64.
          return static_cast<Uint32>(std::lround(std::clamp(premultiplied / sum.a, 0.0, 255.0)));
        };
        const auto alpha = static_cast<Uint32>(std::lround(255.0 * sum.a / n));
        pixel = alpha << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b);
      }
      row[x] = pixel;
    }
  }
  SDL_UnlockSurface(surface.get());
  return surface;
}

Rgba opaque(Rgb c) {
  return {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b), 1.0};
}

// A filled shape with an outline of `line` pixels inside its edge, from its signed distance.
Rgba outlined(double distance, double line, Rgb fill) {
  // The outline lies within the shape, so it does not enlarge it: distances from -line up to 0
  // take the outline colour, and deeper points the fill.
  if (distance > 0) return {};
  return opaque(distance > -line ? SHAPE_OUTLINE : fill);
}

}  // namespace

std::string picture_key(const Picture& p) {
  return std::string("checkup_") + (p.colour == Colour::Blue ? "blue" : "amber") + "_" +
         (p.shape == Shape::Circle ? "circle" : "star");
}

std::string cue_sign_key(Rule r) {
  return r == Rule::Colour ? "checkup_cue_colour" : "checkup_cue_shape";
}

SurfacePtr draw_picture(const Picture& p, int size) {
  const double c = size / 2.0;
  // The outline is at least 2 pixels wide so that it stays visible on small pictures; at size 100
  // it is 4.5.
  const double line = std::max(2.0, size * 0.045);
  const Rgb fill = colour_rgb(p.colour);
  if (p.shape == Shape::Circle) {
    const double radius = size * 0.44;
    return render(
        size, [=](Point q) { return outlined(std::hypot(q.x - c, q.y - c) - radius, line, fill); });
  }
  // A star's points reach further than a circle's edge, so the two look the same size; it sits a
  // little low, so that its mass is centred.
  const std::vector<Point> star = star_points(c, c + size * 0.03, size * 0.49);
  return render(size, [=](Point q) { return outlined(polygon_distance(q, star), line, fill); });
}

SurfacePtr draw_cue_sign(Rule r, int size) {
  const double c = size / 2.0;
  const double line = std::max(2.0, size * 0.06);
  if (r == Rule::Colour) {
    // Six hues round a wheel: colour in general, none of them the check-up's two.
    static constexpr std::array<Rgb, 6> hues{{{220, 50, 47},
                                              {240, 200, 40},
                                              {60, 170, 80},
                                              {40, 170, 200},
                                              {120, 70, 180},
                                              {230, 90, 160}}};
    const double radius = size * 0.46;
    return render(size, [=](Point q) {
      const double d = std::hypot(q.x - c, q.y - c) - radius;
      if (d > 0) return Rgba{};
      if (d > -line) return opaque(SHAPE_OUTLINE);
      double a = std::atan2(q.y - c, q.x - c) + PI;
      // atan2 plus PI runs from 0 to 2 PI. At the very top of that range the quotient is 6, one
      // past the last hue, so it is held to 5.
      const int sector = std::min(5, static_cast<int>(a / (PI / 3)));
      return opaque(hues[static_cast<std::size_t>(sector)]);
    });
  }
  // Shape in general: a triangle and a square drawn as outlines only, no colour to go by.
  // Both inside the square by more than half the stroke, with a gap between them.
  const std::vector<Point> triangle{
      {size * 0.25, size * 0.20}, {size * 0.46, size * 0.80}, {size * 0.05, size * 0.80}};
  const std::vector<Point> square{{size * 0.55, size * 0.40},
                                  {size * 0.95, size * 0.40},
                                  {size * 0.95, size * 0.80},
                                  {size * 0.55, size * 0.80}};
  return render(size, [=](Point q) {
    const double d =
        std::min(std::abs(polygon_distance(q, triangle)), std::abs(polygon_distance(q, square)));
    // The absolute distance counts both sides of an edge, so the stroke is centred on it and 1.5
    // times `line` wide: at size 100, 4.5 pixels on each side.
    return d < line * 0.75 ? opaque(SHAPE_OUTLINE) : Rgba{};
  });
}

void register_pictures() {
  for (Colour colour : {Colour::Blue, Colour::Amber}) {
    for (Shape shape : {Shape::Circle, Shape::Star}) {
      const Picture p{colour, shape};
      dual_task::register_picture_painter(picture_key(p),
                                          [p](int size) { return draw_picture(p, size); });
    }
  }
  for (Rule rule : {Rule::Colour, Rule::Shape}) {
    dual_task::register_picture_painter(cue_sign_key(rule),
                                        [rule](int size) { return draw_cue_sign(rule, size); });
  }
}

}  // namespace checkup
