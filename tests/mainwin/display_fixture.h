/*
 * Lets tests run the screen update and first activation on plain data and read back which services
 * were asked for, in order. Construction loads the state and view; update() and activate() then
 * work on the same two objects the services refer to. Requests add their name to one list, except
 * the visibility query, which leaves no trace.
 */
#pragma once
// A main window without widgets: program state, view, recording display services and a
// scripted message box, loaded for a 1024 x 768 screen.

#include <QDate>
#include <string>
#include <vector>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "mainwin/core/display_update.h"
#include "mainwin/core/main_lifecycle.h"

class RecordingServices : public DisplayServices {
 public:
  RecordingServices(const ProgramState& st, MainView& view) : st_(st), view_(view) {}
  void run_family_screen(std::string_view screen) override {
    calls.push_back(std::string(screen));
    // An empty std::function throws when called, so the hook is optional.
    if (on_screen) on_screen();
  }
  void check_rules() override {
    calls.push_back("check_rules");
    // Copied before the rule check gets the view, so the copy holds the caption as it stood on
    // entry.
    captions_at_chkpara = view_.caption;
    states_without_broken_rules(st_, view_, false);
  }
  std::optional<QString> patient_name() override {
    calls.push_back("read_patient_name");
    return name;
  }
  bool main_visible() const override { return visible; }
  void show_main() override {
    calls.push_back("show_main");
    visible = true;
  }

  std::vector<std::string> calls;
  std::optional<QString> name;
  bool visible = true;
  QString captions_at_chkpara;
  std::function<void()> on_screen;

 private:
  const ProgramState& st_;
  MainView& view_;
};

struct MainFixture {
  MainFixture() {
    set_message_box(&box);
    view.screen = {1024, 768, 15, 15};
    WindowMetrics win;
    win.client_width = 1024;
    win.client_height = 700;
    win.toolbar_height = 28;
    win.statusbar_top = 680;
    main_load(st, view, active, win, QDate(2026, 12, 12));
  }
  // The box dies with the fixture, so its registered pointer must be cleared; two fixtures alive
  // at once would share that one registration.
  ~MainFixture() { set_message_box(nullptr); }

  // The lookup captures this, so it must not outlive the fixture.
  TextLookup text() {
    return [this](int n) { return load_lang_string(st, n); };
  }
  void update() { update_screen(st, view, svc, text()); }
  void activate() { first_activation(st, view, active, svc, fx, text()); }

  ProgramState st;
  MainView view;
  ActiveState active;
  ScriptedMessageBox box;
  // Holds references to st and view, so it stays declared after them.
  RecordingServices svc{st, view};
  StartupEffects fx;
};
