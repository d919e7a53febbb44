#include "ecg/ui/recording_opener.h"

namespace {

// Keeps the picked path: the loader opens the command log afterwards, which moves log_path.
class RememberingChooser : public FileChooser {
 public:
  explicit RememberingChooser(FileChooser& inner) : inner_(inner) {}
  QString open_file(const FileDialogRequest& request) override {
    picked = inner_.open_file(request);
    return picked;
  }
  QString picked;

 private:
  FileChooser& inner_;
};

}  // namespace

EcgViewer* open_recording_viewer(ProgramState& st, FileChooser& chooser, ImplantLogs& logs,
                                 LogLoaderHooks& hooks, bool threshold_log,
                                 QPointer<EcgViewer>& current, QWidget* owner) {
  RememberingChooser remembering(chooser);
  const std::optional<LogLoad> loaded =
      open_picked_recording(st, remembering, threshold_log ? kThresholdLogFilter : kMarkerLogFilter,
                            logs.file, logs.list, hooks);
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
  return viewer;
}
