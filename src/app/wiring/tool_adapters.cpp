#include "app/wiring/tool_adapters.h"

#include <QFile>

#include "logs/log_paths.h"

void WindowToolEffects::set_toolbar_pressed(int button, bool pressed) {
  w_.view().cmds[CommandStates::toolbar(button)].pressed = pressed;
  w_.refresh();
}

bool WindowToolEffects::toolbar_pressed(int button) const {
  return w_.view().cmds[CommandStates::toolbar(button)].pressed;
}

void WindowToolEffects::interrogate() {
  if (w_.handlers().interrogate) w_.handlers().interrogate();
  w_.refresh();
}

LongevityHost::LifeTexts WindowLongevityHost::life_texts() const {
  LifeTexts t;
  t.rate = screens_.longevity_text(LifeText::rate);
  t.pw = screens_.longevity_text(LifeText::pw);
  t.amp = screens_.longevity_text(LifeText::amp);
  t.vpw = screens_.longevity_text(LifeText::vpw);
  t.vamp = screens_.longevity_text(LifeText::vamp);
  t.lvpw = screens_.longevity_text(LifeText::lvpw);
  t.lvamp = screens_.longevity_text(LifeText::lvamp);
  return t;
}

void WindowLongevityHost::open_picker(Param p) {
  switch (p) {
    case Param::Rate: click_(Ctl::lrbpm); break;
    case Param::Pw: click_(Ctl::lp); break;
    case Param::Amp: click_(Ctl::lam); break;
    case Param::VPw: click_(Ctl::lvp); break;
    case Param::VAmp: click_(Ctl::lvm); break;
    case Param::LvPw: click_(Ctl::lv2pw); break;
    case Param::LvAmp: click_(Ctl::Lv2a); break;
  }
}

void WindowStatsHost::release_stat_button() {
  w_.view().cmds[CommandStates::toolbar(6)].pressed = false;
  w_.refresh();
}

std::optional<QByteArray> WindowStatsHost::read_command_log(int record_length, QString& error) {
  ProgramState& st = w_.state();
  if (!file_.OPEN_log_file(st, kCommandLogExt, record_length, st.is_log_chosen)) {
    error = file_.error();
    return std::nullopt;
  }
  const QString path = file_.path();
  file_.close();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    error = f.errorString();
    return std::nullopt;
  }
  return f.readAll();
}
