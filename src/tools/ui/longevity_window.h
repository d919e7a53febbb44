#pragma once
// Flong: the values the battery-life estimate works with, the share of paced beats, and the
// estimated and remaining life. Its parameter buttons open the main window's value pickers.

#include <QDialog>
#include <QString>

#include "common/program_state.h"

class QComboBox;
class QLabel;
class QPushButton;

// What the window reads of the main window and asks of it.
class LongevityHost {
 public:
  virtual ~LongevityHost() = default;
  struct LifeTexts {
    QString rate, pw, amp, vpw, vamp, lvpw, lvamp;
  };
  virtual LifeTexts life_texts() const = 0;  // written by the family screens
  virtual QString mode_caption() const = 0;  // mode_button
  virtual QString biv_caption() const = 0;   // bivent_button
  virtual bool biv_ticked() const = 0;       // bivent_box
  enum class Param { Rate, Pw, Amp, VPw, VAmp, LvPw, LvAmp };
  virtual void open_picker(Param p) = 0;  // rate_bpm_button.Click, pulse_width_button.Click, amplitude_button.Click, ...
  virtual void update_screen() = 0;
};

// What a freshly loaded longevity window shows as remaining life for the implant in hand (every
// paced beat counted, the family's battery set into st.batt_capacity): the information panel's
// life line. No window is made.
QString loaded_remaining_life(ProgramState& st, const LongevityHost& host);

class LongevityWindow : public QDialog {
  Q_OBJECT

 public:
  LongevityWindow(ProgramState& st, LongevityHost& host, QWidget* owner = nullptr);

  void load_estimate();  // also run again by a model choice while the window is visible
  void update_longevity_params();
  void set_battery_capacity(int battery_index);
  void on_estimate_clicked();  // the estimate

  QComboBox* battery_list = nullptr;
  QLabel* mode_caption_label = nullptr;
  QPushButton *Flongrate = nullptr, *Flongpw = nullptr, *Flongamp = nullptr, *FlongVpw = nullptr,
              *FlongVamp = nullptr, *flonglvpw = nullptr, *FlongLVamp = nullptr;
  QLabel *lpw = nullptr, *lamp = nullptr, *lvpw = nullptr, *lvamp = nullptr, *lvpw1 = nullptr,
         *LVamp1 = nullptr;
  QLabel* estimated = nullptr;  // Label1(15)
  QLabel* remaining = nullptr;  // Label1(17)
  QLabel* battery_caption_label = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void param_click(LongevityHost::Param p, bool refresh);
  bool estimates() const;  // the implant in hand has values and a battery to estimate from
  void show_no_estimate();
  ProgramState& st_;
  LongevityHost& host_;
};
