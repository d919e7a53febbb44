/*
 * Builds the widgets beside the live strip and keeps them in step with the panel model and the
 * program state. The constructor creates them with starting geometries, place() then lays the
 * frames out from the model, and apply() takes over the interval caption and which frame shows.
 * The show functions write gain, intervals and heart rate into labels that exist from construction
 * on. No signal is connected here: the owner reaches the sliders and buttons through the public
 * pointers.
 */
#include "mainwin/ecg_frames.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "mainwin/flat_button.h"
#include "mainwin/track_step_slider.h"

namespace {

// The model's lefts include the window origin, so it is taken off to get the client position: a
// left of 6 with an origin of 6 lands at 0. Tops carry no such offset.
QRect rect_of(const PanelModel& pm, Ctl c) {
  const PanelControl& p = pm[c];
  return QRect(qRound(p.left - pm.window_origin_x), qRound(p.top), qRound(p.width),
               qRound(p.height));
}

// The sliders report a position only when it is set (released, key, click on the track).
QSlider* slider(QWidget* parent, const char* name, int lowest, int highest) {
  auto* s = new TrackStepSlider(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lowest, highest);
  s->setSingleStep(1);
  s->setPageStep(1);
  s->setTracking(false);
  s->setTickPosition(QSlider::TicksBelow);
  // 0 lies inside both ranges used below (0..2 and -5..5), so it is not clamped.
  s->setValue(0);
  return s;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

// Qt's parent-child ownership deletes the widgets with `parent`; the pointers kept here are plain
// and must not be used after that.
EcgFrames::EcgFrames(QWidget* parent, const QString& gain_text, const QString& level_text) {
  settings = new QFrame(parent);
  settings->setObjectName(QStringLiteral("ecg_frame"));
  settings->setFrameStyle(QFrame::Box);
  title_ = label(settings, QStringLiteral("ECG Settings / Marker Annotation"));

  label(settings, gain_text)->setGeometry(6, 18, 70, 20);
  // The interface's gain runs 0..2; the search leaves it at 0.
  gain = slider(settings, "ecgGain", 0, 2);
  // A starting geometry: place() sets the sliders, the gain figure and the X again from the
  // frame's width, while the slider labels, the Freeze button and the legend keep what they get
  // here.
  gain->setGeometry(80, 18, 110, 20);
  gain_value = label(settings, QStringLiteral("0"), "Lgnval");
  gain_value->setGeometry(196, 18, 30, 20);

  label(settings, level_text)->setGeometry(6, 42, 70, 20);
  // Right of 0 is more sensitive, left of it less; every gain reply puts it back at 0.
  level = slider(settings, "ecgSldr", -5, 5);
  level->setGeometry(80, 42, 110, 20);

  freeze = new FlatButton(QStringLiteral("Freeze"), settings);
  freeze->setObjectName(QStringLiteral("FREZ1"));
  freeze->setGeometry(6, 64, 60, 22);

  // The legend of the marker ticks: atrial ones magenta, ventricular ones black.
  const QString magenta = QStringLiteral("color: #FF00FF;");
  const QString black = QStringLiteral("color: black;");
  int x = 80;
  for (const auto& [text, style] : {std::pair{"AP", magenta}, std::pair{"AS", magenta},
                                    std::pair{"VP", black}, std::pair{"VS", black}}) {
    QLabel* l = label(settings, QString::fromLatin1(text));
    l->setStyleSheet(style);
    l->setGeometry(x, 66, 30, 18);
    // The AS entry alone is named and kept, so that it can be reached after construction.
    if (qstrcmp(text, "AS") == 0) {
      l->setObjectName(QStringLiteral("as_legend"));
      as_legend = l;
    }
    // The entries start at 80, 114, 148 and 182, which leaves 4 pixels between labels 30 wide.
    x += 34;
  }

  close = new FlatButton(QStringLiteral("X"), settings);
  close->setObjectName(QStringLiteral("ecgExt"));
  close->setGeometry(264, 2, 20, 16);
  // An explicit hide lasts when the settings frame itself is shown again, so apply() does not
  // bring the X back.
  close->hide();

  // Built before the settings frame is raised, so that the settings frame covers it.
  markers = new QFrame(parent);
  markers->setObjectName(QStringLiteral("marker_frame"));
  markers->setFrameStyle(QFrame::Box);
  markers->hide();
  show_settings = new FlatButton(QStringLiteral("ECG Settings"), markers);
  show_settings->setObjectName(QStringLiteral("ecgSet"));
  show_settings->setGeometry(6, 6, 100, 22);

  intervals = new QGroupBox(parent);
  intervals->setObjectName(QStringLiteral("interval_frame"));
  const struct {
    const char* head;
    const char* name;
    QLabel** into;
  } cells[] = {
      {"A", "atrial_interval_text", &a_interval}, {"V", "ventricular_interval_text", &v_interval}, {"AV", "av_interval_text", &av_interval}};
  // The order A, V, AV fixes the indices of heads_; place() pairs them with its own array of
  // figures, so both lists must change together.
  for (const auto& c : cells) {
    heads_.push_back(label(intervals, QString::fromLatin1(c.head)));
    *c.into = label(intervals, QStringLiteral("0"), c.name);
  }

  heart = label(parent, QStringLiteral("\u2665"), "heart_rate_picture");
  heart->setStyleSheet(QStringLiteral("color: red; font-size: 20px;"));
  heart->setAlignment(Qt::AlignCenter);
  heart->hide();
  heart_rate = label(parent, QString(), "heart_rate_label");
}

void EcgFrames::place(const PanelModel& pm) {
  settings->setGeometry(rect_of(pm, Ctl::ecg_frame));
  markers->setGeometry(rect_of(pm, Ctl::marker_frame));
  intervals->setGeometry(rect_of(pm, Ctl::interval_frame));
  // The sliders take what the frame's width leaves beside their labels and the gain figure.
  const int slider_w = std::max(40, settings->width() - 80 - 40);
  // A frame 289 wide gives sliders of 289 - 120 = 169 and puts the gain figure at 255, ending at
  // 285. Below a width of 160 the sliders stay at 40.
  gain->setGeometry(80, 18, slider_w, 20);
  level->setGeometry(80, 42, slider_w, 20);
  gain_value->setGeometry(80 + slider_w + 6, 18, 30, 20);
  close->move(settings->width() - 25, 2);
  title_->setGeometry(6, 1, settings->width() - 12, 16);
  // Three interval columns share the frame's inner width.
  const int cell = std::max(20, (intervals->width() - 12) / 3);
  QLabel* values[] = {a_interval, v_interval, av_interval};
  // With a frame 209 wide a cell is 197 / 3 = 65, so the columns start at 6, 71 and 136, with
  // labels 61 wide.
  for (int i = 0; i < 3; ++i) {
    heads_[static_cast<std::size_t>(i)]->setGeometry(6 + i * cell, 18, cell - 4, 18);
    values[i]->setGeometry(6 + i * cell, 38, cell - 4, 20);
  }
  heart->setGeometry(rect_of(pm, Ctl::heart_rate_picture));
  heart_rate->setGeometry(rect_of(pm, Ctl::heart_rate_label));
  // The marker frame was created later and would otherwise lie on top where the two overlap.
  settings->raise();
}

void EcgFrames::apply(const PanelModel& pm) {
  settings->setVisible(pm[Ctl::ecg_frame].visible);
  markers->setVisible(pm[Ctl::marker_frame].visible);
  intervals->setTitle(pm[Ctl::interval_frame].caption);
}

void EcgFrames::show_gain(int gain_shown) {
  gain_value->setText(QString::number(gain_shown));
  // Moving the level back from another position would emit valueChanged like a user's step. The
  // blocker silences the slider until the function returns; the handle still moves.
  const QSignalBlocker quiet(level);
  level->setValue(0);
}

void EcgFrames::show_intervals(const ProgramState& st) {
  a_interval->setText(st.atrial_interval_text);
  v_interval->setText(st.ventricular_interval_text);
  av_interval->setText(st.av_interval_text);
}

// The heart has a fixed geometry and no layout, so hiding it between beats moves nothing else.
void EcgFrames::show_heart_rate(const QString& rate, bool beat) {
  heart_rate->setText(rate);
  heart->setVisible(beat);
}
