// Grids, charts, replay and printout of the plus families' statistics window.
#include <gtest/gtest.h>

#include "common/text_scramble.h"
#include "common/win1252.h"
#include "stats/plus_stats_model.h"

namespace {

// Day, month, hour, minute and second are single digits here, so the stamp of a live read shows
// its zero padding ("05/12/09-09:05:03"). Replayed stamps and episode times are expected unpadded,
// so the two styles cannot be mistaken for each other.
const QDateTime kNow(QDate(2009, 12, 5), QTime(9, 5, 3));

// Builds one log record of 189 bytes: 60 of text, 128 of data and one kind byte. The text is
// scrambled and encoded first and padded afterwards, so the padding is plain blanks. leftJustified
// does not cut longer text; more than 60 encoded bytes would push the data and the kind out of
// place.
QByteArray entry(const QString& text, int kind, const std::array<std::uint8_t, 128>& data) {
  QByteArray r = win1252::encode(scramble_text(text)).leftJustified(60, ' ');
  for (auto b : data) r += char(b);
  r += char(kind);
  return r;
}

// Matches the text and its anchor exactly, with no tolerance. A change of one unit in a chart's
// layout or rounding therefore fails the callers, which work out the expected place by hand.
bool has_text(const ChartDrawing& d, const QString& t, int x, int y) {
  for (const auto& op : d)
    if (op.kind == ChartOp::Text && op.text == t && op.x1 == x && op.y1 == y) return true;
  return false;
}

}  // namespace

TEST(PlusStats, CountsGridByFamilyAndMode) {
  ProgramState st;
  // Two atrial paces and one sense make a total of 3, hence 66.67 and 33.33 below. The ventricular
  // bins are all zero, so their percentage has nothing to divide by and must read a plain "0".
  st.hist_ap = {1, 1, 0, 0, 0};
  st.hist_as = {1, 0, 0, 0, 0};
  st.hist_vp = {0, 0, 0, 0, 0};
  st.hist_vs = {0, 0, 0, 0, 0};
  st.pm.mode_idx = 8;  // DDD
  PlusStatsModel m(28);
  m.after_read(st, PlusStatsModel::Counts, kNow);
  EXPECT_EQ(m.counts.rows(), 5);
  EXPECT_EQ(m.counts.current_row, 1);
  EXPECT_EQ(m.counts.cell(1, 0), "05/12/09-09:05:03");
  EXPECT_EQ(m.counts.col_width_twips.at(0), 85 * 16);
  EXPECT_EQ(m.counts.cell(1, 2), " 2");
  EXPECT_EQ(m.counts.cell(1, 3), "66.67");
  EXPECT_EQ(m.counts.cell(2, 3), "33.33");
  EXPECT_EQ(m.counts.cell(3, 3), "0");
  EXPECT_EQ(m.counts.cell(4, 1), "V Sens");
  const ChartDrawing d = m.draw_rate_histogram(8895, 4935);
  // The base line lies 600 above the bottom edge: 4935 - 600 = 4335. The bar grows 40.35 units per
  // percent, so 33.33 gives 1345 after rounding, and the label sits 300 above the bar's top, at
  // 4335 - 300 - 1345 = 2690.
  EXPECT_TRUE(has_text(d, "33.33", 900, 4335 - 300 - int(std::lround(40.35 * 33.33))));

  st.pm.mode_idx = 0;  // VVI
  PlusStatsModel single(16);
  single.after_read(st, PlusStatsModel::Counts, kNow);
  // A single-chamber family keeps the four-row block. In VVI rows 1 and 2 have no name, and the
  // ventricular rows 3 and 4 carry the counts, named without the chamber letter.
  EXPECT_EQ(single.counts.cell(3, 1), "Pace");
  EXPECT_EQ(single.counts.cell(1, 1), "");
  EXPECT_FALSE(single.tab_visible(PlusStatsModel::AvGrid));
  // A second read is appended below the first: one heading and two blocks of four rows make 9. A
  // click anywhere in a block selects its first row, so row 6, inside rows 5 to 8, gives 5.
  single.after_read(st, PlusStatsModel::Counts, kNow);
  EXPECT_EQ(single.counts.rows(), 9);
  single.click_counts(6);
  EXPECT_EQ(single.counts.current_row, 5);
}

TEST(PlusStats, AvGridAndChartLabels) {
  ProgramState st;
  // The counts add up to 100, so each count equals its percentage. The grid shows them in reverse
  // order: the last element, 40, comes in column 1 and the first in column 4.
  st.av_cnts = {10, 20, 30, 40};
  PlusStatsModel m(21);
  m.after_read(st, PlusStatsModel::AvGrid, kNow);
  EXPECT_EQ(m.av.cell(1, 1), "40");
  EXPECT_EQ(m.av.cell(1, 4), "10");
  const ChartDrawing d = m.draw_av_counts(8775, 5175);
  // Bars rise 42.75 units per percent from the base at 5175 - 600 = 4575. 40 percent is 1710 high;
  // 10 percent is 427.5, which puts the bar's top at 4147.5, rounded to 4148. Each label stands
  // 300 above its bar's top, and neighbouring bars are 1000 apart.
  EXPECT_TRUE(has_text(d, "40.0", 1200, 4575 - 1710 - 300));
  EXPECT_TRUE(has_text(d, "10.0", 4200, 4148 - 300));
}

TEST(PlusStats, EpisodesAndTheirDurations) {
  ProgramState st;
  auto set = [&](int i, std::array<int, 10> v) {
    // The value returned here refers to the arrays inside st, so writing through this local copy
    // fills the program state itself. The ten numbers are day, month, year, hour and minute of the
    // start, then the same five of the end.
    auto e = at_episodes(st);
    const auto s = std::size_t(i);
    e.start_day[s] = std::uint8_t(v[0]), e.start_month[s] = std::uint8_t(v[1]),
    e.start_year[s] = std::uint8_t(v[2]);
    e.start_hour[s] = std::uint8_t(v[3]), e.start_min[s] = std::uint8_t(v[4]);
    e.end_day[s] = std::uint8_t(v[5]), e.end_month[s] = std::uint8_t(v[6]),
    e.end_year[s] = std::uint8_t(v[7]);
    e.end_hour[s] = std::uint8_t(v[8]), e.end_min[s] = std::uint8_t(v[9]);
  };
  set(0, {5, 3, 24, 9, 7, 5, 3, 24, 11, 30});
  set(1, {31, 12, 24, 23, 50, 1, 1, 25, 0, 10});
  set(2, {28, 2, 24, 23, 0, 1, 3, 24, 1, 0});
  set(3, {5, 3, 24, 9, 7, 5, 3, 24, 9, 6});
  set(4, {5, 3, 24, 9, 7, 0, 0, 0, 0, 0});
  set(5, {30, 2, 24, 9, 7, 1, 3, 24, 0, 0});  // no 30 February
  PlusStatsModel m(28);
  m.after_read(st, PlusStatsModel::AtGrid, kNow);
  EXPECT_EQ(m.at_row_no, 6);
  EXPECT_EQ(m.at.rows(), 8);
  EXPECT_EQ(m.at.cell(1, 1), "5/3/24-9:7");
  // 9:07 to 11:30 is 2:23; 23:50 to 0:10 crosses the new year in 20 minutes; 28 February 23:00 to
  // 1 March 1:00 is 26 hours because 2024 has a 29 February. Minutes are not padded. An end before
  // its start, an all-zero end and an impossible date each leave the duration blank, but the row
  // stays.
  const QString want[] = {"2:23", "0:20", "26:0", "", "", ""};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(m.at.cell(r + 1, 3), want[r]) << r;
  EXPECT_EQ(m.at.cell(5, 2), "0/0/0-0:0");
  // Filling the grid consumes the episodes. Without this clearing, the next fill would append the
  // same episodes a second time.
  EXPECT_TRUE(at_episodes(st).empty());
  m.fill_at_grid(st, kNow);  // the arrays are empty now: nothing is added
  EXPECT_EQ(m.at.rows(), 8);
}

// Print prints a read: before any read nothing on any tab (chart tabs included), and on the
// episode tables' empty bottom row or their heading nothing, as the older window.
TEST(PlusStats, PrintoutOnlyOfARowThatHoldsARead) {
  ProgramState st;
  PlusStatsModel m(28);
  for (int tab = 0; tab <= 8; ++tab) {
    EXPECT_FALSE(m.holds_read(tab)) << tab;
    EXPECT_FALSE(m.printout(st, tab, "t", "S1234", "Model", kNow).has_value()) << tab;
  }
  // Only one episode is set in each table. The minutes are left at zero, which is why the printed
  // start reads "5/3/24-9:0".
  for (auto e : {at_episodes(st), af_episodes(st)}) {
    e.start_day[0] = 5, e.start_month[0] = 3, e.start_year[0] = 24, e.start_hour[0] = 9;
    e.end_day[0] = 5, e.end_month[0] = 3, e.end_year[0] = 24, e.end_hour[0] = 11;
  }
  m.after_read(st, PlusStatsModel::AtGrid, kNow);
  m.after_read(st, PlusStatsModel::AfGrid, kNow);
  for (auto [tab, grid] : {std::pair{int(PlusStatsModel::AtGrid), &m.at},
                           std::pair{int(PlusStatsModel::AfGrid), &m.af}}) {
    ASSERT_EQ(grid->rows(), 3) << tab;  // heading, the episode, the empty bottom row
    grid->current_row = 1;
    const auto d = m.printout(st, tab, "AT Duration", "S1234", "Model", kNow);
    ASSERT_TRUE(d.has_value()) << tab;
    EXPECT_EQ(d->lines.back().texts[0].second, "5/3/24-9:0") << tab;
    // Row 0 is the heading and row 2 the empty bottom row. Both refuse to print although the grid
    // does hold an episode, so the decision depends on the current row and not just on the tab
    // having been read.
    for (int empty : {0, 2}) {
      grid->current_row = empty;
      EXPECT_FALSE(m.holds_read(tab)) << tab << " " << empty;
      EXPECT_FALSE(m.printout(st, tab, "AT Duration", "S1234", "Model", kNow).has_value());
    }
  }
  // The counts still unread: neither their grid nor their chart prints.
  EXPECT_FALSE(m.printout(st, PlusStatsModel::RateHist, "Rate Histogram", "S1", "M", kNow).has_value());
}

TEST(PlusStats, ImpedanceCellsAndTheGraphReadBack) {
  ProgramState st;
  st.pm.mode_idx = 0;  // VVI: the atrial cells stay blank
  st.pm.biv_on = 0;
  // Months 0 and 13 are both outside the calendar and stand for entries without a record. The
  // values probe the limits: 250 and 1500 still show as numbers, while 249 turns into "LOW" and
  // 1501 into "HIGH".
  st.imp_trend_month = {3, 4, 0, 13, 5, 6};
  st.imp_trend_year = {24, 24, 0, 0, 24, 24};
  st.imp_v_trend = {250, 1500, 0, 0, 249, 1501};
  PlusStatsModel m(28);
  // The grid is filled directly here, without after_read, so the test sets the read number itself
  // beforehand.
  m.imp_read_no = 1;
  m.fill_imp_grid(st, kNow);
  EXPECT_EQ(m.imp.cell(1, 1), "March-24");
  EXPECT_EQ(m.imp.cell(1, 3), " 250");
  EXPECT_EQ(m.imp.cell(2, 3), " 1500");
  EXPECT_EQ(m.imp.cell(3, 1), "No Rec");
  EXPECT_EQ(m.imp.cell(5, 3), "LOW");
  EXPECT_EQ(m.imp.cell(6, 3), "HIGH");
  EXPECT_EQ(m.imp.cell(1, 2), "");
  EXPECT_EQ(m.imp.cell(0, 4), "");
  const ChartDrawing d = m.draw_imp_graph(st, 9015, 4935);
  // Drawing takes its values from the grid's texts and stores them back into the state. The exact
  // figures behind the words are lost on the way: "LOW" comes back as 0 (it was 249) and "HIGH" as
  // 1600 (it was 1501). The invalid month 13 likewise comes back as 0.
  EXPECT_EQ(st.imp_v_trend, (std::array<int, 6>{250, 1500, 0, 0, 0, 1600}));
  EXPECT_EQ(st.imp_trend_month, (std::array<int, 6>{3, 4, 0, 0, 5, 6}));
  // Entry 5 (June) is leftmost.
  EXPECT_TRUE(has_text(d, "Jun", 1000, 4635));
  EXPECT_TRUE(has_text(d, "HIGH", 1100, 400));
  // The atrial channel the mode leaves blank has no bar and no red "LOW": only the one
  // ventricular value below 250 ohms (May) reads "LOW".
  int lows = 0;
  for (const ChartOp& op : d)
    if (op.kind == ChartOp::Text && op.text == "LOW") ++lows;
  EXPECT_EQ(lows, 1);
  // A current row on a block that is not whole reads nothing.
  m.imp.current_row = 7;
  EXPECT_TRUE(m.draw_imp_graph(st, 9015, 4935).empty());
}

TEST(PlusStats, ReplayAndPrintout) {
  std::array<std::uint8_t, 128> counts{};
  counts[63] = 5;  // hist_vs(0)
  std::array<std::uint8_t, 128> other{};
  other[1] = 5;
  other[14] = 9;
  // One record's length of zero bytes stands before the first entry. Replay must step over it, and
  // the row counts below show that it adds nothing to any grid.
  QByteArray file(189, '\0');
  file += entry("Statistics Read OK:\r05/12/09-9:5:3", 61, counts);
  // This entry has no date after its text. It still adds a block of four rows, with an empty date
  // cell, so the counts grid ends at 1 + 4 + 4 = 9 rows.
  file += entry("Statistics Read OK", 61, counts);
  file += entry("Statistics Read OK:\r06/12/09-1:2:3", 66, other);
  // Its kind is not one of the statistics kinds, so its data must not reach a grid: the other
  // counts keep the heading and a single row.
  file += entry("Programming OK:\r06/12/09-1:2:4", 2, other);
  ProgramState st;
  st.pm.mode_idx = 0;
  PlusStatsModel m(21);
  m.replay(st, file);
  EXPECT_EQ(m.counts.rows(), 9);
  EXPECT_EQ(m.counts.cell(4, 0), "05/12/09-9:5:3");
  EXPECT_EQ(m.counts.cell(4, 4), "5");
  EXPECT_EQ(m.counts.cell(5, 0), "");
  EXPECT_EQ(m.other.rows(), 2);
  EXPECT_EQ(m.other.cell(1, 1), "5");
  EXPECT_EQ(m.other.cell(1, 5), "9");
  EXPECT_FALSE(st.is_stat_replay);
  m.after_read(st, PlusStatsModel::Counts, kNow);
  // The replayed blocks fill rows 1 to 8. The live read is appended after them and becomes current
  // at its first row, 9.
  EXPECT_EQ(m.counts.current_row, 9);

  // This serial number text suppresses the printout even though the current row holds a read; the
  // next line prints the same row under another serial.
  EXPECT_FALSE(m.printout(st, 0, "Pace/Sens Counts", "65535", "x", kNow).has_value());
  const auto d = m.printout(st, 0, "Pace/Sens Counts", "S1234", "Model", kNow);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->lines.size(), 12u);  // heading 6, date, header, 4 rows
  EXPECT_EQ(d->lines[7].texts[7], (std::pair<int, QString>{89, ">140 ppm"}));
  m.counts.current_row = 11;  // inside the last read: stops at the last row
  // Printing runs from the current row for at most four rows. From row 11 only 11 and 12 remain,
  // so 8 lines of heading, date and header plus 2 rows make 10.
  EXPECT_EQ(m.printout(st, 0, "c", "S1", "M", kNow)->lines.size(), 10u);
  EXPECT_TRUE(m.printout(st, 1, "Rate Histogram", "S1", "M", kNow)->has_picture);
}

TEST(PlusStats, OtherCountsAndChannelsByFamily) {
  ProgramState st;
  st.other_cnts = {1, 2, 3, 4, 5};
  PlusStatsModel single(19);
  single.after_read(st, PlusStatsModel::Others, kNow);
  EXPECT_EQ(single.other.cell(0, 2), "Noise pacing");
  EXPECT_EQ(single.other.cell(0, 3), "");
  EXPECT_EQ(single.other.cell(1, 5), "5");  // written under an empty header
  EXPECT_EQ(single.other.cell(1, 0), "05/12/09-09:05:03");
  PlusStatsModel crt(21);
  crt.after_read(st, PlusStatsModel::Others, kNow);
  EXPECT_EQ(crt.other.cell(0, 5), "AF Counts");

  st.pm.mode_idx = 4;  // AAI: the atrial cells only, and LV while biventricular pacing is on
  st.pm.biv_on = -1;
  st.imp_trend_month = {1, 0, 0, 0, 0, 0};
  st.imp_a_trend = {500, 0, 0, 0, 0, 0};
  st.imp_v_trend = {600, 0, 0, 0, 0, 0};
  st.imp_lv_trend = {700, 0, 0, 0, 0, 0};
  crt.imp_read_no = 1;
  crt.fill_imp_grid(st, kNow);
  EXPECT_EQ(crt.imp.cell(0, 4), "LV Impd ");
  EXPECT_EQ(crt.imp.cell(1, 1), "January-0");
  EXPECT_EQ(crt.imp.cell(1, 2), " 500");
  EXPECT_EQ(crt.imp.cell(1, 3), "");
  EXPECT_EQ(crt.imp.cell(1, 4), " 700");
  // The same state is filled a third way, so filling the impedance grid, unlike the episode grid,
  // leaves its source in place. A single-chamber family shows the ventricular value even though
  // the mode is AAI, and no atrial column.
  PlusStatsModel single_imp(16);
  single_imp.imp_read_no = 1;
  single_imp.fill_imp_grid(st, kNow);
  EXPECT_EQ(single_imp.imp.cell(0, 2), "");
  EXPECT_EQ(single_imp.imp.cell(1, 2), "");
  EXPECT_EQ(single_imp.imp.cell(1, 3), " 600");
}

TEST(PlusStats, RowsAndChannelsFollowTheImplantNotAPendingEdit) {
  // The implant paces DDD (biventricular on family 21); the panel holds an edit not yet
  // programmed. The implant's counts and trend are shown by the leads the implant uses.
  struct Case {
    int family;
    int pending_mode;
    int pending_biv;
  } const cases[] = {{28, 0, 0}, {28, 4, 0}, {21, 0, 0}, {21, 25, 0}};
  for (const Case& c : cases) {
    ProgramState st;
    st.pm.mode_idx = 8;
    st.pm.biv_on = c.family == 21 ? -1 : 0;
    st.par.mode_idx = c.pending_mode;
    st.par.biv_on = c.pending_biv;
    // Each row has its only count in a different bin, so a swapped row or column shows up. The
    // bins start at column 4: the second atrial sense bin lands in column 5 and the fourth
    // ventricular sense bin in column 7.
    st.hist_ap = {1, 0, 0, 0, 0};
    st.hist_as = {0, 2, 0, 0, 0};
    st.hist_vp = {0, 0, 3, 0, 0};
    st.hist_vs = {0, 0, 0, 4, 0};
    st.imp_trend_month = {3, 0, 0, 0, 0, 0};
    st.imp_trend_year = {24, 0, 0, 0, 0, 0};
    st.imp_a_trend = {500, 0, 0, 0, 0, 0};
    st.imp_v_trend = {600, 0, 0, 0, 0, 0};
    st.imp_lv_trend = {700, 0, 0, 0, 0, 0};
    PlusStatsModel m(c.family);
    m.after_read(st, PlusStatsModel::Counts, kNow);
    const std::string what = std::to_string(c.family) + "/" + std::to_string(c.pending_mode);
    EXPECT_EQ(m.counts.cell(1, 1), "A Pace") << what;
    EXPECT_EQ(m.counts.cell(2, 5), "2") << what;
    EXPECT_EQ(m.counts.cell(3, 1), "V Pace") << what;
    EXPECT_EQ(m.counts.cell(4, 7), "4") << what;
    m.imp_read_no = 1;
    m.fill_imp_grid(st, kNow);
    EXPECT_EQ(m.imp.cell(1, 2), " 500") << what;
    EXPECT_EQ(m.imp.cell(1, 3), " 600") << what;
    EXPECT_EQ(m.imp.cell(1, 4), c.family == 21 ? " 700" : "") << what;
    const ChartDrawing d = m.draw_imp_graph(st, 9015, 4935);
    EXPECT_EQ(has_text(d, "LV", 1800, 4435), c.family == 21) << what;
    EXPECT_TRUE(has_text(d, "A", 1000, 4435)) << what;
  }
}

// The impedance graph of every family and channel set, with the texts as wide as the window's
// font draws them (about 26 pixels for "LOW"): every value, "LOW" and "HIGH" is drawn, inside the
// picture, and two texts on one line keep at least a blank between them, so that neighbouring
// channels and months never read as one word ("LOWLOW").
TEST(PlusStats, ImpedanceGraphTextsStandApartForEveryFamily) {
  constexpr int kW = 9015, kH = 4935, kBlank = 50;
  ChartTextSize size;
  // At 130 units a letter "LOW" is 390 wide, which is 26 pixels at 15 units each. Blanks are
  // narrower, so leading blanks move a text by less than a letter.
  size.width = [](const QString& t) {
    int w = 0;
    for (QChar c : t) w += c == QLatin1Char(' ') ? kBlank : 130;
    return w;
  };
  size.height = 195;
  using Six = std::array<int, 6>;
  const struct Case {
    const char* what;
    int family, mode, biv;
    Six a, v, lv;
  } cases[] = {
      {"CRT, all low", 21, 8, -1, {240, 100, 0, 0, 240, 249}, {0, 0, 10, 200, 249, 249},
       {100, 100, 240, 0, 0, 249}},
      {"CRT, all high", 21, 8, -1, {1501, 2000, 2000, 1600, 1501, 1700}, {2000, 2000, 2000, 2000, 2000, 2000},
       {1501, 1501, 2000, 1999, 1600, 2000}},
      {"CRT, equal values", 21, 8, -1, {1500, 1500, 1500, 1500, 1500, 1500},
       {1500, 1500, 1500, 1500, 1500, 1500}, {1500, 1500, 1500, 1500, 1500, 1500}},
      {"CRT, the interface's trend", 21, 8, -1, {241, 248, 115, 256, 241, 248},
       {474, 495, 2000, 515, 474, 495}, {134, 138, 134, 142, 134, 138}},
      {"CRT, low beside high", 21, 8, -1, {2000, 100, 2000, 100, 2000, 100},
       {100, 2000, 100, 2000, 100, 2000}, {2000, 100, 2000, 100, 2000, 100}},
      {"CRT in VVI", 21, 0, -1, {0, 0, 0, 0, 0, 0}, {100, 1500, 100, 1500, 100, 1500},
       {200, 1500, 200, 1500, 200, 1500}},
      {"CRT, biventricular pacing off", 21, 8, 0, {100, 100, 100, 100, 100, 100},
       {100, 100, 100, 100, 100, 100}, {100, 100, 100, 100, 100, 100}},
      {"dual-chamber, all low", 28, 8, 0, {100, 100, 100, 100, 100, 100},
       {100, 100, 100, 100, 100, 100}, {}},
      {"dual-chamber, all high", 28, 8, 0, {2000, 2000, 2000, 2000, 2000, 2000},
       {2000, 2000, 2000, 2000, 2000, 2000}, {}},
      {"single-chamber, low and high", 16, 0, 0, {}, {100, 2000, 100, 2000, 1500, 1500}, {}},
      {"single-chamber, all low", 19, 0, 0, {}, {100, 100, 100, 100, 100, 100}, {}},
  };
  for (const Case& c : cases) {
    ProgramState st;
    st.pm.mode_idx = c.mode;
    st.pm.biv_on = c.biv;
    // All six months are valid, so no entry drops out as "No Rec" and every lead in use must show
    // six texts.
    st.imp_trend_month = {1, 2, 3, 9, 11, 12};
    st.imp_trend_year = {25, 25, 25, 24, 24, 24};
    st.imp_a_trend = c.a;
    st.imp_v_trend = c.v;
    st.imp_lv_trend = c.lv;
    PlusStatsModel m(c.family);
    m.imp_read_no = 1;
    m.fill_imp_grid(st, kNow);
    const ChartDrawing d = m.draw_imp_graph(st, kW, kH, size);

    // What the grid shows for each lead in use: a number, "LOW" or "HIGH", each one drawn.
    QStringList expected;
    // The expectation comes from the grid and not from the input arrays, so leads that the mode or
    // family leaves blank drop out by themselves.
    for (int r = 1; r <= 6; ++r)
      for (int col = 2; col <= 4; ++col) {
        const QString cell = m.imp.cell(r, col).trimmed();
        if (!cell.isEmpty()) expected << cell;
      }
    struct Ink {
      QString text;
      int left, top, right, bottom;
    };
    std::vector<Ink> inks;
    for (const ChartOp& op : d) {
      if (op.kind != ChartOp::Text || op.text.trimmed().isEmpty()) continue;
      int lead = 0;
      while (op.text[lead] == QLatin1Char(' ')) ++lead;
      // Only visible letters count for collisions, so leading blanks shift the left edge. " 500"
      // placed at 1000 starts at 1050 and ends at 1440.
      const int left = op.x1 + lead * kBlank;
      inks.push_back({op.text, left, op.y1, left + size.width(op.text.trimmed()), op.y1 + size.height});
    }
    // The bars' texts, from the first one's place on (the scale's figures stand left of it).
    QStringList bar_texts;
    for (const Ink& i : inks)
      if (i.left >= 700) {
        const QString b = i.text.trimmed();
        if (b == "LOW" || b == "HIGH" || b[0].isDigit()) bar_texts << b;
      }
    // The graph draws in another order than the grid lists. Sorting both sides compares the texts
    // regardless of order, yet a missing or doubled "LOW" still fails.
    expected.sort();
    bar_texts.sort();
    EXPECT_EQ(bar_texts.join(u','), expected.join(u',')) << c.what;

    for (std::size_t i = 0; i < inks.size(); ++i) {
      const Ink& x = inks[i];
      EXPECT_TRUE(x.left >= 0 && x.top >= 0 && x.right <= kW && x.bottom <= kH)
          << c.what << ": \"" << x.text.toStdString() << "\" reaches out of the picture";
      for (std::size_t j = i + 1; j < inks.size(); ++j) {
        const Ink& y = inks[j];
        // Two texts share a line as soon as their heights overlap at all; boxes that merely touch,
        // one's bottom at the other's top, do not. On a shared line, a "LOW" from 1000 to 1390
        // needs its right neighbour to start at 1440 or later.
        const bool same_line = x.top < y.bottom && y.top < x.bottom;
        const bool apart = x.right + kBlank <= y.left || y.right + kBlank <= x.left;
        EXPECT_TRUE(!same_line || apart)
            << c.what << ": \"" << x.text.toStdString() << "\" at " << x.left << "," << x.top
            << " runs into \"" << y.text.toStdString() << "\" at " << y.left << "," << y.top;
      }
    }
  }
}
