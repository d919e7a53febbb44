// Temporary pacing: rate codes, the requests, the mode refusal and the window's start,
// keep-alive and end.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/message_box.h"
#include "fake_tools.h"
#include "tools/temp_pacing.h"

using namespace tools;
using fake::Bytes;

namespace {
class View : public TempPacingView {
 public:
  int flashes = 0, unloads = 0;
  void flash_caption() override { ++flashes; }
  void unload_window() override { ++unloads; }
  // What the window shows: the end button's caption as of the last refresh.
  void refresh() override {
    if (model) shown_end_caption = model->end_pacing_caption;
  }
  const TempPacing* model = nullptr;
  QString shown_end_caption;
};

// A box that notes what the window shows when it asks.
class WatchingBox : public ScriptedMessageBox {
 public:
  int ask(const MessageRequest& r) override {
    if (view) shown_when_asked.push_back(view->shown_end_caption);
    return ScriptedMessageBox::ask(r);
  }
  const View* view = nullptr;
  std::vector<QString> shown_when_asked;
};

class Temp : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_box(&box);
    st.model_code = 1;
    st.model_id_var = 9;
    st.sn_hi = 0;
    st.sn_lo = 7;
  }
  void TearDown() override { set_message_box(nullptr); }
  ScriptedMessageBox box;
  ProgramState st;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  View view;
  TempPacing tp{st, port, fx, log, view};
};
const Bytes kPacing = fake::wire(3, {25, 1});
}  // namespace

TEST(TempRates, CodesByGroupAndTheRateResponsiveList) {
  struct Case {
    int code;
    int k;
    int rate_code;
  };
  for (auto c : {Case{1, 0, 93},
                 {12, 0, 159},
                 {5, 0, 48},
                 {0, 14, 48},
                 {28, 14, 204},
                 {10, 14, 25},
                 {9, 44, 22},
                 {24, 44, 230},
                 {7, 44, 12},
                 {25, 14, 14}})
    EXPECT_EQ(temp_rate_code_for(c.code, c.k), c.rate_code) << c.code << " " << c.k;
  struct Bpm {
    int k;
    int bpm;
  };
  for (auto b : {Bpm{0, 32},
                 {14, 60},
                 {74, 180},
                 {75, 185},
                 {87, 245},
                 {88, 255},
                 {93, 305},
                 {94, 320},
                 {98, 380}})
    EXPECT_EQ(temp_rate_bpm(13, b.k), b.bpm) << b.k;
  EXPECT_EQ(temp_rate_bpm(1, 44), 300);
}

TEST(TempRequests, StartAndEndFrames) {
  ProgramState st;
  st.model_code = 21;
  st.model_id_var = 60;
  st.sn_hi = 1;
  st.sn_lo = 2;
  st.temp_rate_code = 204;
  Bytes expected = {25, 46, 39, 3, 3,   5, 3,  60, 1,   2,  1, 2, 1, 244, 164, 204,
                    3,  1,  5,  1, 204, 1, 1,  1,  244, 54, 3, 1, 5, 1,   6,   16,
                    54, 3,  1,  5, 1,   6, 16, 54, 3,   1,  5, 1, 6, 13,  6,   36};
  EXPECT_EQ(temp_pacing_request(st, true), expected);
  st.model_code = 12;  // the atrium is a plus-family choice only
  EXPECT_EQ(temp_pacing_request(st, true)[14], 165);
  EXPECT_EQ(temp_pacing_end_request(7), (Bytes{29, 3, 12, 0, 0}));
  EXPECT_EQ(temp_pacing_end_request(12), (Bytes{26, 3, 12, 0, 0}));
}

TEST(TempRequests, ModeRefusal) {
  ProgramState st;
  st.model_code = 19;
  for (int m : {2, 3, 6, 7, 12, 14, 19, 25}) {
    st.par.mode_idx = m;
    EXPECT_TRUE(temp_mode_refused(st, "VVI")) << m;
  }
  for (int m : {0, 4, 5, 8, 9}) {
    st.par.mode_idx = m;
    EXPECT_FALSE(temp_mode_refused(st, "AAI")) << m;
  }
  st.model_code = 12;
  for (const char* m : {"VVT", "VVIR", "DDDR"}) EXPECT_FALSE(temp_mode_refused(st, m)) << m;
  for (const char* m : {"AAI", "ODO", "AATR"}) EXPECT_TRUE(temp_mode_refused(st, m)) << m;
}

TEST_F(Temp, OpeningPresetsTheRateAndTheChamber) {
  tp.load();
  EXPECT_EQ(tp.temprt_caption, "150 BPM");
  EXPECT_EQ(st.temp_rate_code, 48);
  EXPECT_TRUE(tp.tempprg_enabled);
  st.sn_hi = st.sn_lo = 255;
  st.model_code = 25;
  tp.load();
  EXPECT_FALSE(tp.tempprg_enabled);
  EXPECT_EQ(tp.temprt_caption, "60 BPM");
  EXPECT_EQ(st.temp_rate_code, 14);
  st.model_code = 21;
  st.par.mode_idx = 4;  // AAI
  tp.load();
  EXPECT_TRUE(tp.op_atr && tp.op_atr_visible && !tp.op_vtr_visible);
  st.par.mode_idx = 8;  // DDD
  tp.load();
  EXPECT_TRUE(tp.op_vtr && tp.op_atr_visible && tp.op_vtr_visible && !tp.op_atr);
}

TEST_F(Temp, PacingLastsWhileBatchesHoldPacingBlocksAndLogsOnce) {
  tp.load();
  port.answers[25] = {kPacing};
  port.answers[26] = {fake::wire(4, {26})};
  int batches = 0;
  port.during_wait = [&] {
    if (++batches < 4) port.arrive(fake::operator+(kPacing, kPacing));  // a report with every stream pair
  };
  tp.on_start_temp_pacing_clicked();
  // The batches stop holding pacing blocks without a stop from the interface: whether it still
  // paces is not known, so it is told to end.
  ASSERT_EQ(port.written.size(), 3u);
  EXPECT_EQ(port.written[0][0], 25);
  EXPECT_EQ(port.written[1], Bytes{255});
  EXPECT_EQ(port.written[2], fake::wire(26, {12, 0, 0}));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].text, "Temporary Programming ON(150 BPM)");
  EXPECT_EQ(log.entries[1].text, "Temporary Programming End");
  EXPECT_FALSE(st.temp_end_outstanding);
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_FALSE(log.entries[0].plus);
  EXPECT_GE(view.flashes, 3);
  EXPECT_EQ(tp.end_pacing_caption, "Exit");
  EXPECT_TRUE(tp.tempprg_enabled);
  EXPECT_FALSE(fx.toolbar_pressed(8));
  EXPECT_EQ(port.threshold, 46);
  EXPECT_FALSE(fx.marker);
}

// The interface reports pacing with every stream pair; read late, its stop comes in one read
// behind the reports of the pairs before it, or cut across two reads. The stop is what counts:
// told as the interface's, and no end of the program's own goes out over it.
TEST_F(Temp, AStopReadBehindPacingReportsOrCutAcrossReadsEndsTheRun) {
  struct Case {
    const char* name;
    Bytes stop;
    bool cut;    // the stop's frame split over two reads
    bool error;  // a stop for an error (a normal end otherwise)
  };
  const Case cases[] = {
      {"error stop behind reports", fake::wire(5, {25, 0, 7}), false, true},
      {"normal end behind reports", fake::wire(5, {25, 0, 36}), false, false},
      {"error stop cut across reads", fake::wire(5, {25, 0, 7}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.written.clear();
    log.entries.clear();
    box.asked.clear();
    box.answers = {2};  // no Retry
    tp.load();
    port.answers[25] = {kPacing};
    int waits = 0;
    port.during_wait = [&] {
      ++waits;
      if (waits == 1) {
        const std::size_t half = c.cut ? c.stop.size() / 2 : c.stop.size();
        port.arrive(fake::operator+(fake::operator+(kPacing, kPacing), Bytes(c.stop.begin(), c.stop.begin() + long(half))));
      } else if (waits == 2 && c.cut) {
        port.arrive_finishing(Bytes(c.stop.begin() + long(c.stop.size() / 2), c.stop.end()));
      }
    };
    tp.on_start_temp_pacing_clicked();
    ASSERT_EQ(port.written.size(), 1u) << "only the start went out: the interface ended pacing itself";
    EXPECT_FALSE(st.temp_end_outstanding);
    if (c.error) {
      ASSERT_EQ(box.asked.size(), 1u);
      EXPECT_EQ(box.asked[0].text, "Temporary programming Error");
      ASSERT_FALSE(log.entries.empty());
      EXPECT_TRUE(log.entries.back().error);
    } else {
      EXPECT_TRUE(box.asked.empty());
      EXPECT_EQ(fx.billboard_text, "Temporary Programming End");
    }
    port.during_wait = nullptr;
  }
}

TEST_F(Temp, AStopWithReasonEndsWithoutEntryOrOffersRetry) {
  tp.load();
  port.answers[25] = {fake::wire(5, {25, 0, 36})};
  tp.on_start_temp_pacing_clicked();
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(fx.billboard_text, "Temporary Programming End");

  EXPECT_EQ(port.written.size(), 1u);  // the interface stopped itself: no end is sent
  EXPECT_FALSE(st.temp_end_outstanding);

  port.answers[25] = {fake::wire(5, {25, 0, 1}), kPacing};
  port.answers[26] = {fake::wire(4, {26})};
  box.answers = {1};
  tp.on_start_temp_pacing_clicked();
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Temporary programming Error");
  ASSERT_EQ(port.written.size(), 5u);  // the retry sends the request again, then the end
  EXPECT_EQ(port.written[2][0], 25);
  EXPECT_EQ(port.written[4][0], 26);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_EQ(log.entries[1].text, "Temporary Programming ON(150 BPM)");
  EXPECT_EQ(log.entries[2].text, "Temporary Programming End");
}

TEST_F(Temp, AnEndTheInterfaceRefusesIsRetriedThenToldPlainly) {
  st.model_code = 7;
  tp.load();
  port.answers[25] = {kPacing};
  port.answers[29] = {fake::wire(5, {29, 1}), Bytes{}, fake::wire(4, {29})};
  int batches = 0;
  port.during_wait = [&] {
    if (++batches < 3) port.arrive(kPacing);
    if (batches == 3 && tp.end_pacing_caption == "Cancel") tp.end_temp_prog();
  };
  box.answers = {1, 2};  // Retry after the refusal, Cancel after no answer
  tp.on_start_temp_pacing_clicked();
  EXPECT_EQ(box.asked.size(), 3u);
  EXPECT_EQ(box.asked[0].text, "Temporary programming Error");
  EXPECT_EQ(box.asked[1].text, "Temporary programming Error");
  EXPECT_EQ(QString::fromStdString(box.asked[2].text), temp_pacing_kept_text());
  EXPECT_TRUE(st.temp_end_outstanding);
  // The window offers the end again, also once opened anew.
  EXPECT_EQ(tp.end_pacing_caption, "Cancel");
  tp.load();
  EXPECT_EQ(tp.end_pacing_caption, "Cancel");
  tp.end_temp_prog();
  EXPECT_EQ(port.written.back(), fake::wire(29, {12, 0, 0}));
  EXPECT_FALSE(st.temp_end_outstanding);
  EXPECT_EQ(tp.end_pacing_caption, "Exit");
  EXPECT_EQ(box.asked.size(), 3u);
}

// The message after an end that did not get through tells the user to press Cancel: the window
// shows Cancel when the message is read, also when the port has gone.
TEST_F(Temp, TheMessageNamingCancelComesWithCancelShown) {
  for (const bool port_gone : {false, true}) {
    SCOPED_TRACE(port_gone ? "port gone" : "end refused");
    WatchingBox watching;
    View shown;
    ProgramState fresh = st;
    fake::Port p;
    fake::Effects e;
    fake::Log l;
    TempPacing t{fresh, p, e, l, shown};
    shown.model = &t;
    watching.view = &shown;
    set_message_box(&watching);
    t.load();
    p.answers[25] = {kPacing};
    p.answers[26] = {fake::wire(5, {26, 1})};
    p.during_wait = [&] {
      if (t.end_pacing_caption != "Cancel") return;
      if (port_gone) p.fail_writes = true;
      t.end_temp_prog();
    };
    watching.answers = {2};  // no Retry
    t.on_start_temp_pacing_clicked();
    ASSERT_FALSE(watching.asked.empty());
    // A refusal is told as one; an end whose port has gone, as one that got no answer.
    const QString told = temp_pacing_kept_text(!port_gone);
    const auto kept = std::find_if(watching.asked.begin(), watching.asked.end(), [&](const MessageRequest& r) {
      return QString::fromStdString(r.text) == told;
    });
    ASSERT_NE(kept, watching.asked.end());
    EXPECT_EQ(watching.shown_when_asked[std::size_t(kept - watching.asked.begin())], "Cancel");
    set_message_box(&box);
  }
}

TEST_F(Temp, ClosingWhileTheStartWaitsForItsReplyEndsPacing) {
  tp.load();
  port.answers[25] = {kPacing};
  port.answers[26] = {fake::wire(4, {26})};
  port.during_wait = [&] {
    if (tp.running() && port.written.size() == 1) tp.unload();  // the window closed at once
  };
  tp.on_start_temp_pacing_clicked();
  ASSERT_EQ(port.written.size(), 3u);
  EXPECT_EQ(port.written[2], fake::wire(26, {12, 0, 0}));
  EXPECT_FALSE(st.temp_end_outstanding);
  EXPECT_FALSE(tp.running());
  EXPECT_FALSE(tp.busy());
  EXPECT_FALSE(fx.toolbar_pressed(8));
}

TEST_F(Temp, ARefusedModeSendsNothing) {
  tp.load();
  fx.mode = "AAI";
  tp.on_start_temp_pacing_clicked();
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(box.asked.at(0).text, "Temporary programming is not allowed in current Mode");
}

TEST_F(Temp, CancelDuringPacingSendsTheEndAndStopsTheLoop) {
  st.model_code = 7;
  tp.load();
  port.answers[25] = {kPacing};
  port.answers[29] = {fake::wire(4, {29})};
  int batches = 0;
  port.during_wait = [&] {
    ++batches;
    if (batches < 3) port.arrive(kPacing);
    if (batches == 3 && tp.end_pacing_caption == "Cancel") tp.end_temp_prog();
  };
  tp.on_start_temp_pacing_clicked();
  ASSERT_EQ(port.written.size(), 3u);
  EXPECT_EQ(port.written[1], Bytes{255});
  EXPECT_EQ(port.written[2], fake::wire(29, {12, 0, 0}));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].text, "Temporary Programming End");
  EXPECT_EQ(tp.end_pacing_caption, "Exit");
  EXPECT_FALSE(tp.running());

  // Closing while it reads "Exit" sends nothing more.
  tp.unload();
  EXPECT_EQ(port.written.size(), 3u);
}

TEST_F(Temp, ARateOutsideTheListIsRefused) {
  tp.load();
  tp.choose_rate(45);  // 45 rates on this family
  tp.choose_rate(-1);
  EXPECT_EQ(st.temp_rate_idx, 14);
  EXPECT_EQ(st.temp_rate_code, 48);
  EXPECT_EQ(tp.temprt_caption, "150 BPM");
}

// The list offers 45 rates on every family: on the single-chamber rate-responsive families
// 32..120 bpm, the rows its window shows; their codes 45..98 (122..380 bpm) are not offered.
TEST_F(Temp, OnlyTheOfferedRatesAreTakenOnEveryGroup) {
  struct Case {
    int family;
    int last_bpm;   // entry 44
    int last_code;  // its code
  };
  for (const Case c : {Case{2, 300, 22}, {7, 300, 12}, {12, 300, 230}, {28, 300, 230}, {13, 120, 44},
                       {25, 120, 44}, {27, 120, 44}, {29, 120, 44}, {30, 120, 44}}) {
    st.model_code = c.family;
    tp.load();
    for (int k : {45, 80, 98, -1}) tp.choose_rate(k);
    EXPECT_EQ(st.temp_rate_idx, 14) << c.family;
    tp.choose_rate(44);
    EXPECT_EQ(tp.temprt_caption, QString::number(c.last_bpm) + " BPM") << c.family;
    EXPECT_EQ(st.temp_rate_code, c.last_code) << c.family;

    // The main window's list stored an index it does not offer: the rate before comes back.
    st.temp_rate_idx = 98;
    st.temp_rate_code = 98;
    tp.rate_picked();
    EXPECT_EQ(st.temp_rate_idx, 44) << c.family;
    EXPECT_EQ(st.temp_rate_code, c.last_code) << c.family;
    EXPECT_EQ(tp.temprt_caption, QString::number(c.last_bpm) + " BPM") << c.family;
    // An offered one: the family's own code for it, whatever the list stored.
    st.temp_rate_idx = 0;
    st.temp_rate_code = 7;
    tp.rate_picked();
    EXPECT_EQ(st.temp_rate_code, temp_rate_code_for(c.family, 0)) << c.family;
  }
}

// A rate that is not this implant's to send (stored past the list, or the code of another
// family) never goes out: nothing is written, the user is told, the rate shown is this family's.
TEST_F(Temp, ARateNotOfferedIsNeverSent) {
  struct Case {
    int family;
    int idx;
    int code;
    const char* shown_after;
  };
  for (const Case c : {Case{25, 98, 98, "60 BPM"}, {25, 14, 48, "60 BPM"}, {2, 14, 204, "150 BPM"},
                       {12, 60, 230, "150 BPM"}}) {
    port.written.clear();
    box.asked.clear();
    st.model_code = c.family;
    tp.load();
    st.temp_rate_idx = c.idx;
    st.temp_rate_code = c.code;
    tp.on_start_temp_pacing_clicked();
    EXPECT_TRUE(port.written.empty()) << c.family << " " << c.idx;
    ASSERT_EQ(box.asked.size(), 1u) << c.family << " " << c.idx;
    EXPECT_NE(box.asked[0].text.find("nothing was sent"), std::string::npos);
    EXPECT_EQ(tp.temprt_caption, c.shown_after) << c.family << " " << c.idx;
    EXPECT_FALSE(tp.running());
    EXPECT_FALSE(fx.toolbar_pressed(8));
  }
}

// The list opens 600 twips left of and below the click: the window's place and the click point
// are twips, the button's and the main panel's places and the toolbar height pixels.
TEST(TempRates, TheListOpensBesideTheClick) {
  struct Case {
    TempRateListPlace p;
    double left, top;
  };
  TempRateListPlace a;
  a.button_left_px = 10, a.button_top_px = 8;
  a.panel_left_px = 2, a.panel_top_px = 40;
  a.toolbar_height_px = 30;
  a.window_left_twips = 3000, a.window_top_twips = 1500;
  a.mouse_x = 450, a.mouse_y = 90;
  TempRateListPlace b = a;
  b.twips_px_x = 12;
  b.mouse_x = b.mouse_y = 0;
  for (const Case& c : {Case{a, (10 + 2) * 15 + 3000 + 450 - 600, 8 + 30 + 40 + 1500 + 90 + 600},
                        Case{b, (10 + 2) * 12 + 3000 - 600, 8 + 30 + 40 + 1500 + 600}}) {
    const ScreenTwips at = temp_rate_list_at(c.p);
    EXPECT_DOUBLE_EQ(at.left, c.left);
    EXPECT_DOUBLE_EQ(at.top, c.top);
  }
}

// An interface that answers before the program has taken its next step (a loaded machine holds
// the program up between the send and the wait): every answer counts as it does when it comes
// later, and no box says an exchange failed that did not.
TEST_F(Temp, AnswersThatCameAtOnceAreTaken) {
  struct Case {
    const char* name;
    Bytes start_answer;
    bool cancel;  // Cancel pressed while pacing runs
    Bytes end_answer;
    std::vector<std::string> boxes;  // a part of each box's text, in turn
    std::vector<std::uint8_t> codes_written;
    std::vector<std::string> entries;
    bool end_owed;
  };
  const std::string on = "Temporary Programming ON(150 BPM)", error = "Temporary programming Error";
  const std::vector<Case> cases = {
      {"the end accepted", kPacing, true, fake::wire(4, {29}), {}, {25, 255, 29},
       {on, "Temporary Programming End"}, false},
      {"the end refused", kPacing, true, fake::wire(5, {29, 1}),
       {"Temporary programming Error", "may still pace"}, {25, 255, 29}, {on, error}, true},
      {"the start stopped: not the implant shown", fake::wire(5, {25, 79}), false, {},
       {"Interrogate?"}, {25}, {}, false},
      {"the start stopped with an error", fake::wire(5, {25, 0, 1}), false, {},
       {"Temporary programming Error"}, {25}, {error}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox boxes;
    boxes.when_empty = 2;  // No, Cancel
    set_message_box(&boxes);
    ProgramState fresh = st;
    fresh.model_code = 7;
    fake::Port p;
    p.answers_at_once = true;
    fake::Effects e;
    fake::Log l;
    View v;
    TempPacing t{fresh, p, e, l, v};
    t.load();
    p.answers[25] = {c.start_answer};
    if (!c.end_answer.empty()) p.answers[29] = {c.end_answer};
    int batches = 0;
    p.during_wait = [&] {
      if (++batches < 3) p.arrive(kPacing);
      if (batches == 3 && c.cancel && t.end_pacing_caption == "Cancel") t.end_temp_prog();
    };
    t.on_start_temp_pacing_clicked();

    EXPECT_EQ(boxes.asked.size(), c.boxes.size());
    for (std::size_t i = 0; i < std::min(c.boxes.size(), boxes.asked.size()); ++i)
      EXPECT_NE(boxes.asked[i].text.find(c.boxes[i]), std::string::npos) << boxes.asked[i].text;
    std::vector<std::uint8_t> codes;
    for (const Bytes& w : p.written) codes.push_back(w.at(0));
    EXPECT_EQ(codes, c.codes_written);
    std::vector<std::string> texts;
    for (const fake::Entry& en : l.entries) texts.push_back(en.text.toStdString());
    EXPECT_EQ(texts, c.entries);
    EXPECT_EQ(fresh.temp_end_outstanding, c.end_owed);
    EXPECT_FALSE(t.running());
  }
  set_message_box(&box);
}
