#pragma once
// The plus families' report copies the report window onto its first page: every visible label
// and text box at its own place in the window, in the window's control order. The window is
// wider than the page, so the copy is the window made smaller as a whole: every control keeps
// its place relative to the others, and every text stays inside its own control's room, so no
// value is lost past the page's edge and no two texts run into each other.

#include <QString>
#include <vector>

#include "common/state/link_state.h"
#include "docwriters/pdf_writer.h"
#include "reports/report_inputs.h"

// One label or text box of the report window, at its design place (twips from the client
// area's top left corner, the toolbar included).
struct WindowControl {
  QString name;
  bool is_label = true;
  bool visible = true;
  int left = 0, top = 0;
  int width = 0, height = 0;  // 0: a label that takes the width of its text
  QString text;
  bool underlined = false;  // an option button's caption, when it is the option chosen
};

// The report window's client area (twips) and the toolbar across its top.
inline constexpr int kReportClientWidth = 18375;
inline constexpr int kReportClientHeight = 12000;
inline constexpr int kReportToolbarHeight = 1080;

// The report window's labels and text boxes in its control order, as the window shows them
// for an implant of model_code: captions, typed boxes, the lead values, the parameter preview,
// the remark and the values notice; the option buttons Implantation and Replacement as their
// captions, the chosen one underlined (as the older families' report marks it). Pictures and
// buttons write nothing and are not listed. lang is the implant's link state (the string table block of its captions).
std::vector<WindowControl> report_window_controls(const ReportWindowData& w, int model_code,
                                                  const LinkState& lang);

// Where a copy landed on the page (millimetres).
struct WindowCopyPlace {
  double lowest_top = 0;   // the top of the lowest visible control, left-out ones included
  double lowest_text = 0;  // the lowest baseline written
};

// The copy's scale: the window's width onto the page between margins of kCopyMargin mm.
inline constexpr double kCopyMargin = 5;
inline constexpr double kCopyTop = 20;  // the toolbar's foot lands here, below the model line
double window_copy_scale(double page_width_mm);
// A control's place on the page, in millimetres.
double copy_x(double page_width_mm, int left_twips);
double copy_y(double page_width_mm, int top_twips);

// Writes the copy in millimetres (the writer's unit becomes 1) in Helvetica, black.
WindowCopyPlace write_window_copy(PdfWriter& p, const std::vector<WindowControl>& controls);
