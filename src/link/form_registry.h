#pragma once
// Which windows are open, by their own names, without knowing any widget: each window registers
// itself with a close callback when it opens and deregisters when it closes.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class FormRegistry {
 public:
  // Records an open window. The callback closes (unloads) it.
  void loaded(const QString& name, std::function<void()> close);
  // Forgets the first open window of that name; nothing happens when none is open.
  void unloaded(const QString& name);
  // True when an open window has exactly this name (upper and lower case differ).
  bool contains(const QString& name) const;
  // Closes the first open window of that name, if any; true when one was closed.
  bool close(const QString& name);
  QStringList names() const;

 private:
  struct Entry {
    QString name;
    std::function<void()> close;
  };
  std::vector<Entry> open_;
};

bool is_form_loaded(const FormRegistry& forms, const QString& name);

// The secondary windows closed at exit, in this order; others (and the main window) are left.
const QStringList& unload_order();
void unload_all_forms(FormRegistry& forms);
