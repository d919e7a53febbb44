#pragma once
// The options dialog window (lead monitor, automatic measurement): two check boxes in a
// frame, OK and Cancel, and the label announcing the amplitude changes AM will force.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "pickers/options_model.h"

namespace pickers {

class OptionsWindow : public QWidget {
  Q_OBJECT

 public:
  OptionsWindow(OptionsModel& model, QWidget* owner = nullptr);

  void show_at(double left_twips, double top_twips);
  void render();

  QCheckBox* chk1() const { return chk1_; }
  QCheckBox* chk2() const { return chk2_; }
  QLabel* label() const { return label_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

 protected:
  bool event(QEvent* e) override;

 private:
  // OK with these ticks: stored and hidden, or (a box closed without its OK) left to confirm again.
  void confirm(int chk1, int chk2);

  OptionsModel& model_;
  QCheckBox* chk1_;
  QCheckBox* chk2_;
  QLabel* label_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace pickers
