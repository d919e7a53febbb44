#include "ecg/ui/recording_opener.h"

#include "common/message_box.h"
#include "ecg/recording_check.h"

namespace {

// Keeps the picked path: the loader opens the command log afterwards, which moves log_path. A
// file none of whose records is a recording's is refused before anything is loaded: it is told
// what is wrong, and nothing changes. Any other is shown, its damage said after.
class RememberingChooser : public FileChooser {
 public:
  RememberingChooser(FileChooser& inner, bool threshold_log)
      : inner_(inner), threshold_log_(threshold_log) {}
  QString open_file(const FileDialogRequest& request) override {
    picked = inner_.open_file(request);
    if (picked.isEmpty()) return picked;
    check = check_recording_file(picked, threshold_log_);
    if (check.no_recording) {
      tell(check.problem);
      picked.clear();
    }
    return picked;
  }
  static void tell(const QString& text) {
    MessageRequest r;
    r.text = text.toStdString();
    r.icon = "excl";
    message_box().ask(r);
  }
  QString picked;
  RecordingCheck check;

 private:
  FileChooser& inner_;
  bool threshold_log_;
};

}  // namespace

EcgViewer* open_recording_viewer(ProgramState& st, FileChooser& chooser, ImplantLogs& logs,
                                 LogView& view, LogLoaderHooks& hooks, bool threshold_log,
                                 QPointer<EcgViewer>& current, QWidget* owner) {
  RememberingChooser remembering(chooser, threshold_log);
  const std::optional<LogLoad> loaded =
      open_picked_recording(st, remembering, threshold_log ? kThresholdLogFilter : kMarkerLogFilter,
                            logs.file, logs.list, view, hooks);
  if (!loaded || remembering.picked.isEmpty()) return nullptr;
  if (current) {
    current->close();
    delete current.data();
  }
  st.is_thx_view = threshold_log;
  auto* viewer = new EcgViewer(remembering.picked, threshold_log, owner);
  viewer->setAttribute(Qt::WA_DeleteOnClose, true);
  QObject::connect(viewer, &QObject::destroyed, [&st] { st.is_thx_view = false; });
  current = viewer;
  viewer->show();
  // A recording the viewer shows in part: what is wrong with the rest is said.
  if (!remembering.check.problem.isEmpty()) RememberingChooser::tell(remembering.check.problem);
  return viewer;
}
