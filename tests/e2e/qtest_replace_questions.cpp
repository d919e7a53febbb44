// The program's own questions before a file that exists is written over (the print dialog's
// "... already exists. Do you want to overwrite it?" and the save dialog's question about
// replacing a file): Enter answers No, as the toolkit's own questions did, so a key pressed out of
// habit writes over nothing. The program's real message boxes; the file's bytes are the oracle.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/message_box.h"
#include "common/ui/blocking_windows.h"
#include "common/ui/file_name_dialog.h"
#include "link/ui/message_box_window.h"
#include "reports/ui/report_services.h"

namespace {

enum class Asker { print_dialog, save_dialog };

// What happened while the dialog stood: the question's text and answer, whether the dialog was
// still open after it.
struct Seen {
  QString question;
  int answer = -1;
  bool dialog_back = false;
};

QDialog* dialog_on_top() {
  auto* d = qobject_cast<QDialog*>(blocking::top());
  if (d && d->isVisible() && (qobject_cast<QPrintDialog*>(d) || qobject_cast<QFileDialog*>(d))) return d;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Asker)

class ReplaceQuestions : public QObject {
  Q_OBJECT

 private slots:
  void enterAnswersNo_data() {
    QTest::addColumn<Asker>("asker");
    QTest::newRow("print dialog") << Asker::print_dialog;
    QTest::newRow("save dialog") << Asker::save_dialog;
  }

  void enterAnswersNo() {
    QFETCH(Asker, asker);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.path() + QStringLiteral("/kept.pdf");
    {
      QFile f(existing);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("kept");
    }
    MessageBoxWindow boxes;
    set_message_box(&boxes);

    Seen seen;
    int phase = 0;  // 0: the dialog to come; 1: its question to come; 2: answered; 3: dialog back
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      QDialog* d = dialog_on_top();
      if (phase == 0 && d) {
        phase = 1;
        QTimer::singleShot(0, d, [d = QPointer<QDialog>(d), asker, existing] {
          if (!d) return;
          if (asker == Asker::print_dialog) {
            if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(existing);
            auto* buttons = d->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            if (buttons && buttons->button(QDialogButtonBox::Ok)) buttons->button(QDialogButtonBox::Ok)->click();
          } else {
            auto* f = qobject_cast<QFileDialog*>(d.data());
            f->selectFile(existing);
            if (auto* name = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(existing);
            static_cast<QDialog*>(f)->accept();
          }
        });
        return;
      }
      if (phase == 1 && boxes.visible()) {
        phase = 2;
        QPointer<MessageBoxDialog> q = boxes.current();
        seen.question = q->text_label()->text();
        QObject::connect(q, &QDialog::finished, q, [&seen, q] { seen.answer = q->answer(); });
        QTimer::singleShot(0, q, [q] {
          if (q) QTest::keyClick(q, Qt::Key_Return);
        });
        return;
      }
      if (phase == 2 && !boxes.visible()) {
        phase = 3;
        seen.dialog_back = d != nullptr;
        if (d) QTimer::singleShot(0, d, [d = QPointer<QDialog>(d)] {
            if (d) d->reject();
          });
      }
    });
    tick.start();
    bool written = false;
    if (asker == Asker::print_dialog) {
      QtReportPrinter printer;
      QImage page(40, 40, QImage::Format_RGB32);
      page.fill(Qt::white);
      QString error;
      written = printer.print_page(nullptr, page, false, &error);
    } else {
      written = !save_file_name(nullptr, QStringLiteral("Save As"), existing, QStringLiteral("PDF Files (*.pdf)"))
                     .isEmpty();
    }
    tick.stop();
    set_message_box(nullptr);

    QCOMPARE(phase, 3);
    QCOMPARE(seen.question, asker == Asker::print_dialog
                                ? existing + QStringLiteral(" already exists.\nDo you want to overwrite it?")
                                : QStringLiteral("kept.pdf already exists.\nDo you want to replace it?"));
    QCOMPARE(seen.answer, 2);
    // No brings the dialog back for another name; the file is as it was.
    QVERIFY(seen.dialog_back);
    QVERIFY(!written);
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("kept"));
  }
};

QTEST_MAIN(ReplaceQuestions)
#include "qtest_replace_questions.moc"
