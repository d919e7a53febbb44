#include "window_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/wiring/programmer_app.h"
#include "common/ui/blocking_windows.h"
#include "link/ui/message_box_window.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/options_window.h"
#include "pickers/ui/picker_window.h"
#include "threshold/ui/threshold_window.h"
#include "window_order.h"

namespace explorer {

namespace {

int g_next_number = 1;

QString colour_name(PanelColour c) {
  switch (c) {
    case PanelColour::Black: return QStringLiteral("black");
    case PanelColour::Blue: return QStringLiteral("blue");
    case PanelColour::Red: return QStringLiteral("red");
    case PanelColour::Green: return QStringLiteral("green");
  }
  return QStringLiteral("?");
}

QJsonArray panel_controls(ProgrammerApp& app) {
  QJsonArray out;
  ParamPanel* panel = app.window().panel();
  if (!panel) return out;
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || !w->isVisibleTo(&app.window())) continue;
    if (auto* b = qobject_cast<FlatButton*>(w)) {
      out.append(QJsonArray{w->objectName(), b->caption(), colour_name(b->foreColour()), b->isEnabled()});
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      // A check box's colour is the panel's, as the change marking set it.
      const std::optional<Ctl> ctl = PanelModel::find(w->objectName());
      const QString colour = ctl ? colour_name(app.window().view().panel[*ctl].colour) : QStringLiteral("?");
      out.append(QJsonArray{w->objectName(), c->text() + (c->isChecked() ? "=on" : "=off"), colour, c->isEnabled()});
    }
  }
  return out;
}

QJsonArray button_texts(QWidget* w) {
  QJsonArray out;
  for (QWidget* c : clickables(w)) {
    if (auto* b = qobject_cast<QAbstractButton*>(c)) out.append(b->text());
    else if (auto* f = qobject_cast<FlatButton*>(c)) out.append(f->caption());
  }
  return out;
}

// The check boxes of a window, ticked or not, in the order they were made ("1" ticked).
QString ticks(QWidget* w) {
  QString out;
  for (QCheckBox* c : w->findChildren<QCheckBox*>()) out += c->isChecked() ? '1' : '0';
  return out;
}

// The threshold window's parameter row as drawn: [the main-window control it shows, caption] for
// every row shown; and the test option selected.
QJsonArray threshold_rows(ThresholdWindow* t) {
  QJsonArray out;
  const ThresholdWindowModel& m = t->model();
  for (ThrCtl c : {ThrCtl::rate_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row, ThrCtl::sensitivity_row,
                   ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row}) {
    if (m[c].source.empty()) continue;
    QString caption;
    if (FlatButton* f = t->flat(c)) {
      if (!f->isVisible()) continue;
      caption = f->caption();
    } else if (QPushButton* p = t->push(c)) {
      if (!p->isVisible()) continue;
      caption = p->text();
    } else {
      continue;
    }
    out.append(QJsonArray{QString::fromLatin1(m[c].source.data(), qsizetype(m[c].source.size())), caption});
  }
  return out;
}

QString threshold_option(ThresholdWindow* t) {
  switch (t->model().selected_option()) {
    case ThrOption::Amplitude: return QStringLiteral("amplitude");
    case ThrOption::PulseWidth: return QStringLiteral("pulse_width");
    case ThrOption::Sensitivity: return QStringLiteral("sensitivity");
    default: return QString();
  }
}

// A picker's value buttons as drawn: [caption, colour, marked as the implant's, selected].
QJsonArray picker_values(pickers::PickerWindow* p) {
  QJsonArray out;
  for (int i = 0; i < p->button_count(); ++i)
    if (FlatButton* b = p->button(i); b && b->isVisible())
      out.append(QJsonArray{b->caption(), colour_name(b->foreColour()), b->isImplantMark(), b->isSelected()});
  return out;
}

}  // namespace

int window_number(QObject* w) {
  QVariant v = w->property("explorer_number");
  if (v.isValid()) return v.toInt();
  const int n = g_next_number++;
  w->setProperty("explorer_number", n);
  return n;
}

QJsonObject probe_window(ProgrammerApp& app) {
  ProgramState& st = app.state();
  QJsonObject r;
  r["title"] = app.window().windowTitle();
  r["main_visible"] = app.window().isVisible();
  r["link"] = st.link_seen && app.link().is_open();
  r["model_code"] = st.model_code;
  r["model_id"] = st.model_id;
  r["serial"] = st.serial_no;
  r["view"] = app.log_view().open;
  r["busy"] = st.command_running;
  // A wand key's Interrogate or Program held under a box or dialog, or until a command ends.
  r["key_waits"] = app.wand_key_command_waits();
  r["panel"] = panel_controls(app);

  QJsonArray boxes, windows, pickers;
  // A window shown again is opened anew: whose panel it was opened over is taken again then.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!w->isVisible()) w->setProperty("explorer_opened_for", QVariant());
  for (QWidget* w : open_windows(app)) {
    QJsonObject o;
    o["n"] = window_number(w);
    o["class"] = QString::fromLatin1(w->metaObject()->className());
    o["title"] = w->windowTitle();
    if (auto* box = qobject_cast<MessageBoxDialog*>(w)) {
      o["text"] = box->text_label()->text();
      o["buttons"] = button_texts(w);
      // The button Enter presses, as the box stands.
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->isDefault()) o["default"] = b->text();
      boxes.append(o);
    } else if (auto* picker = qobject_cast<pickers::PickerWindow*>(w)) {
      o["name"] = w->objectName();
      o["buttons"] = button_texts(w);
      o["values"] = picker_values(picker);
      // Whose panel the picker was opened over.
      if (!w->property("explorer_opened_for").isValid())
        w->setProperty("explorer_opened_for", QStringLiteral("%1/%2").arg(st.model_id).arg(st.serial_no));
      o["opened_for"] = w->property("explorer_opened_for").toString();
      pickers.append(o);
    } else {
      o["buttons"] = button_texts(w);
      // Whose panel the window was opened over, and (the options dialog) its ticks now and then.
      if (!w->property("explorer_opened_for").isValid()) {
        w->setProperty("explorer_opened_for", QStringLiteral("%1/%2").arg(st.model_id).arg(st.serial_no));
        w->setProperty("explorer_ticks_at_open", ticks(w));
      }
      o["opened_for"] = w->property("explorer_opened_for").toString();
      if (auto* t = qobject_cast<ThresholdWindow*>(w)) {
        o["rows"] = threshold_rows(t);
        o["option"] = threshold_option(t);
      }
      if (qobject_cast<pickers::OptionsWindow*>(w)) {
        o["ticks"] = ticks(w);
        o["ticks_at_open"] = w->property("explorer_ticks_at_open").toString();
      }
      windows.append(o);
    }
  }
  r["boxes"] = boxes;
  r["windows"] = windows;
  r["pickers"] = pickers;
  QWidget* top = top_window(app);
  r["top"] = top ? QString::fromLatin1(top->metaObject()->className()) : QString();
  if (QAction* urgent = app.window().action(CommandStates::toolbar(12)))
    r["urgent_enabled"] = urgent->isEnabled();
  // The toolbar's buttons that take a click now, by place.
  QJsonArray bar;
  for (int i = 1; i <= 20; ++i)
    if (QAction* a = app.window().action(CommandStates::toolbar(i)); a && a->isEnabled() && a->isVisible()) bar.append(i);
  r["bar"] = bar;
  return r;
}

}  // namespace explorer
