#pragma once
// A new window shows the startup page's look from its first frame until its first page has painted,
// drawn by the platform layer itself over the web view: the engine's processes are still starting
// then, and a page of the app that is slow to answer would otherwise leave the window blank. The
// look is the startup page's (splash/index.html) while it checks: its background, light or dark,
// with the icon alone at the centre.

#include <cstdint>
#include <string_view>

namespace shell::detail {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// The startup page's background (its --bg), light or dark.
Colour startup_background(bool dark);

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// Where the startup page draws its icon in a view of that size, at the page zoom `zoom` (1 is the
// normal size), in the view's pixels: 72 × 72 CSS pixels, centred across, and as high as the page's
// line box puts it (the image sits on the text's baseline, with the line's descent below it).
Box startup_icon_box(double view_width, double view_height, double zoom = 1);

// Whether GTK's settings make the engine show pages in the dark colour scheme: the dark variant
// asked for, a theme setting named as a dark one ("Adwaita-dark"), or a theme GTK was told to use in
// place of the setting (GTK_THEME) that is one or names the dark variant ("Adwaita:dark").
bool gtk_theme_is_dark(bool prefer_dark_theme, std::string_view theme_name, std::string_view forced_theme);

// When the cover comes off: once a page of the main frame has told that it painted. A page may
// never tell (the engine's error page; a page that stops its scripts), so a load that showed a page
// (it was committed) and finished has the cover come off a moment later all the same, unless the
// page tells first. A load that never showed anything (the startup page's, replaced by the app's
// before it was shown; one that failed before its answer) leaves the cover on.
class StartupCover {
 public:
  bool covering() const { return covering_; }

  void load_started();
  void load_committed();
  // True: wait a moment for the page's word, then take the cover off (timed_out).
  bool load_finished();
  // Each true once, when the cover comes off now.
  bool page_painted();
  bool timed_out();

 private:
  bool lift();

  bool covering_ = true;
  bool committed_ = false;  // since the last load started
};

}  // namespace shell::detail
