#pragma once
// A file chosen in an open dialog, opened apart from the dialog: what was asked for while the
// dialog's loop ran (a wand key's Program or Interrogate, held back until the loop had returned)
// runs first, on the implant in hand, and the view of the chosen file opens after it, instead of
// being left at once by that command.

#include <utility>

#include "logs/log_loader.h"

// Runs the dialog of the loader it is given to and keeps the file chosen; the loader is told
// nothing was chosen, and so changes nothing.
class ChoiceOnly : public FileChooser {
 public:
  explicit ChoiceOnly(FileChooser& dialog) : dialog_(dialog) {}
  QString open_file(const FileDialogRequest& request) override {
    picked = dialog_.open_file(request);
    return {};
  }
  QString picked;

 private:
  FileChooser& dialog_;
};

// The file chosen before, as the loader's dialog answer.
class ChosenFile : public FileChooser {
 public:
  explicit ChosenFile(QString path) : path_(std::move(path)) {}
  QString open_file(const FileDialogRequest&) override { return path_; }

 private:
  QString path_;
};
