// The report designer: the report drawn as designed (DesignCanvas), where
// objects are selected, moved and resized with the mouse or the arrow keys
// and bands get their height by dragging their lower edge; the page, band
// and object tree; a property table for the selection (position and size,
// font, alignment, wrapping and growing, formats, barcode kinds, page size
// and margins, band heights); a formatting bar; new memo, barcode, QR, line
// and picture objects; a live preview, a full preview with the data the
// caller gives, and printing from the designer.
//
//   report::DesignerOptions options;
//   options.printer = Form3->POS_YAZICI;
//   options.previewData = [](report::Report& copy) { ...bind the last sale... };
//   report::DesignerWindow designer(dm1->frxReport2, "report/fis.fr3", options, this);
//   designer.exec();
//
// It edits the given report in place; "Kaydet" writes it to the template.
// Closing with unsaved changes asks whether to save them; changes not saved
// are dropped (the report goes back to its design as loaded).
//
// Typed text keeps its case: every field carries the program's keep-case
// mark, so the capitals filter leaves template texts as typed.
#pragma once

#include "platform/report/design_canvas.h"
#include "platform/report/report.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

struct DesignerOptions {
    QString printer; // where "Yazdır" prints by default ("" = the default printer)
    // Binds the data the preview and a print from the designer show, on a copy
    // of the report. Empty: the designed texts, fields shown as [NAME].
    std::function<void(Report&)> previewData;
};

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(Report& report, const QString& templatePath, QWidget* parent = nullptr);
    DesignerWindow(Report& report, const QString& templatePath, const DesignerOptions& options,
                   QWidget* parent = nullptr);

    // Properties of the selection, as rows of the property table. Which rows
    // show depends on what is selected: an object (by its kind), a band or a
    // page. Values are typed as the table shows them: millimetres and points
    // with a decimal comma, "Evet"/"Hayır", "Sol"/"Orta"/"Sağ",
    // "Üst"/"Orta"/"Alt", "EAN-13"/"EAN-8"/"Code 128"/"QR",
    // "Düz"/"Kesikli"/"Noktalı", rotations 0/90/180/270.
    enum Row {
        Name,
        Text,
        X,
        Y,
        Width,
        Height,
        FontName,
        FontSize,
        Bold,
        Italic,
        Underline,
        Align,
        VerticalAlign,
        WordWrap,
        AutoHeight,
        Frame,
        Rotation,
        Visible,
        Format,
        BarcodeKind,
        ShowText,
        CalcChecksum,
        PictureFile,
        KeepAspect,
        LineWidth,
        LineStyle,
        BandName,
        BandHeight,
        BandSource,
        BandRows,
        BandVisible,
        PageWidth,
        PageHeight,
        PageRoll,
        MarginLeft,
        MarginTop,
        MarginRight,
        MarginBottom,
        Columns,
    };

    bool selectObject(const QString& name); // false when the report has no such object
    Object* selectedObject() const;
    bool selectBand(const QString& bandName); // case ignored
    Band* selectedBand() const;
    bool selectPage(int index);
    // Applies a property to the selection as if typed into the table.
    void setProperty(Row row, const QString& value);
    QString property(Row row) const; // as the table shows it; "" when it does not apply

    enum class NewObject { Memo, Barcode, QrCode, Line, Picture };
    // Adds an object to the selected band (the selected object's band, else
    // the first band) and selects it. A picture asks for its image file.
    Object* addObject(NewObject kind);
    void deleteSelected();

    bool save(); // errors are shown through ui::dialogs()
    bool isModified() const { return modified_; }
    void refreshPreview();
    // The preview window with the caller's data; its print button prints on
    // the designer's printer.
    void showPreview();
    // Prints the design as it stands (saved or not) with the caller's data.
    bool printTo(const QString& printerName);
    QString templatePath() const { return path_; }
    DesignCanvas* canvas() const { return canvas_; }

    void done(int result) override; // asks before unsaved changes are dropped

private:
    void buildUi();
    void buildFormatBar(QHBoxLayout* bar);
    void markKeepCase();
    void fillTree();
    void fillProperties();
    void fillFormatBar();
    void onCellChanged(int row, int column);
    void changed(bool structure);
    void onCanvasObject(const QString& name);
    void onCanvasBand(BandRef band);
    void onTreeItem(QTreeWidgetItem* item);
    Band* targetBand();
    QString freeName(const QString& stem) const;
    Report previewCopy() const;
    QList<Row> rowsForSelection() const;
    void applyObject(Row row, const QString& value);
    void applyBand(Row row, const QString& value);
    void applyPage(Row row, const QString& value);

    Report& report_;
    QString path_;
    DesignerOptions options_;
    QString selected_;
    BandRef band_;
    int page_ = -1; // a selected page (rows of the page)
    bool filling_ = false;
    bool modified_ = false;

    QTreeWidget* tree_ = nullptr;
    QTableWidget* props_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    DesignCanvas* canvas_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* preview_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    QComboBox* printer_ = nullptr;
    QFontComboBox* fontBox_ = nullptr;
    QDoubleSpinBox* sizeBox_ = nullptr;
    QToolButton* boldButton_ = nullptr;
    QToolButton* italicButton_ = nullptr;
    QToolButton* underlineButton_ = nullptr;
    QToolButton* alignButtons_[3] = {};
    QCheckBox* wrapBox_ = nullptr;
    QCheckBox* growBox_ = nullptr;
};

} // namespace report
