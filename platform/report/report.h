// The band report engine.
//
// A Report is one or more design pages. A page has a paper size in
// millimetres (or roll paper: fixed width, height as long as the content),
// margins and optional label columns, and holds bands: report title, page
// header, master data (one band per row of a data source), page footer and
// summary. Bands hold named objects: memo (text with [FIELD] references and
// a display format), picture, line and barcode (EAN-8, EAN-13, Code 128, QR).
//
// Every position and size is in millimetres, relative to the band (objects)
// or to the printable area (bands). Fonts are in points.
//
// Screens fill objects by name before printing; names are matched without
// regard to case and a name the design lacks is skipped:
//
//   report::Report r = report::builtinInvoiceSlip();
//   r.loadFromFileIfExists("report/fis.fr3");          // a template replaces it
//   r.setDataSource("frxDBDataset1", source);
//   r.setMemoText("Memo2", title);
//   if (!r.printTo(posPrinter)) ui::dialogs().error("Kavrun", r.errorText());
//
// Failures (a broken template, an unknown field, a barcode that cannot be
// encoded, a printer that is not there) never throw: the call returns false,
// nothing is printed, and errorText() holds a Turkish message for the caller.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/report/datasource.h"

class QPrinter;
class QWidget;

namespace report {

// FastReport-era designs were measured in screen pixels (96 per inch).
inline double pxToMm(double px) { return px * 25.4 / 96.0; }

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class Object {
public:
    enum class Kind { Memo, Picture, Line, Barcode };
    virtual ~Object() = default;
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<Object> clone() const = 0;

    QString name;
    QRectF rect; // mm, relative to the band's top left
    bool visible = true;
    int rotation = 0; // 0, 90 or 270 (counter-clockwise)
};

class MemoObject : public Object {
public:
    Kind kind() const override { return Kind::Memo; }
    std::unique_ptr<Object> clone() const override { return std::make_unique<MemoObject>(*this); }

    QString text;   // may hold [FIELD], [Date], [Time], [Page], [TotalPages], [Object.Text]
    QString format; // display format applied to every value in the text ("%2.2n", "%2.2m", "#,##0.00₺")
    Font font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool autoHeight = false; // grows downwards to fit its text (the band grows with it)
    bool frame = false;      // a thin border
    QColor color = Qt::black;
};

class PictureObject : public Object {
public:
    Kind kind() const override { return Kind::Picture; }
    std::unique_ptr<Object> clone() const override { return std::make_unique<PictureObject>(*this); }

    QString file;    // relative to the current directory at print time; a missing file draws nothing
    QByteArray data; // embedded image (PNG/JPEG bytes); used when not empty
    bool keepAspect = true;
};

class LineObject : public Object {
public:
    enum class Style { Solid, Dash, Dot };
    Kind kind() const override { return Kind::Line; }
    std::unique_ptr<Object> clone() const override { return std::make_unique<LineObject>(*this); }

    // From the rect's top left to its bottom right; a zero height is a
    // horizontal line, a zero width a vertical one.
    double width = 0.2; // mm
    Style style = Style::Solid;
};

enum class BarcodeType { Ean8, Ean13, Code128, QrCode };

class BarcodeObject : public Object {
public:
    Kind kind() const override { return Kind::Barcode; }
    std::unique_ptr<Object> clone() const override { return std::make_unique<BarcodeObject>(*this); }

    BarcodeType type = BarcodeType::Ean13;
    QString text;            // digits or an expression such as [UBARKOD]
    bool showText = true;    // the digit line under the bars (never for QR)
    bool calcChecksum = true; // EAN: 12 (7) digits get their check digit; false requires all 13 (8)
    Font font;               // of the digit line
};

enum class BandType { ReportTitle, PageHeader, MasterData, PageFooter, Summary };

class Band {
public:
    Band() = default;
    Band(BandType t, const QString& n, double h) : type(t), name(n), height(h) {}
    Band(const Band& o);
    Band& operator=(const Band& o);
    Band(Band&&) = default;
    Band& operator=(Band&&) = default;

    template <class T> T& add(const QString& objectName, const QRectF& r) {
        auto obj = std::make_unique<T>();
        obj->name = objectName;
        obj->rect = r;
        T& ref = *obj;
        objects.push_back(std::move(obj));
        return ref;
    }

    BandType type = BandType::MasterData;
    QString name;
    double height = 5; // mm
    QString dataSource; // master data: the source's name; empty prints the band rowCount times
    int rowCount = 1;
    bool visible = true;
    std::vector<std::unique_ptr<Object>> objects;
};

class Page {
public:
    enum class ColumnFill { Across, Down };
    Band& addBand(BandType type, const QString& name, double height);
    Band* findBand(const QString& name);

    QString name = QStringLiteral("Page1");
    double width = 210, height = 297; // mm; height ignored for roll paper
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool roll = false; // endless paper: one page as long as its content
    // Label columns for master data: column count, their left offsets within
    // the printable area (empty = equal widths) and the fill order.
    int columns = 1;
    QList<double> columnPositions;
    double columnWidth = 0; // 0 = printable width / columns
    ColumnFill columnFill = ColumnFill::Across;
    std::vector<Band> bands;

    double printableWidth() const { return width - marginLeft - marginRight; }
    double columnLeft(int column) const;
    double effectiveColumnWidth() const;
};

// ---- Prepared output: what will be printed, page by page ----

struct BarcodeShape {
    QSizeF size;             // zint units (modules)
    std::vector<QRectF> bars;
    struct Text {
        QPointF pos; // baseline centre/left/right by halign
        double size;
        int halign; // 0 centre, 1 left, 2 right
        QString text;
    };
    std::vector<Text> texts;
};

struct PreparedItem {
    std::shared_ptr<const Object> object; // with its text resolved
    QRectF rect;                          // mm on the page (absolute)
    QString band;
    int row = -1; // data row for master data items
    std::shared_ptr<const BarcodeShape> barcode;
};

struct PreparedPage {
    QSizeF size; // mm
    QMarginsF margins; // the design's page margins (mm)
    bool roll = false;
    std::vector<PreparedItem> items;

    // Items of that object name (case ignored), in print order.
    std::vector<const PreparedItem*> itemsNamed(const QString& name) const;
    QStringList texts() const; // resolved memo texts, in print order
};

class Report {
public:
    Report();
    Report(const Report& o);
    Report& operator=(const Report& o);
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;
    ~Report();

    // ---- Design ----
    QString name; // shown in the preview and designer titles
    std::vector<Page> pages;
    Page& addPage(double widthMm, double heightMm, bool roll = false);

    Object* findObject(const QString& name) const; // case ignored; nullptr when absent
    bool hasObject(const QString& name) const { return findObject(name) != nullptr; }
    template <class T> T* find(const QString& objectName) const { return dynamic_cast<T*>(findObject(objectName)); }
    Band* findBand(const QString& name);

    // Text of a memo or barcode; skipped (false) when the design lacks it.
    bool setMemoText(const QString& name, const QString& text);
    QString memoText(const QString& name) const;
    bool setVisible(const QString& name, bool visible);
    bool setHeight(const QString& name, double mm);

    // The design that resetDesign() goes back to: taken by loadFromFile() and
    // setDesignFrom(), and by markDesign() (the built-in designs call it).
    void markDesign();
    void resetDesign();

    // ---- Templates (our XML format, see README.md) ----
    // Replaces the design with the file's. On failure the design is left as it
    // was, false is returned and errorText() says why.
    bool loadFromFile(const QString& path);
    // Loads the file when it exists; a missing file keeps the current design.
    // True unless an existing file is broken.
    bool loadFromFileIfExists(const QString& path);
    // For templates that are always loaded: a missing file leaves an empty
    // report (no pages), which prints nothing.
    bool loadFromFileOrEmpty(const QString& path);
    bool saveToFile(const QString& path) const;
    bool loadFromXml(const QByteArray& xml);
    QByteArray toXml() const;
    void clear(); // no pages; hooks, sources and variables stay

    // ---- Data ----
    // Sources and variables belong to the report component, not to its
    // design: they survive loading a template.
    void setDataSource(const QString& name, std::shared_ptr<DataSource> source);
    DataSource* dataSource(const QString& name) const;
    void setVariable(const QString& name, const QVariant& value); // [NAME] in memos
    void clearVariables();

    // Called before each master data row is laid out (after its row is
    // current), so code can change objects per row (the barcode type, say).
    using RowHook = std::function<void(Report&, int row)>;
    void setBeforeRow(RowHook hook) { beforeRow_ = std::move(hook); }

    // ---- Output ----
    bool prepare();
    const std::vector<PreparedPage>& preparedPages() const { return prepared_; }
    int pageCount() const { return int(prepared_.size()); }

    // Prints without a dialog on the named printer ("" = the default).
    bool printTo(const QString& printerName, int copies = 1);
    // Shows the print dialog preset to that printer; false when cancelled.
    bool printWithDialog(QWidget* parent, const QString& printerName, int copies = 1);
    // Prints the prepared pages on an already set-up printer.
    bool printOn(QPrinter& printer, int copies = 1);
    bool exportPdf(const QString& path);
    // The preview window, modal. Its print button prints on printerName,
    // through the print dialog when printDialog is set. False (and nothing
    // shown) when the report cannot be prepared. *printed says whether the
    // user printed from it and the print system took the job.
    bool showPreview(QWidget* parent, const QString& printerName = QString(), bool printDialog = true,
                     bool* printed = nullptr);

    QString errorText() const { return error_; }
    // What an outside system (the print server) said in its own words about
    // the last failure, for the box's details; empty when nothing.
    QString errorDetails() const { return errorDetails_; }
    // After a print that the print system took but holds (a stopped
    // printer that could not give the job back): what the user must know.
    QString noticeText() const { return notice_; }

    // The title a print job carries in the print system's queue (the sale
    // number, say); the report's name when not set. Belongs to the report
    // component: survives template loads.
    void setDocumentTitle(const QString& title) { documentTitle_ = title; }
    QString jobTitle() const { return documentTitle_.isEmpty() ? name : documentTitle_; }

    // Design preview: an unknown reference shows as "[NAME]", a band over a
    // source that is not bound prints once, a barcode that cannot be encoded
    // is left out. Never for real printing.
    void setLenient(bool on) { lenient_ = on; }
    bool lenient() const { return lenient_; }
    // Labels of many products: a barcode that cannot be encoded (a wrong
    // check digit, letters in an EAN) leaves its place empty on its page
    // and the report goes on; the last preparation's reasons, one per
    // barcode text, are in faultyBarcodes().
    void setSkipFaultyBarcodes(bool on) { skipFaultyBarcodes_ = on; }
    bool skipsFaultyBarcodes() const { return skipFaultyBarcodes_; }
    QStringList faultyBarcodes() const { return faultyBarcodes_; }

    // Used by the engine internals.
    QVariant resolveName(const QString& name, bool* found) const;
    void setError(const QString& text) const {
        error_ = text;
        errorDetails_.clear();
    }

private:
    friend class Layout;
    QVariant lookup(const QString& name, bool* found) const;
    QVariant sum(const QString& fieldRef, bool* found) const;
    bool noPages();
    bool paintOn(QPrinter& printer, int passes, const QMarginsF& printerMargins);
    std::vector<Page> design_;
    QString documentTitle_;
    QMap<QString, std::shared_ptr<DataSource>> sources_; // key: upper-case name
    QMap<QString, QVariant> variables_;                  // key: upper-case name
    RowHook beforeRow_;
    std::vector<PreparedPage> prepared_;
    mutable QString error_;
    mutable QString errorDetails_;
    QString notice_;
    QString missingTemplate_;
    bool lenient_ = false; // set by loadFromFileOrEmpty when the file was not there
    bool skipFaultyBarcodes_ = false;
    mutable QStringList faultyBarcodes_;

    // Layout state read by resolveName while preparing.
    DataSource* currentSource_ = nullptr;
    int currentRow_ = -1;
    int currentPage_ = 0;
    int totalPages_ = 0;
};

// The report's last failure in an error box under title: errorText(), with
// errorDetails() under the box's details when there are any.
void showError(const Report& r, const QString& title);

// Check digit of an EAN number (the digits without it).
int eanCheckDigit(const QString& digitsWithoutCheck);
// The barcode type a label should use for a product barcode: EAN-8 for 7-8
// digits, EAN-13 for 12-13 digits, Code 128 for anything else.
BarcodeType barcodeTypeFor(const QString& text);

} // namespace report
