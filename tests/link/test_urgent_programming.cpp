#include "command_fixture.h"
#include "common/families.h"
#include "common/owed_threshold_end.h"
#include "link/frames.h"
#include "link/implant_requests.h"
#include "link/owed_urgent_entries.h"
#include "link/urgent_programming.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

namespace {

Bytes accepted() { return reply(kStatusAccepted, {kReqUrgent}); }
Bytes refused(std::uint8_t reason) { return reply(kStatusRefused, {kReqUrgent, reason}); }
// The interrogation that follows an acceptance, answered with the implant's image.
Bytes interrogated(int id, const Bytes& image) {
  Bytes data = {kReqInterrogate, std::uint8_t(id), 0x12, 0x34};
  data.insert(data.end(), image.begin(), image.end());
  return reply(kStatusAccepted, data);
}

// The identification urgent programming asks first is answered by the implant under the wand
// (`under_wand`), or by nothing (`under_wand` none): the tests that script no identification
// describe the set that goes out when nothing answers it, as before the question was asked. The
// identification is not counted in port.writes.
class Urgent : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    answer_identification();
  }
  void reset_port() {
    identifications = 0;
    port = FakePort();
    port.gate = &st;
    answer_identification();
  }
  void answer_identification() {
    port.answer_unscripted = [this](const Bytes& w, const Bytes*) -> std::optional<Bytes> {
      if (w != Bytes(kIdentifyFrame.begin(), kIdentifyFrame.end())) return std::nullopt;
      ++identifications;
      if (!under_wand) return Bytes{};
      const NamedImplant& who = *under_wand;
      return reply(kStatusAccepted, {kReqIdentify, std::uint8_t(who.model_id), std::uint8_t(who.sn_hi),
                                     std::uint8_t(who.sn_lo)});
    };
  }
  std::optional<NamedImplant> under_wand;
  int identifications = 0;
};

// The family's nominal set applied over the state before the command.
ProgramState before_nominal(const ModelState& before) {
  ProgramState n;
  static_cast<ModelState&>(n) = before;
  apply_nominal_no_presets(n, n.model_code);
  return n;
}

}  // namespace

TEST_F(Urgent, Family24SendsItsNominalSetAndInterrogates) {
  implant(20);  // family 24
  ASSERT_EQ(st.model_code, 24);
  st.par.rate_idx = st.par.rate_idx + 1;  // an edit the nominal set replaces
  const auto img = nominal_image(24);
  Bytes image(img.begin(), img.end());
  image.resize(16, 0x80);
  port.replies = {accepted(), interrogated(24, image)};
  box.answers = {2};

  EXPECT_EQ(on_urgent_program_clicked(ctx), CommandEnd::Done);
  ASSERT_EQ(port.writes.size(), 2u);
  const Bytes& w = port.writes[0];
  EXPECT_EQ(w[0], 11);
  EXPECT_EQ(w[1], 45);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(w[17 + k], img[k]) << k;
  EXPECT_EQ(port.writes[1][0], kReqInterrogate);
  // Nothing answered the identification: nothing named the implant right before the set, so the
  // read after it says only who is under the wand now (the wand may have moved right after the
  // set). The set stays owed as not confirmed, in no log; the read's box asks (No, the default).
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Interrogation OK");
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  EXPECT_TRUE(st.owed_urgent_entries[0].unconfirmed_set);
  EXPECT_EQ(st.owed_urgent_entries[0].text, "Urgent Programming OK");
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_NE(box.asked[0].text.find("Did this pacemaker (serial number 4660) take it?"), std::string::npos);
  EXPECT_EQ(st.answered_implant, (ImplantIdentity{24, 24, 0x1234}));
  EXPECT_TRUE(fx.called("billboard Urgent Programming"));
}

TEST_F(Urgent, Family28SendsTheFixedRequestAndKeepsTheWorkingSet) {
  implant(14);  // family 28
  ASSERT_EQ(st.model_code, 28);
  st.par.rate_idx = st.par.rate_idx + 1;
  const ParamSet before = st.par;
  const auto img = nominal_image(28);
  Bytes image(img.begin(), img.end());
  image.resize(25, 0);
  port.replies = {accepted(), interrogated(28, image)};
  // Nothing named the implant before the set: only the clinician's Yes to the read's question
  // files it under the implant read.
  box.answers = {1};
  on_urgent_program_clicked(ctx);
  ASSERT_GE(port.writes.size(), 1u);
  EXPECT_EQ(port.writes[0], hex("0B 1E 10 4B 01 01 01 F4 4C 01 01 01 F4 36 03 01 25 43 16 05 01 06 06 "
                                "1B 1E 01 05 01 06 13 00 00 28 8A FF"));
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[1].text, "Taker confirmed by the clinician");
  EXPECT_EQ(log.entries[2].text, "Urgent Programming OK");
  EXPECT_EQ(log.entries[2].kind, 3);
  EXPECT_TRUE(log.entries[2].plus);
  EXPECT_EQ(st.model_code, 28);
  // the urgent request itself changed nothing; the read after it shows the implant.s own values
  EXPECT_EQ(st.par.mode_idx, before.mode_idx);
}

// Taken, and the read after it names no implant (no answer): nothing confirms who took the set,
// so the entry blames none, whatever the window shows: it stays owed as a set no read confirmed
// the taker of, and the failed read's box says so.
TEST_F(Urgent, AnAcceptanceNoReadConfirmsIsFiledUnderNone) {
  implant(14);
  st.answered_implant = ImplantIdentity{28, st.model_id, 0x1234};  // read before, not confirmed now
  port.replies = {accepted()};
  box.answers = {2};
  const QDateTime sent = QDateTime::currentDateTime();
  on_urgent_program_clicked(ctx);
  EXPECT_EQ(port.writes.size(), 2u);
  for (const RecordedEntry& e : log.entries) EXPECT_NE(e.text, "Urgent Programming OK");
  // It waits for a later read, with the moment the implant took the set; the failed read's box
  // says so.
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  EXPECT_EQ(st.owed_urgent_entries[0].text, QStringLiteral("Urgent Programming OK"));
  EXPECT_TRUE(st.owed_urgent_entries[0].unconfirmed_set);
  EXPECT_FALSE(st.owed_urgent_entries[0].next_read_files);
  EXPECT_LE(sent, st.owed_urgent_entries[0].at);
  EXPECT_EQ(box.texts(), (std::vector<std::string>{
                             "Telemetry Error\nNo read has confirmed which pacemaker took the set "
                             "sent under the wand: it is kept as not confirmed, and stored once a read "
                             "of the pacemaker that took it is confirmed."}));
  // Nothing from before the set is shown as the implant's values.
  EXPECT_TRUE(st.implant_unconfirmed);
}

TEST_F(Urgent, MarkerStreamStaysOff) {
  implant(14);
  fx.marker_on = true;
  port.replies = {refused(3)};
  box.answers = {2, 2};  // Cancel, and Cancel to the read after it
  on_urgent_program_clicked(ctx);
  EXPECT_FALSE(fx.marker_on);
  EXPECT_EQ(fx.marker_toggles, 1);
}

// A refusal leaves the implant unchanged: the set it held comes back on screen. Any other
// ending after the request went out may have left the urgent set in the implant: that set stays
// in force, marked as not confirmed, and only Interrogate and Urgent are offered. The addressed
// set's address is only the family byte: the entry of a refusal or an unknown outcome waits for
// the read after the box to say which implant it was (here that read gets no answer, and the
// entry waits on, said in its box).
TEST_F(Urgent, RefusalPutsThePreviousSetBackAnUnknownOutcomeKeepsTheUrgentSet) {
  const std::string unknown_box =
      "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
      "programming values.\nInterrogate to read what it holds.";
  const std::string read_failed =
      "Telemetry Error\nThe urgent programming entry is written once a read identifies the "
      "pacemaker.";
  // A set the implant may hold (its answer damaged): kept as not confirmed.
  const std::string read_failed_set =
      "Telemetry Error\nNo read has confirmed which pacemaker took the set sent under the wand: it "
      "is kept as not confirmed, and stored once a read of the pacemaker that took it is confirmed.";
  struct Case {
    const char* name;
    Bytes answer;
    std::vector<std::string> boxes;
    std::vector<std::string> owed;
    CommandEnd end;
    bool unknown;
  };
  const Case cases[] = {
      {"refused", refused(3), {"Urgent Programming Error", read_failed},
       {"Urgent Programming Error"}, CommandEnd::Failed, false},
      {"not identified", refused('O'),
       {"The pacemaker under the wand did not take the request for the one shown (serial number "
        "4660): it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?"},
       {},
       CommandEnd::Failed, false},
      {"bad crc", damaged(accepted()), {unknown_box, read_failed_set},
       {"Urgent Programming outcome unknown"}, CommandEnd::Failed, true},
      // A port that stays silent is a lost link, after the request went out; no search finds
      // the interface again, and the user is told.
      {"no reply", Bytes{},
       {"Urgent Programming was sent, but the connection to the interface was lost before its "
        "answer: the pacemaker may not hold the urgent programming values. Connect the interface "
        "and press Urgent again."},
       {"Urgent Programming outcome unknown"}, CommandEnd::LinkLost, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    implant(20);
    st.par.rate_idx = st.par.rate_idx + 2;
    save_para(st);  // the implant's own values differ from the nominal set
    st.par.pw_v_idx = st.par.pw_v_idx + 1;  // and an edit is pending
    st.param_buf[21] = 0x5A;
    const ModelState before = st;
    reset_port();
    port.replies = {c.answer};
    box.asked.clear();
    box.answers = {2, 2};
    log.entries.clear();
    fx = RecordingEffects();

    EXPECT_EQ(on_urgent_program_clicked(ctx), c.end);
    EXPECT_EQ(box.texts(), c.boxes);
    EXPECT_TRUE(log.entries.empty());
    std::vector<std::string> owed;
    for (const OwedUrgentEntry& e : st.owed_urgent_entries) {
      owed.push_back(e.text.toStdString());
      EXPECT_TRUE(e.is_err);
    }
    EXPECT_EQ(owed, c.owed);
    EXPECT_EQ(st.model_code, 24);
    EXPECT_EQ(st.implant_unconfirmed, c.unknown);
    if (c.unknown) {
      // The nominal set the implant may hold is what the window shows.
      ProgramState nominal = before_nominal(before);
      EXPECT_EQ(st.par, nominal.par);
      EXPECT_EQ(st.pm, nominal.pm);
      if (c.end != CommandEnd::LinkLost) {
        EXPECT_EQ(fx.but_stats().back(), "but_stat 01");
      }
    } else if (c.owed.empty()) {
      EXPECT_EQ(st.par, before.par);
      EXPECT_EQ(st.pm, before.pm);
      EXPECT_EQ(st.param_buf, before.param_buf);
      EXPECT_EQ(fx.calls.back(), "watchdog 10000");
      EXPECT_EQ(fx.but_stats().back(), "but_stat 11");
    } else {
      // The implant's own values, not the nominal set, are the implant's on screen while the
      // read after the refusal is tried (the edit pending before goes with that read).
      EXPECT_EQ(st.pm, before.pm);
      EXPECT_EQ(port.writes.size(), 2u);
      EXPECT_EQ(fx.calls.back(), "watchdog 10000");
    }
  }
}

// The set's answer lost with the link, and the link-lost exit's Retry found the interface again:
// the press goes out again, the implant under the wand asked for afresh; without a search that
// found it the user is told (the "no reply" case above). Nothing could ask who took the first set
// after it: it stays owed as not confirmed, and the read after the second asks about it (No).
TEST_F(Urgent, APressWhoseLinkIsFoundAgainGoesOutAgain) {
  implant(20);  // family 24
  under_wand = NamedImplant{st.model_id, st.sn_hi, st.sn_lo};
  const auto img = nominal_image(24);
  Bytes image(img.begin(), img.end());
  image.resize(16, 0x80);
  port.replies = {Bytes{}, accepted(), interrogated(24, image)};
  fx.on_link_lost = [this] { ++st.interface_found; };
  box.answers = {2};

  EXPECT_EQ(on_urgent_program_clicked(ctx), CommandEnd::Done);
  EXPECT_EQ(fx.link_lost_count, 1);
  // Before each press, and once after the set was taken.
  EXPECT_EQ(identifications, 3);
  std::vector<int> codes;
  for (const Bytes& w : port.writes) codes.push_back(w[0]);
  EXPECT_EQ(codes, (std::vector<int>{kReqUrgent, kReqUrgent, kReqInterrogate}));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_NE(box.asked[0].text.find("- Urgent Programming outcome unknown, "), std::string::npos);
  EXPECT_NE(box.asked[0].text.find("Did this pacemaker (serial number 4660) take it?"), std::string::npos);
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  EXPECT_TRUE(st.owed_urgent_entries[0].unconfirmed_set);
  EXPECT_EQ(st.owed_urgent_entries[0].text, "Urgent Programming outcome unknown");
  for (const auto& e : log.entries) EXPECT_NE(e.text, "Urgent Programming outcome unknown");
}

// The addressed set (family 12) refused, or its answer lost: the read after the box names the
// implant under the wand, another one of the family (serial 0x4321) or the one in hand. A refusal
// goes under it, after its read, with the moment of the refusal. A set it may hold (the answer
// lost) goes under it only when the clinician says Yes to the question that names it (the wand may
// have moved while the box stood); No keeps it owed.
TEST_F(Urgent, AnAddressedSetNotTakenIsFiledUnderTheImplantTheReadAfterIdentifies) {
  struct Case {
    const char* name;
    Bytes answer;
    int serial_read;
    std::string entry;
    int answer_to_question;  // 0: no question
  };
  const Case cases[] = {
      {"refused, another implant", refused(3), 0x4321, "Urgent Programming Error", 0},
      {"refused, the implant in hand", refused(3), 0x1234, "Urgent Programming Error", 0},
      {"answer damaged, another implant, Yes", damaged(accepted()), 0x4321,
       "Urgent Programming outcome unknown", 1},
      {"answer damaged, the implant in hand, Yes", damaged(accepted()), 0x1234,
       "Urgent Programming outcome unknown", 1},
      {"answer damaged, another implant, No", damaged(accepted()), 0x4321, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    implant(10);  // family 12
    ASSERT_EQ(st.model_code, 12);
    st.answered_implant = ImplantIdentity{12, st.model_id, 0x1234};
    const auto img = nominal_image(12);
    Bytes image(img.begin(), img.end());
    image.resize(16, 0x80);
    Bytes read = {kReqInterrogate, std::uint8_t(st.model_id), std::uint8_t(c.serial_read >> 8),
                  std::uint8_t(c.serial_read & 0xFF)};
    read.insert(read.end(), image.begin(), image.end());
    reset_port();
    port.replies = {c.answer, reply(kStatusAccepted, read)};
    box.asked.clear();
    box.answers = {2};
    if (c.answer_to_question) box.answers.push_back(c.answer_to_question);
    log.entries.clear();
    fx = RecordingEffects();

    const QDateTime sent = QDateTime::currentDateTime();
    on_urgent_program_clicked(ctx);
    if (c.answer_to_question) {
      ASSERT_EQ(box.texts().size(), 2u);
      const std::string question = box.texts()[1];
      EXPECT_EQ(question.rfind("No read has confirmed which pacemaker took what was sent here:\n- "
                               "Urgent Programming outcome unknown, ", 0), 0u) << question;
      EXPECT_NE(question.find(", sent with no pacemaker named under the wand\nDid this pacemaker (serial "
                              "number " + std::to_string(c.serial_read) + ") take it? Yes stores it in "
                              "this pacemaker's log; No keeps it owed until the pacemaker that took it "
                              "is read."), std::string::npos) << question;
    }
    if (c.answer_to_question == 2) {
      ASSERT_EQ(log.entries.size(), 1u);
      EXPECT_EQ(log.entries[0].text, "Interrogation OK");
      ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
      EXPECT_TRUE(st.owed_urgent_entries[0].unconfirmed_set);
      continue;
    }
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].text, "Interrogation OK");
    EXPECT_EQ(log.entries[1].text, c.answer_to_question ? "Taker confirmed by the clinician"
                                                        : "Urgent set not identified when sent");
    EXPECT_EQ(log.entries[2].text, c.entry);
    EXPECT_TRUE(log.entries[2].error);
    const ImplantIdentity who{12, st.model_id, c.serial_read};
    EXPECT_EQ(log.entries[2].answered, who);
    EXPECT_EQ(st.answered_implant, who);
    // Stamped with the moment the box came, not when it was answered.
    EXPECT_TRUE(log.entries[2].at.isValid());
    EXPECT_LE(sent, log.entries[2].at);
    EXPECT_TRUE(st.owed_urgent_entries.empty());
    EXPECT_FALSE(st.implant_unconfirmed);
  }
}

TEST_F(Urgent, RetryAppliesTheNominalSetAgain) {
  implant(20);
  port.replies = {refused(3), accepted()};
  box.answers = {1, 2};
  on_urgent_program_clicked(ctx);
  ASSERT_GE(port.writes.size(), 2u);
  EXPECT_EQ(port.writes[0], port.writes[1]);
}

// An unaddressed set refused or left unanswered: nothing in the exchange says which implant was
// under the wand, so after the box its entry waits for a read. A refusal goes under the implant
// that read's own reply identifies; a set the implant may hold, only on the clinician's Yes to
// the question that names it (here No: it stays owed); when the read fails, under none, not even
// the implant read before: it waits for a later read.
TEST_F(Urgent, AnUnaddressedSetNotTakenIsFiledUnderTheImplantTheReadAfterIdentifies) {
  const auto img = nominal_image(28);
  Bytes image(img.begin(), img.end());
  image.resize(25, 0);
  struct Case {
    const char* name;
    Bytes answer;
    bool read;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"refused, read", refused(1), true,
       {"Interrogation OK", "Urgent set not identified when sent", "Urgent Programming Error"}},
      {"damaged, read", damaged(accepted()), true, {"Interrogation OK"}},
      {"refused, read fails", refused(1), false, {}},
      {"damaged, read fails", damaged(accepted()), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    implant(14);  // family 28: its set is unaddressed
    st.answered_implant = ImplantIdentity{28, st.model_id, 0x1234};  // read before
    reset_port();
    port.replies = {c.answer};
    if (c.read) port.replies.push_back(interrogated(st.model_id, image));
    box.asked.clear();
    box.answers = {2, 2};  // Cancel
    log.entries.clear();
    fx = RecordingEffects();

    on_urgent_program_clicked(ctx);
    EXPECT_EQ(port.writes.size(), 2u);  // the set, then the read
    std::vector<std::string> entries;
    for (const RecordedEntry& e : log.entries) entries.push_back(e.text);
    EXPECT_EQ(entries, c.entries);
    if (c.read) {
      EXPECT_FALSE(st.implant_unconfirmed);
    }
    const bool a_refusal = c.answer == refused(1);
    EXPECT_EQ(st.owed_urgent_entries.size(), c.read && a_refusal ? 0u : 1u);
  }
}

namespace {

// The addressed urgent request's data as the request layout gives it, for `id` and `params`.
Bytes addressed_set(int id, std::span<const int> params) {
  const auto n = std::uint8_t(params.size());
  Bytes d = {39, 3, 3, 5, 1, std::uint8_t(id), 1, 1, 1, 244, 99, 1, n, 1, 244};
  for (int v : params) d.push_back(std::uint8_t(v));
  for (int v : {3, int(n), 4, 15, int(n), 1, 1, 1, 244, 54, 3, 1, 5, 1, 6}) d.push_back(std::uint8_t(v));
  return d;
}

const Bytes kUnaddressedSet = hex(
    "10 4B 01 01 01 F4 4C 01 01 01 F4 36 03 01 25 43 16 05 01 06 06 1B 1E 01 05 01 06 13 00 00");

// The request code and data of a written frame.
std::pair<int, Bytes> request_of(const Bytes& wire) {
  const FrameSplit split = parse_frames(wire);
  if (split.frames.empty()) return {-1, {}};
  return {split.frames[0].code, split.frames[0].data};
}

}  // namespace

// Urgent asks which implant is under the wand and sends that implant's own safe set, whatever
// implant the program last read: its family's stored nominal bytes addressed to it when its family
// takes an addressed set (5 and 10 share their identification byte, so the serial number decides),
// the unaddressed set otherwise. Its entry goes under the implant named, at once, whatever the
// read after it does (here it gets no answer).
TEST_F(Urgent, TheImplantUnderTheWandGetsItsOwnSet) {
  struct Case {
    const char* name;
    int in_hand_menu;  // -1: no implant in hand
    int in_hand_serial;
    NamedImplant wand;
    int wand_family;
    bool in_hand;  // the wand names the implant in hand
  };
  const Case cases[] = {
      {"5 in hand, a 10 under the wand", 4, 0x1234, {6, 0xA2, 0x1C}, 10, false},
      {"10 in hand, a 5 under the wand", 6, 41500, {6, 0x12, 0x34}, 5, false},
      {"12 in hand, a 28 under the wand", 10, 0x1234, {28, 0x12, 0x34}, 28, false},
      {"28 in hand, a 12 under the wand", 14, 0x1234, {12, 0x43, 0x21}, 12, false},
      {"24 in hand, another 24 under the wand", 20, 0x1234, {24, 0x12, 0x35}, 24, false},
      {"nothing read yet, a 24 under the wand", -1, 0, {24, 0x01, 0x02}, 24, false},
      {"12 in hand and under the wand", 10, 0x1234, {12, 0x12, 0x34}, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    if (c.in_hand_menu >= 0) {
      implant(c.in_hand_menu, c.in_hand_serial);
      st.answered_implant = ImplantIdentity{st.model_code, st.model_id, st.serial_no};
    }
    const ModelState before = st;
    under_wand = c.wand;
    reset_port();
    port.replies = {accepted()};  // the read after it gets no answer
    box.asked.clear();
    box.answers = {2};
    log.entries.clear();
    fx = RecordingEffects();

    on_urgent_program_clicked(ctx);
    EXPECT_EQ(box.texts(), std::vector<std::string>{"Telemetry Error"});
    // Before the set, and after it: named again, the implant took it.
    EXPECT_EQ(identifications, 2);
    ASSERT_GE(port.writes.size(), 1u);
    const auto [code, data] = request_of(port.writes[0]);
    EXPECT_EQ(code, kReqUrgent);
    Bytes expected;
    if (c.in_hand) {
      ProgramState nominal = before_nominal(before);
      expected = addressed_set(c.wand.model_id, std::span<const int>(nominal.param_buf).subspan(19, 15));
    } else if (const int n = urgent_byte_count(c.wand_family); n > 0) {
      // The family's stored nominal bytes; a byte its stored image leaves out (element 29 of
      // family 10) is 0.
      std::vector<int> bytes(nominal_image(c.wand_family).begin(), nominal_image(c.wand_family).end());
      bytes.resize(std::size_t(n), 0);
      expected = addressed_set(c.wand.model_id, std::span<const int>(bytes).first(std::size_t(n)));
    } else {
      expected = kUnaddressedSet;
    }
    EXPECT_EQ(data, expected);
    // Exactly one urgent entry, under the implant named, stamped when it took the set.
    std::vector<std::string> urgent;
    for (const RecordedEntry& e : log.entries)
      if (e.text.rfind("Urgent", 0) == 0) {
        urgent.push_back(e.text);
        ASSERT_TRUE(e.filed_for.has_value());
        EXPECT_EQ(*e.filed_for, (ImplantIdentity{c.wand_family, c.wand.model_id, c.wand.serial_no()}));
      }
    EXPECT_EQ(urgent, std::vector<std::string>{"Urgent Programming OK"});
    EXPECT_TRUE(st.owed_urgent_entries.empty());
    // The box of the failed read says nothing of an entry that waits.
    EXPECT_EQ(box.texts(), std::vector<std::string>{"Telemetry Error"});
  }
}

// The implant named refuses the set, or its answer is lost: the entry goes under it at once (no
// read is needed to say whose it is), and the box of another implant than the one in hand says
// where it went.
TEST_F(Urgent, WhatTheNamedImplantDidIsFiledUnderItAtOnce) {
  const std::string unknown_box =
      "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
      "programming values.\nInterrogate to read what it holds.";
  const std::string elsewhere = "\nThe entry was stored for the pacemaker with serial number 17185.";
  struct Case {
    const char* name;
    Bytes answer;
    bool other;
    std::string entry;
    std::string box;
  };
  const Case cases[] = {
      {"refused, the implant in hand", refused(3), false, "Urgent Programming Error", "Urgent Programming Error"},
      {"refused, another implant", refused(3), true, "Urgent Programming Error",
       "Urgent Programming Error" + elsewhere},
      {"damaged, the implant in hand", damaged(accepted()), false, "Urgent Programming outcome unknown", unknown_box},
      {"damaged, another implant", damaged(accepted()), true, "Urgent Programming outcome unknown",
       unknown_box + elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    implant(10);  // family 12
    st.answered_implant = ImplantIdentity{12, st.model_id, 0x1234};
    under_wand = c.other ? NamedImplant{12, 0x43, 0x21} : NamedImplant{12, 0x12, 0x34};
    reset_port();
    port.replies = {c.answer};
    box.asked.clear();
    box.answers = {2};
    log.entries.clear();
    fx = RecordingEffects();
    on_urgent_program_clicked(ctx);
    EXPECT_EQ(port.writes.size(), 1u);  // the set only: no read follows
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, c.entry);
    EXPECT_TRUE(log.entries[0].error);
    ASSERT_TRUE(log.entries[0].filed_for.has_value());
    EXPECT_EQ(log.entries[0].filed_for->serial_no, c.other ? 0x4321 : 0x1234);
    EXPECT_EQ(box.texts(), std::vector<std::string>{c.box});
    EXPECT_TRUE(st.owed_urgent_entries.empty());
  }
}

// An End a threshold test owes is settled only by what its own implant is known to have taken: on
// 5..8 and 10 an urgent set the identification named it for and it accepted (the End would give
// back the values before the test over it); on the families whose test the interface runs, the
// interface's end, which goes out before the set while any implant owes such an End (the
// interface runs its test whoever is under the wand or in hand), and settles only the End of an
// implant named under the wand. A set refused, of unknown outcome, sent to another implant or to
// nobody named settles nothing, and the box says that the implant in hand's test was not ended.
TEST_F(Urgent, OnlyWhatItsImplantTookSettlesAnEnd) {
  // Elsewhere: an implant neither in hand nor under the wand (read before a restart, say).
  enum class Owes { InHand, UnderWandOnly, Elsewhere };
  struct Case {
    const char* name;
    int menu;    // the implant in hand
    Owes owes;   // which implant owes the End
    bool other_under_wand;  // another implant of the family is under the wand
    bool named;  // the identification is answered
    Bytes answer;
    bool interface_end;  // the interface's end precedes the set
    bool settled;
  };
  const Case cases[] = {
      {"5, taken", 4, Owes::InHand, false, true, accepted(), false, true},
      {"5, answer lost", 4, Owes::InHand, false, true, damaged(accepted()), false, false},
      {"5, refused", 4, Owes::InHand, false, true, refused(3), false, false},
      {"5, taken, nobody named", 4, Owes::InHand, false, false, accepted(), false, false},
      {"5, another 5 under the wand took it", 4, Owes::InHand, true, true, accepted(), false, false},
      {"12, taken", 10, Owes::InHand, false, true, accepted(), true, true},
      {"28, refused", 14, Owes::InHand, false, true, refused(3), true, true},
      // The interface's test the implant in hand owes an End of ends before the set whoever is
      // under the wand; its End stays owed.
      {"28, nobody named", 14, Owes::InHand, false, false, accepted(), true, false},
      {"28, another 28 under the wand", 14, Owes::InHand, true, true, accepted(), true, false},
      {"28 in hand, another 28 under the wand owes it", 14, Owes::UnderWandOnly, true, true, accepted(), true, true},
      {"28 in hand, another 28 under the wand, a third owes it", 14, Owes::Elsewhere, true, true, accepted(), true, false},
      {"28 in hand, nobody named, another 28 owes it", 14, Owes::Elsewhere, false, false, accepted(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    st = fresh;
    implant(c.menu);
    st.answered_implant = ImplantIdentity{st.model_code, st.model_id, st.serial_no};
    const int in_hand_serial = st.serial_no;
    const NamedImplant wand{st.model_id, c.other_under_wand ? 0x55 : 0x12, c.other_under_wand ? 0x55 : 0x34};
    const int owner = c.owes == Owes::InHand          ? in_hand_serial
                      : c.owes == Owes::UnderWandOnly ? wand.serial_no()
                                                      : 0x7777;
    {
      st.serial_no = owner;
      owe_threshold_end(st, ParamSet{});
      st.serial_no = in_hand_serial;
      take_up_owed_threshold_end(st);
    }
    under_wand = c.named ? std::optional<NamedImplant>(wand) : std::nullopt;
    reset_port();
    port.replies.clear();
    if (c.interface_end) port.replies.push_back(reply(kStatusAccepted, {kReqInterfaceControl}));
    port.replies.push_back(c.answer);
    box.answers = {2, 2, 2};
    box.asked.clear();
    log.entries.clear();
    fx = RecordingEffects();
    on_urgent_program_clicked(ctx);
    ASSERT_GE(port.writes.size(), c.interface_end ? 2u : 1u);
    if (c.interface_end) {
      EXPECT_EQ(port.writes[0], Bytes(kInterfaceTestEndFrame.begin(), kInterfaceTestEndFrame.end()));
      EXPECT_EQ(request_of(port.writes[1]).first, kReqUrgent);
    } else {
      EXPECT_EQ(request_of(port.writes[0]).first, kReqUrgent);
    }
    EXPECT_EQ(owes_threshold_end(st, wand.model_id, owner), !c.settled);
    // The implant in hand's End not settled: the last box says so, with its serial number.
    const bool told = c.owes == Owes::InHand && !c.settled;
    const std::vector<std::string> texts = box.texts();
    EXPECT_EQ(!texts.empty() && QString::fromStdString(texts.back()) ==
                                    urgent_left_test_text(in_hand_serial, is_dual_family(st.model_code)),
              told);
    // The entry that the urgent set replaced the test, only where it did on 5..8 and 10; that the
    // interface's test was ended before it, where its end was taken.
    int replaced = 0, ended = 0;
    for (const RecordedEntry& e : log.entries) {
      replaced += e.text == "Threshold Test replaced by Urgent";
      ended += e.text == "Threshold Test ended for Urgent";
    }
    EXPECT_EQ(replaced, c.settled && !c.interface_end ? 1 : 0);
    EXPECT_EQ(ended, c.settled && c.interface_end ? 1 : 0);
  }
}
