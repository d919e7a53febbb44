#include "common/ui/text_box.h"

#include <QInputDialog>

#include "common/ui/blocking_windows.h"

std::optional<QString> ask_in_text_box(QWidget* parent, const QString& title, const QString& label,
                                       const QString& text, QPointer<QInputDialog>* open) {
  // Never inside an urgent call, which it would hold until it closed: as cancelled, and told.
  if (blocking::dialog_held_for_urgent(QStringLiteral("The box \"%1\"").arg(title))) return std::nullopt;
  QInputDialog box(parent);
  box.setWindowTitle(title);
  box.setLabelText(label);
  box.setTextValue(text);
  if (open) *open = &box;
  const bool ok = blocking::run(box, blocking::OnUrgent::cancels) == QDialog::Accepted;
  if (open) *open = nullptr;
  if (!ok) return std::nullopt;
  return box.textValue();
}
