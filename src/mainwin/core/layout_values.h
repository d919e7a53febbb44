#pragma once
// The layout units the panel is built from, and the screen and window measures they come from.

struct LayoutValues {
  double col_unit = 0;        // panel width / 3.2, pixels
  double row_unit = 0;        // panel height / 6.3, pixels
  double lay_gap = 4;         // pixels between frames; also a twips step inside frames
  double lay_vgap = 3;        // pixels between frame rows; also a twips step inside frames
  double lay_w6 = 0;          // width of a value button inside a frame, twips
  double lay_h6 = 0;          // height of a value button inside a frame, twips
  double base_font_size = 0;  // points
  double lay_btn_top = 0;     // top of the buttons in the one-row frames, twips
};

// The screen as the program sees it.
struct ScreenSize {
  double width_px = 0;
  double height_px = 0;
  double twips_px_x = 15;  // the screen's twips per pixel
  double twips_px_y = 15;
  double width_twips() const { return width_px * twips_px_x; }
  double height_twips() const { return height_px * twips_px_y; }
};

// The maximised main window: client area and the two aligned bars (pixels, physical origin).
struct WindowMetrics {
  double client_width = 0;
  double client_height = 0;
  double toolbar_top = 0;
  double toolbar_height = 0;
  double statusbar_top = 0;
};
