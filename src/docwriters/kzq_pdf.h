#pragma once
// kzqPDF: the program's own PDF 1.3 writer. The file is written while the document is built:
// header and information object at PDFBeginDoc, each page's content stream when the page is
// closed, everything else at PDFEndDoc. Fonts are the standard Type 1 fonts (never embedded);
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

class kzqPDF {
 public:
  kzqPDF();  // runs PDFInit
  ~kzqPDF();
  kzqPDF(const kzqPDF&) = delete;
  kzqPDF& operator=(const kzqPDF&) = delete;

  // ---- page setup and document properties ----
  void PDFPathConfiguration(const QString& folder);
  void PDFSetViewerPreferences(long value);
  void PDFSetZoomMode(long value);
  QVariant PDFGetZoomMode() const { return vZoomMode; }
  void PDFUseThumbs(bool on) { boThumbs = on; }
  void PDFUseOutlines(bool on) { boOutlines = on; }
  void PDFSetLayoutMode(long value);
  QVariant PDFGetLayoutMode() const { return vLayoutMode; }
  void PDFSetUnit(long value);
  QString PDFGetUnit() const;
  void PDFOrientation(long value);
  // A 32-bit whole number 0..4 (A4, A3, A5, Letter, Legal) or a QList<double> {width, height}
  // in points; anything else (a 16-bit number included) is refused with A4 as fallback.
  void PDFFormatPage(const QVariant& format);
  int PDFPageNumber() const { return iPageCount; }
  int PDFNbPage() const;
  void PDFProducer(const QString& s) { sProducer = s; }
  void PDFSubject(const QString& s) { sSubject = s; }
  void PDFKeywords(const QString& s) { sKeywords = s; }
  void PDFCreator(const QString& s) { sCreator = s; }
  void PDFAuthor(const QString& s) { sAuthor = s; }
  void PDFTitle(const QString& s) { sTitle = s; }
  void PDFFileName(const QString& name);
  QString PDFGetFileName() const { return sFileName; }
  void PDFConfirm(bool on) { boConfirm = on; }
  void PDFView(bool on) { boView = on; }
  void PDFPageHeight(double points);
  double PDFGetPageHeight() const;
  void PDFPageWidth(double points);
  double PDFGetPageWidth() const;
  void PDFSetLeftMargin(double v);
  double PDFGetLeftMargin() const { return iLeftMargin; }
  void PDFSetRightMargin(double v);
  double PDFGetRightMargin() const { return iRightMargin; }
  void PDFSetTopMargin(double v);
  double PDFGetTopMargin() const { return iTopMargin; }
  void PDFSetBottomMargin(double v);
  double PDFGetBottomMargin() const { return iBottomMargin; }
  void PDFSetCellMargin(double v);
  double PDFGetCellMargin() const { return iCellMargin; }
  void PDFSetMargins(int left, int top, int right = -1, int bottom = -1);
  int PDFGetX() const;
  int PDFGetY() const;

  // ---- graphics ----
  void PDFSetLineStyle(long value);
  void PDFSetLineWidth(double width) { dLineWidth = width; }
  void PDFSetDrawMode(long value);
  void PDFWatermark(const QString& text);
  // Colours: a QVariantList {red, green, blue}, a text "#RRGGBB", or a colour number with red
  // in its lowest byte.
  void PDFSetTextColor(const QVariant& colour);
  QString PDFGetTextColor() const { return QString::fromLatin1(sTextColor); }
  void PDFSetLineColor(const QVariant& colour);
  QString PDFGetLineColor() const { return QString::fromLatin1(sLineColor); }
  void PDFSetDrawColor(const QVariant& colour);
  QString PDFGetDrawColor() const { return QString::fromLatin1(sDrawColor); }
  void PDFDrawEllipse(double x, double y, double rx, double ry, const QString& link = QString());
  void PDFDrawPolygon(const QList<double>& points);
  void PDFDrawLineHor(double x, double y, double w);
  void PDFDrawLineVer(double x, double y, double h);
  void PDFDrawLine(double x1, double y1, double x2, double y2);
  void PDFDrawRectangle(double x, double y, double w, double h, const QString& link = QString());

  // ---- fonts and text ----
  void PDFSetFont(long str_Fontname, int in_FontSize, long str_Style);
  void PDFLoadAfm(const QString& sPathAFM);
  // Width in points of a text in the named font (the current font when the name is empty) at a
  // size. The first form writes the current font's name back into an empty name variable.
  double PDFGetStringWidth(const QString& str_Txt, QString& str_FName, int in_FSize);
  double PDFGetStringWidth(const QString& str_Txt, const QString& str_FName, int in_FSize);
  double PDFTextHeight() const { return iFontSize * dScale; }
  void PDFSetAlignement(long value);
  QString PDFGetAlignement() const;
  void PDFSetRotation(double angle) { dAngle = -angle; }
  void PDFTextOut(const QString& str_Text, double x = 0, double y = 0);
  void PDFSetBorder(long value);
  void PDFSetFill(bool fill) { boFill = fill; }
  void PDFCell(const QString& str_Text, double x, double y, double w, double h,
               const QString& URLLink = QString());

  // ---- links and bookmarks ----
  void PDFLink(double x, double y, const QString& text, const QString& link);
  void PDFSetBookmark(const QString& title, int level, double y);

  // ---- images ----
  double PDFImageWidth(const QString& pFileName);
  double PDFImageHeight(const QString& pFileName);
  // A size of 0 is computed from the image and written back into w or h.
  void PDFImage(const QString& pFileName, double x, double y, double& w, double& h,
                const QString& URLLink = QString());

  // ---- document ----
  void PDFBeginDoc();
  void PDFEndDoc();
  void PDFEndPage();
  void PDFNewPage();
  void PDFInit();

  // Read-only views for the report windows and tests.
  const QStringList& font_names() const { return aFontNames; }
  QString afm_folder() const { return sAfmFolder; }
  QString font_name() const { return sFontName; }
  int font_size() const { return iFontSize; }
  QString output_path() const { return sOutPath; }

  // The content of the page being drawn (bytes as they go into its stream).
  const QByteArray& page_content() const { return sPageBuffer; }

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
  QString sAfmFolder;
  std::vector<Bookmark> aBookmarks;
  int iBookmarkIndex = 0;
  std::vector<int> aPageObjNums;  // 1-based
  std::unique_ptr<QFile> oOutFile;
  QString sOutPath;
  QStringList aFontNames;
  int iFontIndex = 1;
  int iPageIndex = 1;
  double dScale = 72.0 / 2.54;
  int iSizePage = 1;
  double dWordSpacing = 0;
  double dCurX = 0, dCurY = 0;
  double dLinkWidth = 0, dLinkHeight = 0;
  double dCellLinkX = 0, dCellLinkY = 0;
  QString sLinkText, sLinkObject;
  long lLinkRectWidth = 0;
  QString sFontFamily;
  QByteArray sTextColor = "0 g";
  QByteArray sLineColor = "0 G";
  QByteArray sDrawColor = "0 g";
  QString sAlign;
  QString sBorder;
  bool boFill = false;
  QByteArray sLineStyle;
  double dLineWidth = 0.567;
  QString sDrawMode;
  QVariant vZoomMode, vLayoutMode, vViewerPref;
  bool boViewerPref = false;
  bool boWatermark = false;
  QString sWatermark;
  double dAngle = 0;
  QString sFontName;
  int iFontSize = 0;
  bool boUnderline = false, boItalic = false, boBold = false;
  bool boConfirm = false, boView = false, boThumbs = false, boOutlines = false;
  bool boLinkPending = false;
  int iLeftMargin = 1, iTopMargin = 1, iRightMargin = 1, iBottomMargin = 1;
  int iCellMargin = 3;
  QString sFileName;
  QString sTitle;
  int iPageCount = 0;
  int iPageLinkCount = 0;
  QString sAuthor, sCreator, sKeywords, sSubject, sProducer;
  int vPagesObj = 0, vResourcesObj = 0, vCatalogObj = 0;
  int vFontCount = 0, vPageObjCount = 0, vImageCount = 0;
  std::vector<double> aPageWidths, aPageHeights;  // 1-based
  int iObjNum = 0;
  long long lByteCount = 0;
  std::vector<long long> aOffsets;  // by object number
  std::vector<int> aPageContentObj;  // 1-based; empty before PDFBeginDoc
  std::map<std::pair<int, int>, LinkRecord> aLinks;  // (page, link number)
  std::vector<double> aMediaWidths, aMediaHeights;
  std::vector<int> aFontObjNums;  // 1-based
  std::vector<JpegInfo> aImages;  // 1-based
  std::vector<bool> aPageHasLinks;
  std::vector<int> aPageLinkCount;
  QByteArray sObjBuffer;
  QByteArray sPageBuffer;
  qsizetype vStreamStart = 0;
  bool begun = false;
};
