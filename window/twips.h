#ifndef QUORVANE_WINDOW_TWIPS_H_
#define QUORVANE_WINDOW_TWIPS_H_

namespace quorvane {

/// A rectangle in twips, a twentieth of a point: 1440 to the inch, so 15 to a
/// pixel at 96 dots per inch.
struct TwipsRect {
  int left;
  int top;
  int width;
  int height;
};

/// Where the window's client area stands on the screen, and its size.
inline constexpr TwipsRect kClientAreaTwips = {1650, 1545, 6585, 8235};

/// `twips` in pixels at `dpi` dots per inch, rounded to the nearest pixel
/// (halves away from zero), as the window system rounds its own scaling.
constexpr int TwipsToPixels(int twips, int dpi) {
  long long scaled = static_cast<long long>(twips) * dpi;
  long long half = scaled < 0 ? -720 : 720;
  return static_cast<int>((scaled + half) / 1440);
}

}  // namespace quorvane

#endif  // QUORVANE_WINDOW_TWIPS_H_
