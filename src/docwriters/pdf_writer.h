#pragma once
// PdfWriter: the program's own PDF 1.3 writer. The file is written while the document is built:
// header and information object at begin_document, each page's content stream when the page is
// closed, everything else at end_document. Fonts are the standard Type 1 fonts (never embedded);
// text is measured from the AFM files of the metric folder. No compression.
//
// Positions are in the user unit (point, millimetre, centimetre), x from the left and y from
// the top of the page. Refused arguments are reported through message_box() and replaced by a
// fallback; failures of the file or of a metric file throw PdfError.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "docwriters/pdf_jpeg_info.h"

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PdfWriter {
 public:
  PdfWriter();  // runs init
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // ---- page setup and document properties ----
  void set_metrics_folder(const QString& folder);
  void set_viewer_preferences(long value);
  void set_zoom_mode(long value);
  QVariant zoom_mode() const { return zoom_mode_; }
  void use_thumbnails(bool on) { thumbnails_ = on; }
  void use_outlines(bool on) { outlines_ = on; }
  void set_layout_mode(long value);
  QVariant layout_mode() const { return layout_mode_; }
  void set_unit(long value);
  QString unit_name() const;
  void set_orientation(long value);
  // A 32-bit whole number 0..4 (A4, A3, A5, Letter, Legal) or a QList<double> {width, height}
  // in points; anything else (a 16-bit number included) is refused with A4 as fallback.
  void set_page_format(const QVariant& format);
  int current_page() const { return page_count_; }
  int page_total() const;
  void set_producer(const QString& s) { producer_ = s; }
  void set_subject(const QString& s) { subject_ = s; }
  void set_keywords(const QString& s) { keywords_ = s; }
  void set_creator(const QString& s) { creator_ = s; }
  void set_author(const QString& s) { author_ = s; }
  void set_title(const QString& s) { title_ = s; }
  void set_file_name(const QString& name);
  QString file_name() const { return file_name_; }
  void set_confirm(bool on) { confirm_ = on; }
  void set_view(bool on) { view_ = on; }
  void set_page_height(double points);
  double page_height_points() const;
  void set_page_width(double points);
  double page_width_points() const;
  void set_left_margin(double v);
  double left_margin() const { return left_margin_; }
  void set_right_margin(double v);
  double right_margin() const { return right_margin_; }
  void set_top_margin(double v);
  double top_margin() const { return top_margin_; }
  void set_bottom_margin(double v);
  double bottom_margin() const { return bottom_margin_; }
  void set_cell_margin(double v);
  double cell_margin() const { return cell_margin_; }
  void set_margins(int left, int top, int right = -1, int bottom = -1);
  int current_x() const;
  int current_y() const;

  // ---- graphics ----
  void set_line_style(long value);
  void set_line_width(double width) { line_width_ = width; }
  void set_draw_mode(long value);
  void set_watermark(const QString& text);
  // Colours: a QVariantList {red, green, blue}, a text "#RRGGBB", or a colour number with red
  // in its lowest byte.
  void set_text_colour(const QVariant& colour);
  QString text_colour() const { return QString::fromLatin1(text_colour_); }
  void set_line_colour(const QVariant& colour);
  QString line_colour() const { return QString::fromLatin1(line_colour_); }
  void set_draw_colour(const QVariant& colour);
  QString draw_colour() const { return QString::fromLatin1(draw_colour_); }
  void draw_ellipse(double x, double y, double rx, double ry, const QString& link = QString());
  void draw_polygon(const QList<double>& points);
  void draw_horizontal_line(double x, double y, double w);
  void draw_vertical_line(double x, double y, double h);
  void draw_line(double x1, double y1, double x2, double y2);
  void draw_rectangle(double x, double y, double w, double h, const QString& link = QString());

  // ---- fonts and text ----
  void set_font(long font_number, int font_points, long style_flags);
  void load_metrics(const QString& afm_folder_path);
  // Width in points of a text in the named font (the current font when the name is empty) at a
  // size. The first form writes the current font's name back into an empty name variable.
  double string_width(const QString& measured_text, QString& font_file_name, int size_points);
  double string_width(const QString& measured_text, const QString& font_file_name, int size_points);
  double text_height() const { return font_size_ * scale_; }
  void set_alignment(long value);
  QString alignment() const;
  void set_rotation(double angle) { angle_ = -angle; }
  void write_text(const QString& shown_text, double x = 0, double y = 0);
  void set_border(long value);
  void set_fill(bool fill) { fill_ = fill; }
  void write_cell(const QString& shown_text, double x, double y, double w, double h,
               const QString& link_url = QString());

  // ---- links and bookmarks ----
  void write_link(double x, double y, const QString& text, const QString& link);
  void add_bookmark(const QString& title, int level, double y);

  // ---- images ----
  double image_width(const QString& image_path);
  double image_height(const QString& image_path);
  // A size of 0 is computed from the image and written back into w or h.
  void draw_image(const QString& image_path, double x, double y, double& w, double& h,
                const QString& link_url = QString());

  // ---- document ----
  void begin_document();
  void end_document();
  void end_page();
  void new_page();
  void init();

  // Read-only views for the report windows and tests.
  const QStringList& font_names() const { return font_names_; }
  QString afm_folder() const { return afm_folder_; }
  QString font_name() const { return font_name_; }
  int font_size() const { return font_size_; }
  QString output_path() const { return out_path_; }

  // The content of the page being drawn (bytes as they go into its stream).
  const QByteArray& page_content() const { return page_buffer_; }

  static QString FormatNumber(double value, int decimals);
  static QString PadOffset(const QString& text);

 private:
  struct LinkRecord {
    double x = 0, y = 0, w = 0, h = 0;
    QString target;
  };
  struct Bookmark {
    QString title;
    int level = 0;
    double y = 0;
    int page = 0;
    bool has_prev = false, has_next = false, has_first = false, has_last = false;
    int first = 0, next = 0, prev = 0, last = 0, parent = 0;
  };

  // graphics helpers
  QByteArray colour_from(const QVariant& colour, const char* kind, const char* topic,
                         const char* lead, const char* consequence);
  static QByteArray ColorOperator(int r, int g, int b, const char* kind);
  static void SplitColorNumber(double n, int& r, int& g, int& b);
  static void ParseHtmlColor(const QString& text, int& r, int& g, int& b);
  QByteArray ParseLineStyle(long value);
  QByteArray point(double x, double y) const;
  void PathMoveTo(double x, double y);
  void PathLineTo(double x, double y);
  void PathCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void paint_colour_lines();
  void RotatedText(double x, double y, const QString& text, int angle);
  void DrawWatermark();

  // text helpers
  int font_resource_number() const;
  double text_width(const QString& text);
  void TextMatrix(double angle, double x, double y);
  static int CountOccurrences(const QString& text, const QString& find);
  void CellLine(const QString& text, double x, double y, double w, double h, const QString& link);
  QByteArray UnderlineText(bool in_cell, const QString& text, double x, double y);

  // links
  void CheckLink(const QString& link, const QString& kind, double x, double y);
  void AddLink(double x, double y, int w, int h, const QString& text, const QString& link);
  void PutBookmarks();

  // images
  bool image_name_ok(const QString& name);
  std::optional<std::pair<long, long>> ReadJpegInfo(const QString& name);
  void PutImages(int n);

  // document
  void PutHeader();
  void PutInfo();
  void PutResources();
  void PutFonts();
  void PutFontObject(const QByteArray& subtype, const QString& base_font, const QByteArray& encoding);
  void PutPages();
  void PutPageObjects(int page);
  void PutCatalog();
  void BeginStream();
  void close_stream(bool with_markers);
  void EndStream();
  void PutXref();
  static void AppendLine(QByteArray& buffer, const QByteArray& text);
  void write_line(const QByteArray& text);
  void write_block(const QByteArray& block, int obj_num, qsizetype header_pos);
  int NewObject();
  void ensure_page_size(int page);
  double page_height() const;
  void refuse(const QString& topic, const QString& text, const char* icon = "crit");

  // fields (the order of the writer's declaration, where it matters)
  QString afm_folder_;
  std::vector<Bookmark> bookmarks_;
  int bookmark_index_ = 0;
  std::vector<int> page_object_numbers_;  // 1-based
  std::unique_ptr<QFile> out_file_;
  QString out_path_;
  QStringList font_names_;
  // Widths of each metric file read so far in this document: a report measures thousands of
  // texts, and the files do not change while it is written.
  std::map<QString, std::array<int, 256>> widths_read_;
  int font_index_ = 1;
  int page_index_ = 1;
  double scale_ = 72.0 / 2.54;
  int page_format_ = 1;
  double word_spacing_ = 0;
  double cur_x_ = 0, cur_y_ = 0;
  double link_width_ = 0, link_height_ = 0;
  double cell_link_x_ = 0, cell_link_y_ = 0;
  QString link_text_, link_object_;
  long link_rect_width_ = 0;
  QString font_family_;
  QByteArray text_colour_ = "0 g";
  QByteArray line_colour_ = "0 G";
  QByteArray draw_colour_ = "0 g";
  QString align_;
  QString border_;
  bool fill_ = false;
  QByteArray line_style_;
  double line_width_ = 0.567;
  QString draw_mode_;
  QVariant zoom_mode_, layout_mode_, viewer_preferences_;
  bool has_viewer_preferences_ = false;
  bool has_watermark_ = false;
  QString watermark_;
  double angle_ = 0;
  QString font_name_;
  int font_size_ = 0;
  bool underline_ = false, italic_ = false, bold_ = false;
  bool confirm_ = false, view_ = false, thumbnails_ = false, outlines_ = false;
  bool link_pending_ = false;
  int left_margin_ = 1, top_margin_ = 1, right_margin_ = 1, bottom_margin_ = 1;
  int cell_margin_ = 3;
  QString file_name_;
  QString title_;
  int page_count_ = 0;
  int page_link_count_ = 0;
  QString author_, creator_, keywords_, subject_, producer_;
  int pages_object_ = 0, resources_object_ = 0, catalog_object_ = 0;
  int font_count_ = 0, page_object_count_ = 0, image_count_ = 0;
  std::vector<double> page_widths_, page_heights_;  // 1-based
  int object_number_ = 0;
  long long byte_count_ = 0;
  std::vector<long long> offsets_;  // by object number
  std::vector<int> page_content_objects_;  // 1-based; empty before begin_document
  std::map<std::pair<int, int>, LinkRecord> links_;  // (page, link number)
  std::vector<double> media_widths_, media_heights_;
  std::vector<int> font_object_numbers_;  // 1-based
  std::vector<JpegInfo> images_;  // 1-based
  std::vector<bool> page_has_links_;
  std::vector<int> page_link_counts_;
  QByteArray object_buffer_;
  QByteArray page_buffer_;
  qsizetype stream_start_ = 0;
  bool begun = false;
};
