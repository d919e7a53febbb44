/*
 * Shows a recording as a scrollable strip with two calipers for measuring, and prints a chosen
 * range of it. The constructor fixes the number of records and lays out the window; redraw() then
 * turns the scroll position into a range of records and reads them from the file anew each time.
 * Printing goes from print_clicked() to print_to(), which draws on a strip image of its own and
 * leaves the screen's alone. Both paths advance 11 columns per record and leave a damaged one
 * blank.
 */
#include "ecg/ui/ecg_viewer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>

#include "common/ui/blocking_windows.h"
#include "common/ui/print_target.h"
#include "common/ui/text_box.h"
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "common/state/link_state.h"

namespace {

constexpr int kWindowWidth = 819;  // 12285 twips
constexpr int kStripWidth = 818;
constexpr int kScrollHeight = 17;
constexpr int kRecordColumns = 11;
constexpr int kStripsPerPage = 3;

// Cancel comes back as an empty string, which print_clicked() takes as no printing.
QString default_ask(QWidget* parent, const QString& prompt, const QString& title,
                    const QString& def) {
  return ask_in_text_box(parent, title, prompt, def).value_or(QString());
}

}  // namespace

// --- strip picture and calipers

ViewerStrip::ViewerStrip(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void ViewerStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, image_);
  if (!visible_) return;
  QPen pen(QColor(255, 0, 0));
  pen.setStyle(Qt::DotLine);
  p.setPen(pen);
  p.drawLine(x1_, 0, x1_, height());
  p.drawLine(x2_, 0, x2_, height());
}

// The first press sets both lines, 30 pixels apart. Once they show, a press must hit a line's
// exact column to take hold of it, and elsewhere does nothing; where both lines share a column,
// both are dragged.
void ViewerStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int x = int(e->position().x());
  if (visible_) {
    if (x == x1_) {
      setCursor(Qt::SizeHorCursor);
      drag_ = drag1_ = true;
    }
    if (x == x2_) {
      setCursor(Qt::SizeHorCursor);
      drag_ = drag2_ = true;
    }
    return;
  }
  x1_ = x;
  x2_ = x + 30;
  visible_ = true;
  update();
}

// Mouse tracking, set in the constructor, brings moves here without a pressed button, so the
// cursor changes over a line and the measurement is sent on each move. The distance is signed and
// turns negative when the first line is dragged past the second.
void ViewerStrip::mouseMoveEvent(QMouseEvent* e) {
  const int x = int(e->position().x());
  setCursor(visible_ && (x == x1_ || x == x2_) ? Qt::SizeHorCursor : Qt::ArrowCursor);
  if (drag_) {
    if (drag1_) x1_ = x;
    if (drag2_) x2_ = x;
  }
  ms_ = caliper_ms(x2_ - x1_);
  emit measured(ms_);
  // Dragging a line out of the strip removes the pair; the next left press sets a new one.
  if ((drag1_ || drag2_) && (x <= 0 || x > contentsRect().width())) {
    visible_ = false;
    drag_ = drag1_ = drag2_ = false;
  }
  update();
}

void ViewerStrip::mouseReleaseEvent(QMouseEvent*) { drag_ = drag1_ = drag2_ = false; }

// --- viewer window

EcgViewer::EcgViewer(const QString& path, bool threshold_log, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      path_(path),
      thx_(threshold_log) {
  // Closing hides the window and leaves the object to its owner.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int screen_h = screen ? screen->geometry().height() : 768;
  const int h = int(0.6 * screen_h);
  setFixedSize(kWindowWidth, h);
  if (parent) move(parent->x() + 20, parent->y() + 200);

  // On a screen 768 pixels high the window gets 460 and the strip 352; the button row then starts
  // at 381 and ends at 411.
  const int strip_h = int(h / 3.0 * 2.3);
  strip_ = new ViewerStrip(this);
  strip_->setGeometry(0, 0, kStripWidth, strip_h);
  strip_->image() = QImage(kStripWidth, strip_h, QImage::Format_RGB32);
  if (strip_->image().isNull()) {
    MessageRequest m;
    m.text = "Bitmap Error";
    message_box().ask(m);
  }
  strip_->image().fill(Qt::white);

  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setGeometry(0, strip_h + 6, kStripWidth - 1, kScrollHeight);
  print_ = new QPushButton("&Print", this);
  const int row_y = strip_h + 6 + kScrollHeight + 6;
  print_->setGeometry(6, row_y, 66, 30);
  lblms_ = new QLabel("1000 ms", this);
  lblms_->setGeometry(6 + 66 + 18, row_y, 90, 30);
  lblbpm_ = new QLabel("1000 ms", this);
  lblbpm_->setGeometry(6 + 66 + 18 + 90 + 18, row_y, 90, 30);

  // 818 / 11 gives 74 records, which fill 814 of the 818 columns.
  win_.span = kStripWidth / kRecordColumns;
  setWindowTitle(viewer_caption(path_, thx_));
  first_rec_ = 1;
  // Every whole record has its place; a damaged one is left blank (the opener says which).
  win_.count = view_record_count(path_, thx_);
  scroll_->setVisible(win_.scroll_bar_visible());
  if (win_.scroll_bar_visible()) {
    // The range is set before valueChanged is connected, so setting it up draws nothing.
    scroll_->setRange(0, win_.scroll_max());
    scroll_->setSingleStep(2);
    scroll_->setPageStep(10);
  }

  connect(scroll_, &QScrollBar::valueChanged, this, [this] { redraw(); });
  connect(print_, &QPushButton::clicked, this, [this] { print_clicked(); });
  connect(strip_, &ViewerStrip::measured, this, [this](int ms) {
    lblms_->setText(caliper_ms_text(ms));
    lblbpm_->setText(caliper_bpm_text(ms));
  });
  // The first drawing is put off to the event loop, 100 ms after construction, so the window can
  // come up before the file's records are read.
  first_draw_ = new QTimer(this);
  first_draw_->setSingleShot(true);
  first_draw_->setInterval(100);
  connect(first_draw_, &QTimer::timeout, this, [this] { redraw(); });
  first_draw_->start();
  ask_ = [this](const QString& p, const QString& t, const QString& d) {
    return default_ask(this, p, t, d);
  };
}

EcgViewer::~EcgViewer() = default;

QString EcgViewer::ms_text() const { return lblms_->text(); }
QString EcgViewer::bpm_text() const { return lblbpm_->text(); }
const QImage& EcgViewer::screen_image() const { return strip_->image(); }

void EcgViewer::redraw() {
  // isVisible() is false for a child of a window not yet shown, so the window model is asked as
  // well; otherwise a redraw before showing would ignore the scroll position.
  const int value = scroll_->isVisible() || win_.scroll_bar_visible() ? scroll_->value() : 0;
  first_rec_ = win_.first_record(value, first_rec_);
  last_rec_ = win_.last_record(first_rec_);
  QImage& img = strip_->image();
  img.fill(Qt::white);
  QPainter p(&img);
  LogStripPainter painter(img.width(), img.height(), thx_);
  painter.draw_grid(p);
  int strip_x = 0;
  for (long long r = first_rec_; r <= last_rec_; ++r) {
    bool damaged = false;
    const std::optional<ViewRecord> rec = read_view_record(path_, r, thx_, &damaged);
    // Neither a record nor damage means there is nothing more to read, so the drawing stops.
    if (!rec && !damaged) break;
    // A damaged record keeps its 100 ms, blank, so the records after it stand where they were.
    if (rec) painter.draw_record(p, strip_x, *rec);
    strip_x += kRecordColumns;
    if (strip_x >= img.width()) strip_x = 0;
  }
  p.end();
  strip_->update();
}

// Qt sends both Escape and the window's close button through reject(), so this one test keeps the
// window open while an event loop runs in it.
void EcgViewer::reject() {
  if (blocking::loop_runs_in(this)) return;
  QDialog::reject();
}

void EcgViewer::print_clicked() {
  // Asked while an urgent call runs: its boxes open once the call has ended.
  if (blocking::put_off_for_urgent(this, [this] { print_clicked(); })) return;
  const QString answer =
      ask_(print_prompt(win_.pages(), recording_seconds(win_.count)), "Marker-Ecg Print", "ALL");
  if (answer.isEmpty()) return;
  QPrinter printer;
  if (!choose_printer(printer, this)) return;
  print_to(printer, answer);
  // This comes after print_to(), which ends its painter and with it the output, before the printed
  // file is dealt with.
  keep_printed_file_private(printer);
}

// drawText() places the baseline at the point, so the ascent is added to make `at` the top of the
// text.
void EcgViewer::print_caption(QPainter& p, const QPoint& at) {
  QFont f("Liberation Sans");
  f.setPointSize(10);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QPoint(at.x(), at.y() + p.fontMetrics().ascent()), windowTitle());
}

// The total is that of the whole recording, while the page number counts from 1 within this print:
// a partial range still names the full number of pages.
void EcgViewer::print_footer(QPainter& p, int page, const QRect& at) {
  QFont f("Liberation Sans");
  f.setPointSize(10);
  p.setFont(f);
  p.setPen(Qt::black);
  const QString line =
      "Page  " + QString::number(page) + " of " + QString::number(win_.pages()) + " ";
  p.drawText(at, Qt::AlignHCenter | Qt::AlignTop, line);
}

// Returns false when nothing was printed: the answer cancels, it earns a message, or the printer
// cannot be painted on.
bool EcgViewer::print_to(QPrinter& printer, const QString& answer) {
  const PrintRange range =
      parse_print_range(answer, win_.count, first_rec_, strip_->contentsRect().width());
  if (range.kind == PrintRange::Cancel) return false;
  if (range.kind == PrintRange::Message) {
    LinkState texts;
    MessageRequest m;
    m.text = load_lang_string(texts, range.text_no).toStdString();
    m.button1 = "OK";
    m.icon = range.icon;
    message_box().ask(m);
    return false;
  }
  QImage strip(strip_->image().size(), QImage::Format_RGB32);
  strip.fill(Qt::white);
  LogStripPainter painter(strip.width(), strip.height(), thx_);
  QPainter page(&printer);
  if (!page.isActive()) return false;
  // The font is set before the layout is worked out, because its height in the printer's own
  // resolution is one of the layout's inputs.
  QFont text_font("Liberation Sans");
  text_font.setPointSize(10);
  page.setFont(text_font);
  const PrintPageLayout lay =
      print_page_layout(page.device()->width(), page.device()->height(), page.fontMetrics().height());
  const int inner_w = strip_->contentsRect().width();
  const QRect strip_rect_src(0, 0, strip.width(), strip.height());
  int slot = 0;  // the strip of the page being filled, 0..2
  int page_no = 1;
  bool pending = false;
  // Puts the strip into its slot on the page. The pending flag keeps a strip without new records
  // from being drawn again by the flush after the loop.
  const auto flush = [&] {
    if (!pending) return;
    page.drawImage(lay.strips[slot], strip, strip_rect_src);
    pending = false;
  };
  print_caption(page, lay.caption);
  int strip_x = 0;
  for (long long r = range.from; r <= range.to && r <= win_.count; ++r) {
    bool damaged = false;
    const std::optional<ViewRecord> rec = read_view_record(path_, r, thx_, &damaged);
    // Unlike the screen, printing goes on past a record that cannot be read, and gives it no
    // width.
    if (!rec && !damaged) continue;
    if (rec) {
      // This painter ends with the block, before the strip is drawn on the page or filled white
      // again.
      QPainter sp(&strip);
      painter.draw_record(sp, strip_x, *rec);
    }
    pending = true;
    strip_x += kRecordColumns;
    // At a width of 818 the limit is 796: 72 records reach 792 and go on, the 73rd reaches 803 and
    // ends the strip. A full page of three strips thus holds 219 records.
    if (strip_x >= inner_w - 22) {
      flush();
      strip_x = 0;
      ++slot;
      strip.fill(Qt::white);
    }
    // The footer belongs to the finished page, so it is drawn before newPage() and before the page
    // number moves on.
    if (slot == kStripsPerPage) {
      print_footer(page, page_no, lay.footer);
      printer.newPage();
      ++page_no;
      slot = 0;
      print_caption(page, lay.caption);
    }
  }
  // The last strip is usually not full and has not been drawn by the loop.
  flush();
  print_footer(page, page_no, lay.footer);
  page.end();
  return true;
}
