// Random command-log files through the log loader (header, entries, damage check, snapshot
// decode, nominal sets) and the information panel built from what it read. Nothing may crash,
// read outside a buffer or write a file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_check.h"
#include "logs/log_list_model.h"
#include "logs/log_loader.h"
#include "logs/log_paths.h"
#include "logs/log_view.h"
#include "logs/pacer_info.h"

namespace {

struct Tree {
  Tree() {
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    create_family_folders();
  }
  QTemporaryDir dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tree tree;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = log_root() + QStringLiteral("/Marvik/F.iex");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(bytes);
  }
  const ProgramState in_hand;
  LogView view;
  view.picked = path;
  ImplantFile file;
  LogListModel list;
  LogLoaderHooks hooks;
  OpenLogFile(in_hand, file, list, view, hooks);

  // The loader checks and lists each entry from its bytes: its list is the one the check of each
  // entry's text gives, row for row and record for record.
  if (bytes.size() >= kLogHeaderLen) {
    const int len = log_entry_len(std::uint8_t(bytes[0]));
    QStringList meant;
    for (qint64 r = 2; r * len <= bytes.size(); ++r) {
      const QString text = entry_text_of(bytes.constData() + (r - 1) * len);
      if (entry_fault(text, 0)) continue;
      if (list.record_of(int(meant.size())) != r) std::abort();
      meant << text;
    }
    if (list.all_rows() != meant) std::abort();
  }

  // The same bytes as entries of either length, as the panel reads them.
  for (const bool plus : {false, true}) {
    const int len = plus ? kLogEntryLenN : kLogEntryLen;
    std::vector<LogEntry> entries;
    for (qsizetype at = 0; at + len <= bytes.size(); at += len)
      if (auto e = decode_entry(bytes.mid(at, len), plus)) {
        entry_fault(*e);
        // The loader's one-step text is the entry's text.
        if (entry_text_of(bytes.constData() + at) != e->text) std::abort();
        PacerSources::wanted(e->text);
        entries.push_back(std::move(*e));
      }
    ProgramState s;
    s.model_code = size > 0 ? data[0] % 31 : 0;
    build_pacer_info(s, entries, plus, QStringLiteral("--"));
  }
  decode_header(bytes.left(kLogHeaderLen));
  stat_counter_value(QString::fromLatin1(bytes.left(16)));
  return 0;
}
