/*
 * Builds and runs the report designer dialog: a toolbar, a font and alignment bar, a tree of
 * pages, bands and objects, a property table with a text box, and tabs holding the design canvas
 * and a live preview. What is selected lives in three fields: selected_ (an object name), band_ (a
 * BandRef) and page_ (a page index), and only one of them is active at a time. Each way of
 * selecting sets these fields and then refills the tree, the table and the format bar. Edits from
 * the table, the format bar and the canvas all pass through setProperty or changed(), which mark
 * the report modified, redraw the canvas, refill the views and restart the 250 ms preview timer.
 * Values travel as strings with comma decimals and yes/no words, and the filling_ flag keeps
 * refills from being read back as edits.
 */
#include "platform/report/designer.h"

#include "platform/os/seams.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Title of every warning, error and question box the designer shows.
const QString kTitle = QStringLiteral("Rapor Dizayn");

// The program's capitals filter leaves widgets with this mark alone.
const char* const kKeepCase = "kvKeepCase";

// Starts at 1 so that an item without kKindRole, such as the tree's root, reads as 0 and falls to
// the default case in onTreeItem.
enum ItemKind { PageItem = 1, BandItem, ObjectItem };
// Tree items use the name, kind, page and band roles. kRowRole is stored on the property table's
// vertical header items and holds a DesignerWindow::Row, which PropertyDelegate and onCellChanged
// read back.
constexpr int kNameRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kPageRole = Qt::UserRole + 2;
constexpr int kBandRole = Qt::UserRole + 3;
constexpr int kRowRole = Qt::UserRole + 4;

// Type label shown in brackets after a band's name in the tree; a type not listed gives an empty
// string.
QString bandTitle(BandType t) {
    switch (t) {
    case BandType::ReportTitle:
        return QStringLiteral("Rapor Başlığı");
    case BandType::PageHeader:
        return QStringLiteral("Sayfa Başlığı");
    case BandType::MasterData:
        return QStringLiteral("Veri");
    case BandType::PageFooter:
        return QStringLiteral("Sayfa Altı");
    case BandType::Summary:
        return QStringLiteral("Özet");
    }
    return QString();
}

// Kind label shown in brackets after each object's name in the tree.
QString kindTitle(Object::Kind k) {
    switch (k) {
    case Object::Kind::Memo:
        return QStringLiteral("Metin");
    case Object::Kind::Picture:
        return QStringLiteral("Resim");
    case Object::Kind::Line:
        return QStringLiteral("Çizgi");
    case Object::Kind::Barcode:
        return QStringLiteral("Barkod");
    }
    return QString();
}

// Header text of a property row. fillProperties also stores the Row itself in the header item, so
// the row order comes from rowsForSelection and not from these titles.
QString rowTitle(DesignerWindow::Row row) {
    using R = DesignerWindow;
    switch (row) {
    case R::Name:
        return QStringLiteral("Ad");
    case R::Text:
        return QStringLiteral("Metin");
    case R::X:
        return QStringLiteral("X (mm)");
    case R::Y:
        return QStringLiteral("Y (mm)");
    case R::Width:
        return QStringLiteral("Genişlik (mm)");
    case R::Height:
        return QStringLiteral("Yükseklik (mm)");
    case R::FontName:
        return QStringLiteral("Yazı Tipi");
    case R::FontSize:
        return QStringLiteral("Yazı Boyu");
    case R::Bold:
        return QStringLiteral("Kalın");
    case R::Italic:
        return QStringLiteral("İtalik");
    case R::Underline:
        return QStringLiteral("Altı Çizili");
    case R::Align:
        return QStringLiteral("Yatay Hizalama");
    case R::VerticalAlign:
        return QStringLiteral("Dikey Hizalama");
    case R::WordWrap:
        return QStringLiteral("Satır Kaydır");
    case R::AutoHeight:
        return QStringLiteral("Otomatik Yükseklik");
    case R::Frame:
        return QStringLiteral("Çerçeve");
    case R::Rotation:
        return QStringLiteral("Döndürme (°)");
    case R::Visible:
        return QStringLiteral("Görünür");
    case R::Format:
        return QStringLiteral("Biçim");
    case R::BarcodeKind:
        return QStringLiteral("Barkod Türü");
    case R::ShowText:
        return QStringLiteral("Rakamları Göster");
    case R::CalcChecksum:
        return QStringLiteral("Kontrol Hanesi Hesapla");
    case R::PictureFile:
        return QStringLiteral("Resim Dosyası");
    case R::KeepAspect:
        return QStringLiteral("Oranı Koru");
    case R::LineWidth:
        return QStringLiteral("Çizgi Kalınlığı (mm)");
    case R::LineStyle:
        return QStringLiteral("Çizgi Stili");
    case R::BandName:
        return QStringLiteral("Bant Adı");
    case R::BandHeight:
        return QStringLiteral("Bant Yüksekliği (mm)");
    case R::BandSource:
        return QStringLiteral("Veri Kaynağı");
    case R::BandRows:
        return QStringLiteral("Satır Sayısı");
    case R::BandVisible:
        return QStringLiteral("Bant Görünür");
    case R::PageWidth:
        return QStringLiteral("Sayfa Genişliği (mm)");
    case R::PageHeight:
        return QStringLiteral("Sayfa Yüksekliği (mm)");
    case R::PageRoll:
        return QStringLiteral("Rulo Kağıt");
    case R::MarginLeft:
        return QStringLiteral("Sol Kenar (mm)");
    case R::MarginTop:
        return QStringLiteral("Üst Kenar (mm)");
    case R::MarginRight:
        return QStringLiteral("Sağ Kenar (mm)");
    case R::MarginBottom:
        return QStringLiteral("Alt Kenar (mm)");
    case R::Columns:
        return QStringLiteral("Sütun Sayısı");
    }
    return QString();
}

// flag() writes the first entry for true and the second for false.
const QStringList kYesNo = {QStringLiteral("Evet"), QStringLiteral("Hayır")};
// Indexes here are HAlign values: property() uses the enum as an index and applyObject casts the
// index back, so the order must follow that enum. kVAligns does the same with VAlign.
const QStringList kAligns = {QStringLiteral("Sol"), QStringLiteral("Orta"), QStringLiteral("Sağ")};
const QStringList kVAligns = {QStringLiteral("Üst"), QStringLiteral("Orta"), QStringLiteral("Alt")};
// In the order of BarcodeType.
const QStringList kBarcodes = {QStringLiteral("EAN-8"), QStringLiteral("EAN-13"), QStringLiteral("Code 128"),
                               QStringLiteral("QR")};
// Indexed by LineObject::Style in both directions, in the same way as kAligns.
const QStringList kLineStyles = {QStringLiteral("Düz"), QStringLiteral("Kesikli"), QStringLiteral("Noktalı")};
// The only rotations accepted; applyObject stores the chosen entry's toInt(), so typing "45"
// leaves the rotation unchanged.
const QStringList kRotations = {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"),
                                QStringLiteral("270")};

// Rows stored as yes/no words. They are written with flag(), read with parseFlag(), and get the
// kYesNo drop-down in the table.
bool isFlag(DesignerWindow::Row row) {
    using R = DesignerWindow;
    switch (row) {
    case R::Bold:
    case R::Italic:
    case R::Underline:
    case R::WordWrap:
    case R::AutoHeight:
    case R::Frame:
    case R::Visible:
    case R::ShowText:
    case R::CalcChecksum:
    case R::KeepAspect:
    case R::BandVisible:
    case R::PageRoll:
        return true;
    default:
        return false;
    }
}

// Fixed choices for a row. An empty list makes PropertyDelegate fall back to a plain line editor.
QStringList choicesFor(DesignerWindow::Row row) {
    using R = DesignerWindow;
    if (isFlag(row)) return kYesNo;
    switch (row) {
    case R::Align:
        return kAligns;
    case R::VerticalAlign:
        return kVAligns;
    case R::BarcodeKind:
        return kBarcodes;
    case R::LineStyle:
        return kLineStyles;
    case R::Rotation:
        return kRotations;
    default:
        return {};
    }
}

// Formats millimetres (and font sizes) for display with a decimal comma and at most 6 significant
// digits, for example 12.5 becomes "12,5".
QString mm(double v) {
    return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Reverse of mm(): commas become dots before parsing, so "12,5" and "12.5" both give 12.5. On a
// parse failure *out is left untouched and false is returned, and callers then keep the old value.
bool parseMm(const QString& s, double* out) {
    bool ok = false;
    const double v = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok) *out = v;
    return ok;
}

// Turns a boolean into the matching kYesNo word.
QString flag(bool on) {
    return on ? kYesNo[0] : kYesNo[1];
}

// Case-insensitive after trimming. Only "E", "EVET", "TRUE" and "1" count as true, so " evet "
// gives true while any other word, including the second kYesNo entry, gives false.
bool parseFlag(const QString& s) {
    const QString t = s.trimmed().toUpper();
    return t == QLatin1String("E") || t == QLatin1String("EVET") || t == QLatin1String("TRUE") ||
           t == QLatin1String("1");
}

// Position of value in list, compared case-insensitively after trimming value, so " orta" matches
// index 1 of kAligns. Returns -1 when nothing matches, and every caller checks for that before
// casting.
int indexIn(const QStringList& list, const QString& value) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(value.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Editors of the property table: a list for rows with fixed choices, a line
// otherwise; both keep typed letters as they are.
class PropertyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Picks the editor from the Row kept in the row's vertical header item, so fillProperties must
    // set that header before the cell can be edited.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The delegate's parent is taken to be the property table, as the buildUi call that
        // creates it arranges.
        const auto* table = static_cast<const QTableWidget*>(this->parent());
        const auto row = DesignerWindow::Row(table->verticalHeaderItem(index.row())->data(kRowRole).toInt());
        const QStringList choices = choicesFor(row);
        QWidget* editor = nullptr;
        if (!choices.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->addItems(choices);
            editor = box;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // Editors are created after markKeepCase has run, so each one is marked here.
        editor->setProperty(kKeepCase, true);
        return editor;
    }
    // A cell text that is not among the choices gives findText -1, and the list then opens on its
    // first entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Writing the chosen text into the cell emits cellChanged, so choosing from the list reaches
    // onCellChanged and setProperty just like typing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Adds a toolbar push button to the bar, named so that it can be found by objectName.
QPushButton* barButton(QWidget* owner, QHBoxLayout* bar, const QString& objectName, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(objectName);
    b->setAutoDefault(false); // Enter belongs to the field being edited
    bar->addWidget(b);
    return b;
}

// Adds a checkable tool button for the format bar. Its checked state is driven by fillFormatBar.
QToolButton* toggle(QWidget* owner, QHBoxLayout* bar, const QString& objectName, const QString& text,
                    const QString& tip) {
    auto* b = new QToolButton(owner);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    bar->addWidget(b);
    return b;
}

} // namespace

// Uses default DesignerOptions, so there is no preview data hook and no preferred printer.
DesignerWindow::DesignerWindow(Report& report, const QString& templatePath, QWidget* parent)
    : DesignerWindow(report, templatePath, DesignerOptions(), parent) {}

DesignerWindow::DesignerWindow(Report& report, const QString& templatePath, const DesignerOptions& options,
                               QWidget* parent)
    : QDialog(parent), report_(report), path_(templatePath), options_(options) {
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowTitle(QStringLiteral("Rapor Dizayn - %1").arg(templatePath));
    resize(1300, 740);
    // buildUi must run first because the fill steps write into the widgets it creates.
    // markKeepCase runs last so that it reaches every child widget made before it.
    buildUi();
    fillTree();
    fillProperties();
    fillFormatBar();
    refreshPreview();
    markKeepCase();
}

// Lays out the toolbar, the format bar and a splitter whose left side stacks tree, property table
// and text box, with the canvas and preview tabs on the right, and then wires every signal.
void DesignerWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    QPushButton* saveButton = barButton(this, bar, QStringLiteral("btnSave"), QStringLiteral("Kaydet"));
    QPushButton* memoButton =
        barButton(this, bar, QStringLiteral("btnAddMemo"), QStringLiteral("Metin Ekle"));
    QPushButton* barcodeButton =
        barButton(this, bar, QStringLiteral("btnAddBarcode"), QStringLiteral("Barkod Ekle"));
    QPushButton* qrButton = barButton(this, bar, QStringLiteral("btnAddQr"), QStringLiteral("QR Ekle"));
    QPushButton* lineButton =
        barButton(this, bar, QStringLiteral("btnAddLine"), QStringLiteral("Çizgi Ekle"));
    QPushButton* pictureButton =
        barButton(this, bar, QStringLiteral("btnAddPicture"), QStringLiteral("Resim Ekle"));
    QPushButton* deleteButton = barButton(this, bar, QStringLiteral("btnDelete"), QStringLiteral("Sil"));
    QPushButton* pageButton =
        barButton(this, bar, QStringLiteral("btnPage"), QStringLiteral("Sayfa Ayarları"));
    bar->addStretch();
    QPushButton* previewButton =
        barButton(this, bar, QStringLiteral("btnPreview"), QStringLiteral("Önizleme"));
    printer_ = new QComboBox(this);
    printer_->setObjectName(QStringLiteral("cmbPrinter"));
    printer_->setMinimumContentsLength(12);
    // The printer list comes from os::printers(). options_.printer is preselected only when it
    // appears in that list; otherwise the first entry stays current.
    printer_->addItems(os::printers().names());
    if (const int i = printer_->findText(options_.printer); i >= 0) printer_->setCurrentIndex(i);
    bar->addWidget(printer_);
    QPushButton* printButton = barButton(this, bar, QStringLiteral("btnPrint"), QStringLiteral("Yazdır"));
    QPushButton* closeButton = barButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("Kapat"));
    layout->addLayout(bar);

    auto* formatBar = new QHBoxLayout;
    buildFormatBar(formatBar);
    layout->addLayout(formatBar);

    auto* split = new QSplitter(this);
    auto* left = new QSplitter(Qt::Vertical, split);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName(QStringLiteral("treeObjects"));
    tree_->setHeaderLabel(QStringLiteral("Sayfalar, bantlar ve nesneler"));
    // One value column; fillProperties sets the rows and their headers for each selection.
    props_ = new QTableWidget(0, 1, left);
    props_->setObjectName(QStringLiteral("tblProps"));
    props_->setHorizontalHeaderLabels({QStringLiteral("Değer")});
    props_->horizontalHeader()->setStretchLastSection(true);
    props_->setItemDelegate(new PropertyDelegate(props_));
    auto* textBox = new QWidget(left);
    auto* textLayout = new QVBoxLayout(textBox);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(
        new QLabel(QStringLiteral("Metin ([ALAN] veri alanı, [Date] tarih, [Time] saat):"), textBox));
    text_ = new QPlainTextEdit(textBox);
    text_->setObjectName(QStringLiteral("txtText"));
    textLayout->addWidget(text_);
    // Index 1 of the left splitter is the property table (the tree is 0 and the text box is 2), so
    // the table gets the larger share of height.
    left->setStretchFactor(1, 2);

    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("tabsView"));
    auto* canvasScroll = new QScrollArea(tabs_);
    canvasScroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget hands the canvas to the scroll area, as happens with
    // preview_ below.
    canvas_ = new DesignCanvas(report_);
    canvasScroll->setWidget(canvas_);
    tabs_->addTab(canvasScroll, QStringLiteral("Tasarım"));
    auto* previewScroll = new QScrollArea(tabs_);
    previewScroll->setBackgroundRole(QPalette::Dark);
    previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("lblPreview"));
    preview_->setWordWrap(true);
    previewScroll->setWidget(preview_);
    tabs_->addTab(previewScroll, QStringLiteral("Canlı Önizleme"));
    split->setStretchFactor(1, 1);
    split->setSizes({360, 940});
    layout->addWidget(split, 1);

    // Single-shot and restarted by every edit, so a run of quick edits gives one preview refresh
    // 250 ms after the last one.
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(250);
    connect(previewTimer_, &QTimer::timeout, this, &DesignerWindow::refreshPreview);

    // fillTree blocks this signal while it rebuilds, so only the user's own clicks in the tree
    // reach onTreeItem.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { onTreeItem(item); });
    connect(props_, &QTableWidget::cellChanged, this, &DesignerWindow::onCellChanged);
    // fillProperties sets the text box with filling_ raised, and this guard stops that from
    // counting as an edit. Only memos and barcodes take text. Unlike changed(), this path refills
    // neither the tree nor the property table, so the table's Text cell shows the old text until
    // the next refill.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_) return;
        Object* o = selectedObject();
        if (!o || (o->kind() != Object::Kind::Memo && o->kind() != Object::Kind::Barcode)) return;
        report_.setMemoText(o->name, text_->toPlainText());
        modified_ = true;
        canvas_->designChanged();
        previewTimer_->start();
    });
    connect(canvas_, &DesignCanvas::objectSelected, this, &DesignerWindow::onCanvasObject);
    connect(canvas_, &DesignCanvas::bandSelected, this, &DesignerWindow::onCanvasBand);
    // After a canvas drag the object may now sit in another band, so band_ is taken from the
    // canvas and the tree is rebuilt.
    connect(canvas_, &DesignCanvas::edited, this, [this] {
        band_ = canvas_->selectedBand();
        changed(true);
    });
    connect(canvas_, &DesignCanvas::deleteRequested, this, &DesignerWindow::deleteSelected);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(memoButton, &QPushButton::clicked, this, [this] { addObject(NewObject::Memo); });
    connect(barcodeButton, &QPushButton::clicked, this, [this] { addObject(NewObject::Barcode); });
    connect(qrButton, &QPushButton::clicked, this, [this] { addObject(NewObject::QrCode); });
    connect(lineButton, &QPushButton::clicked, this, [this] { addObject(NewObject::Line); });
    connect(pictureButton, &QPushButton::clicked, this, [this] { addObject(NewObject::Picture); });
    connect(deleteButton, &QPushButton::clicked, this, &DesignerWindow::deleteSelected);
    // Page settings open for the selected band's page, or for page 0 when no band is selected.
    connect(pageButton, &QPushButton::clicked, this, [this] {
        selectPage(band_.valid() ? band_.page : 0);
        props_->setFocus();
    });
    connect(previewButton, &QPushButton::clicked, this, &DesignerWindow::showPreview);
    connect(printButton, &QPushButton::clicked, this, [this] { printTo(printer_->currentText()); });
    // accept() goes through the done() override below, which asks about unsaved changes.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Font family, size, style toggles, three alignment buttons and two check boxes. Each one writes
// its value as text through setProperty.
void DesignerWindow::buildFormatBar(QHBoxLayout* bar) {
    fontBox_ = new QFontComboBox(this);
    fontBox_->setObjectName(QStringLiteral("cmbFont"));
    bar->addWidget(new QLabel(QStringLiteral("Yazı:"), this));
    bar->addWidget(fontBox_);
    sizeBox_ = new QDoubleSpinBox(this);
    sizeBox_->setObjectName(QStringLiteral("spnFontSize"));
    // Font size in points, 2 to 96, in half-point steps.
    sizeBox_->setRange(2, 96);
    sizeBox_->setDecimals(1);
    sizeBox_->setSingleStep(0.5);
    bar->addWidget(sizeBox_);
    boldButton_ = toggle(this, bar, QStringLiteral("btnBold"), QStringLiteral("K"), QStringLiteral("Kalın"));
    italicButton_ =
        toggle(this, bar, QStringLiteral("btnItalic"), QStringLiteral("İ"), QStringLiteral("İtalik"));
    underlineButton_ =
        toggle(this, bar, QStringLiteral("btnUnderline"), QStringLiteral("A"), QStringLiteral("Altı Çizili"));
    QFont f = boldButton_->font();
    f.setBold(true);
    boldButton_->setFont(f);
    f = italicButton_->font();
    f.setItalic(true);
    italicButton_->setFont(f);
    f = underlineButton_->font();
    f.setUnderline(true);
    underlineButton_->setFont(f);
    const char* const alignNames[3] = {"btnAlignLeft", "btnAlignCenter", "btnAlignRight"};
    const char* const alignTexts[3] = {"Sola", "Ortala", "Sağa"};
    for (int i = 0; i < 3; ++i) {
        alignButtons_[i] = toggle(this, bar, QString::fromLatin1(alignNames[i]),
                                  QString::fromUtf8(alignTexts[i]), QStringLiteral("Yatay hizalama"));
        // Uses clicked and not toggled: clicked is not emitted by the setChecked calls in
        // fillFormatBar, so this needs no filling_ guard. The button's label text is sent, and
        // applyObject maps it back to an HAlign with indexIn.
        connect(alignButtons_[i], &QToolButton::clicked, this, [this, i] { setProperty(Align, kAligns[i]); });
    }
    wrapBox_ = new QCheckBox(QStringLiteral("Satır Kaydır"), this);
    wrapBox_->setObjectName(QStringLiteral("chkWordWrap"));
    growBox_ = new QCheckBox(QStringLiteral("Otomatik Yükseklik"), this);
    growBox_->setObjectName(QStringLiteral("chkAutoHeight"));
    bar->addWidget(wrapBox_);
    bar->addWidget(growBox_);
    bar->addStretch();

    // fillFormatBar's setCurrentFont, setValue and setChecked emit these signals. The filling_
    // guard keeps those programmatic changes from being written back to the object.
    connect(fontBox_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!filling_) setProperty(FontName, font.family());
    });
    connect(sizeBox_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The size passes through mm(), so 10.5 arrives as "10,5" and parseMm reads it back.
        if (!filling_) setProperty(FontSize, mm(v));
    });
    connect(boldButton_, &QToolButton::toggled, this, [this](bool on) {
        if (!filling_) setProperty(Bold, flag(on));
    });
    connect(italicButton_, &QToolButton::toggled, this, [this](bool on) {
        if (!filling_) setProperty(Italic, flag(on));
    });
    connect(underlineButton_, &QToolButton::toggled, this, [this](bool on) {
        if (!filling_) setProperty(Underline, flag(on));
    });
    connect(wrapBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) setProperty(WordWrap, flag(on));
    });
    connect(growBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) setProperty(AutoHeight, flag(on));
    });
}

void DesignerWindow::markKeepCase() {
    // Called with the QObject prefix because DesignerWindow's own setProperty(Row, QString) hides
    // QObject::setProperty.
    QObject::setProperty(kKeepCase, true);
    for (QWidget* w : findChildren<QWidget*>())
        w->setProperty(kKeepCase, true);
}

// ---- Tree, property table and format bar -------------------------------------

void DesignerWindow::fillTree() {
    // The tree is rebuilt from the report every time; the item that matches the current selection
    // is found during the rebuild and made current.
    const QSignalBlocker quiet(tree_); // rebuilding must not change the selection
    tree_->clear();
    // The root item has no kind role, so clicking it changes nothing.
    auto* root =
        new QTreeWidgetItem(tree_, {report_.name.isEmpty() ? QStringLiteral("Rapor") : report_.name});
    QTreeWidgetItem* current = nullptr;
    for (int pi = 0; pi < int(report_.pages.size()); ++pi) {
        const Page& p = report_.pages[pi];
        // A roll page shows only its width, because its height is not shown for rolls.
        const QString size = p.roll ? QStringLiteral("%1 mm rulo").arg(mm(p.width))
                                    : QStringLiteral("%1 × %2 mm").arg(mm(p.width), mm(p.height));
        auto* pageItem = new QTreeWidgetItem(root, {QStringLiteral("%1 (%2)").arg(p.name, size)});
        pageItem->setData(0, kKindRole, PageItem);
        pageItem->setData(0, kPageRole, pi);
        // A page item is the current one only when a page is selected and neither an object nor a
        // band is.
        if (page_ == pi && selected_.isEmpty() && !band_.valid()) current = pageItem;
        for (int bi = 0; bi < int(p.bands.size()); ++bi) {
            const Band& b = p.bands[bi];
            QString title = QStringLiteral("%1 [%2]").arg(b.name, bandTitle(b.type));
            if (!b.dataSource.isEmpty()) title += QStringLiteral(" ← %1").arg(b.dataSource);
            auto* bandItem = new QTreeWidgetItem(pageItem, {title});
            bandItem->setData(0, kKindRole, BandItem);
            bandItem->setData(0, kPageRole, pi);
            bandItem->setData(0, kBandRole, bi);
            // A band item is the current one only while no object is selected.
            if (selected_.isEmpty() && band_ == BandRef{pi, bi}) current = bandItem;
            for (const auto& o : b.objects) {
                auto* item = new QTreeWidgetItem(
                    bandItem, {QStringLiteral("%1 (%2)").arg(o->name, kindTitle(o->kind()))});
                item->setData(0, kNameRole, o->name);
                item->setData(0, kKindRole, ObjectItem);
                if (!o->visible) item->setForeground(0, Qt::gray);
                // Names are matched case-insensitively, the same way selectObject and
                // deleteSelected match them. Objects hidden by their Visible property are drawn in
                // gray just above.
                if (o->name.compare(selected_, Qt::CaseInsensitive) == 0) current = item;
            }
        }
    }
    tree_->expandAll();
    // Setting the current item while signals are blocked does not call onTreeItem, which would
    // otherwise select again and rebuild the tree again.
    if (current) tree_->setCurrentItem(current);
}

// Turns a tree click into a selection. Object and page clicks go through selectObject and
// selectPage, which rebuild the tree. A band click updates the fields and the canvas in place and
// leaves the tree as it is, since that item is already current.
void DesignerWindow::onTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    switch (item->data(0, kKindRole).toInt()) {
    case ObjectItem:
        selectObject(item->data(0, kNameRole).toString());
        break;
    case BandItem: {
        selected_.clear();
        page_ = -1;
        band_ = {item->data(0, kPageRole).toInt(), item->data(0, kBandRole).toInt()};
        canvas_->selectBand(band_);
        fillProperties();
        fillFormatBar();
        break;
    }
    case PageItem:
        selectPage(item->data(0, kPageRole).toInt());
        break;
    default:
        break;
    }
}

// Rows shown in the table, in display order. An object wins over a band and a band wins over a
// page; with nothing selected the table is empty.
QList<DesignerWindow::Row> DesignerWindow::rowsForSelection() const {
    if (Object* o = selectedObject()) {
        switch (o->kind()) {
        case Object::Kind::Memo:
            return {Name,       Text,  X,        Y,         Width, Height,        FontName,
                    FontSize,   Bold,  Italic,   Underline, Align, VerticalAlign, WordWrap,
                    AutoHeight, Frame, Rotation, Visible,   Format};
        case Object::Kind::Barcode:
            return {Name,     Text,         X,        Y,        Width,  Height, BarcodeKind,
                    ShowText, CalcChecksum, FontSize, Rotation, Visible};
        case Object::Kind::Picture:
            return {Name, X, Y, Width, Height, PictureFile, KeepAspect, Rotation, Visible};
        case Object::Kind::Line:
            return {Name, X, Y, Width, Height, LineWidth, LineStyle, Visible};
        }
    }
    // selectedBand() is non-null only while no object and no page is selected.
    if (selectedBand()) return {BandName, BandHeight, BandSource, BandRows, BandVisible};
    if (page_ >= 0 && page_ < int(report_.pages.size()))
        return {PageWidth, PageHeight, PageRoll, MarginLeft, MarginTop, MarginRight, MarginBottom, Columns};
    return {};
}

// Current value of a row as display text. Rows that do not apply to the selected object's kind
// give an empty string, and so does a row that matches nothing selected.
QString DesignerWindow::property(Row row) const {
    if (Object* o = selectedObject()) {
        auto* memo = dynamic_cast<MemoObject*>(o);
        auto* barcode = dynamic_cast<BarcodeObject*>(o);
        auto* picture = dynamic_cast<PictureObject*>(o);
        auto* line = dynamic_cast<LineObject*>(o);
        switch (row) {
        case Name:
            return o->name;
        case Text:
            return memo ? memo->text : barcode ? barcode->text : QString();
        case X:
            return mm(o->rect.x());
        case Y:
            return mm(o->rect.y());
        case Width:
            return mm(o->rect.width());
        case Height:
            return mm(o->rect.height());
        case FontName:
            return memo ? memo->font.family : barcode ? barcode->font.family : QString();
        case FontSize:
            return memo ? mm(memo->font.size) : barcode ? mm(barcode->font.size) : QString();
        case Bold:
            return memo ? flag(memo->font.bold) : QString();
        case Italic:
            return memo ? flag(memo->font.italic) : QString();
        case Underline:
            return memo ? flag(memo->font.underline) : QString();
        case Align:
            // The enum value is used directly as the list index, which needs kAligns to follow
            // HAlign's order; the rows below do the same.
            return memo ? kAligns[int(memo->halign)] : QString();
        case VerticalAlign:
            return memo ? kVAligns[int(memo->valign)] : QString();
        case WordWrap:
            return memo ? flag(memo->wordWrap) : QString();
        case AutoHeight:
            return memo ? flag(memo->autoHeight) : QString();
        case Frame:
            return memo ? flag(memo->frame) : QString();
        case Rotation:
            return QString::number(o->rotation);
        case Visible:
            return flag(o->visible);
        case Format:
            return memo ? memo->format : QString();
        case BarcodeKind:
            return barcode ? kBarcodes[int(barcode->type)] : QString();
        case ShowText:
            return barcode ? flag(barcode->showText) : QString();
        case CalcChecksum:
            return barcode ? flag(barcode->calcChecksum) : QString();
        case PictureFile:
            // A picture carried inside the template shows a bracketed marker in place of a file
            // name. fillProperties spots the leading '(' and locks the cell.
            return picture ? (picture->data.isEmpty() ? picture->file : QStringLiteral("(şablonun içinde)"))
                           : QString();
        case KeepAspect:
            return picture ? flag(picture->keepAspect) : QString();
        case LineWidth:
            return line ? mm(line->width) : QString();
        case LineStyle:
            return line ? kLineStyles[int(line->style)] : QString();
        default:
            return QString();
        }
    }
    if (Band* b = selectedBand()) {
        switch (row) {
        case BandName:
            return b->name;
        case BandHeight:
            return mm(b->height);
        case BandSource:
            return b->dataSource;
        case BandRows:
            return QString::number(b->rowCount);
        case BandVisible:
            return flag(b->visible);
        default:
            return QString();
        }
    }
    if (page_ >= 0 && page_ < int(report_.pages.size())) {
        const Page& p = report_.pages[page_];
        switch (row) {
        case PageWidth:
            return mm(p.width);
        case PageHeight:
            return mm(p.height);
        case PageRoll:
            return flag(p.roll);
        case MarginLeft:
            return mm(p.marginLeft);
        case MarginTop:
            return mm(p.marginTop);
        case MarginRight:
            return mm(p.marginRight);
        case MarginBottom:
            return mm(p.marginBottom);
        case Columns:
            return QString::number(p.columns);
        default:
            return QString();
        }
    }
    return QString();
}

// Rebuilds the whole table for the current selection with filling_ raised, so writing the cells
// does not reach onCellChanged.
void DesignerWindow::fillProperties() {
    filling_ = true;
    const QList<Row> rows = rowsForSelection();
    props_->clearContents();
    props_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* header = new QTableWidgetItem(rowTitle(rows[i]));
        header->setData(kRowRole, int(rows[i]));
        props_->setVerticalHeaderItem(i, header);
        QString value = property(rows[i]);
        auto* item = new QTableWidgetItem(value);
        // Multi-line text is shown on one line with ¶ marks, and such a cell is locked so that the
        // marked text is never written back as the memo's text.
        const bool multiLine = rows[i] == Text && value.contains(QLatin1Char('\n'));
        if (multiLine) item->setText(value.replace(QLatin1Char('\n'), QStringLiteral(" ¶ ")));
        if (multiLine || (rows[i] == PictureFile && value.startsWith(QLatin1Char('('))))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable); // edited in the text box / by a new picture
        props_->setItem(i, 0, item);
    }
    Object* o = selectedObject();
    const bool hasText = o && (o->kind() == Object::Kind::Memo || o->kind() == Object::Kind::Barcode);
    text_->setEnabled(hasText);
    const QString text = hasText ? property(Text) : QString();
    // The box is rewritten only when its text differs, since setPlainText would otherwise reset
    // the cursor while the user is typing.
    if (text_->toPlainText() != text) text_->setPlainText(text);
    filling_ = false;
}

// Matches the format bar to the selection with filling_ raised. Memos enable every control;
// barcodes enable only the size box; other selections disable them all.
void DesignerWindow::fillFormatBar() {
    filling_ = true;
    auto* memo = dynamic_cast<MemoObject*>(selectedObject());
    auto* barcode = dynamic_cast<BarcodeObject*>(selectedObject());
    for (QWidget* w : std::initializer_list<QWidget*>{fontBox_, boldButton_, italicButton_, underlineButton_,
                                                      alignButtons_[0], alignButtons_[1], alignButtons_[2],
                                                      wrapBox_, growBox_})
        w->setEnabled(memo);
    sizeBox_->setEnabled(memo || barcode);
    // With no font, the family and size boxes keep whatever they showed before; only their enabled
    // state changes.
    const Font* font = memo ? &memo->font : barcode ? &barcode->font : nullptr;
    if (font) {
        fontBox_->setCurrentFont(QFont(font->family));
        sizeBox_->setValue(font->size);
    }
    // Toggles are cleared for anything that is not a memo, so a disabled button never shows as
    // checked.
    boldButton_->setChecked(memo && memo->font.bold);
    italicButton_->setChecked(memo && memo->font.italic);
    underlineButton_->setChecked(memo && memo->font.underline);
    for (int i = 0; i < 3; ++i)
        alignButtons_[i]->setChecked(memo && int(memo->halign) == i);
    wrapBox_->setChecked(memo && memo->wordWrap);
    growBox_->setChecked(memo && memo->autoHeight);
    filling_ = false;
}

// Only the value column is editable. The Row is read from the header item because the table's row
// numbers change with every selection.
void DesignerWindow::onCellChanged(int row, int column) {
    if (filling_ || column != 0) return;
    const Row key = Row(props_->verticalHeaderItem(row)->data(kRowRole).toInt());
    setProperty(key, props_->item(row, 0)->text());
}

// ---- Selection ------------------------------------------------------------------

Object* DesignerWindow::selectedObject() const {
    // Looked up by name on each call, so after a rename selected_ must hold the new name, as
    // applyObject ensures.
    return selected_.isEmpty() ? nullptr : report_.findObject(selected_);
}

Band* DesignerWindow::selectedBand() const {
    // Both an empty object selection and page_ < 0 are needed, since page_ ≥ 0 means the page
    // itself is selected and band_ may still hold an old value.
    return selected_.isEmpty() && page_ < 0 ? canvas_->band(band_) : nullptr;
}

// Returns false, changing nothing, when the report has no such object.
bool DesignerWindow::selectObject(const QString& objectName) {
    if (!report_.hasObject(objectName)) return false;
    // Keeps the name as the report stores it rather than as it was passed.
    selected_ = report_.findObject(objectName)->name;
    page_ = -1;
    // band_ tracks the object's band so that targetBand and the page button still know where the
    // object sits.
    band_ = canvas_->bandOf(selected_);
    canvas_->select(selected_);
    fillTree();
    fillProperties();
    fillFormatBar();
    return true;
}

// Band names are compared case-insensitively; the first match wins, pages in order and bands in
// order within each page.
bool DesignerWindow::selectBand(const QString& bandName) {
    for (int p = 0; p < int(report_.pages.size()); ++p)
        for (int b = 0; b < int(report_.pages[p].bands.size()); ++b)
            if (report_.pages[p].bands[b].name.compare(bandName, Qt::CaseInsensitive) == 0) {
                selected_.clear();
                page_ = -1;
                band_ = {p, b};
                canvas_->selectBand(band_);
                fillTree();
                fillProperties();
                fillFormatBar();
                return true;
            }
    return false;
}

// Clears both the object and the band selection on the canvas, since the canvas has no page
// selection of its own.
bool DesignerWindow::selectPage(int index) {
    if (index < 0 || index >= int(report_.pages.size())) return false;
    selected_.clear();
    band_ = BandRef();
    page_ = index;
    canvas_->select(QString());
    canvas_->selectBand(BandRef());
    fillTree();
    fillProperties();
    fillFormatBar();
    return true;
}

void DesignerWindow::onCanvasObject(const QString& objectName) {
    selectObject(objectName);
}

// The canvas has already selected the band itself, so only the designer's fields and views are
// updated here.
void DesignerWindow::onCanvasBand(BandRef band) {
    selected_.clear();
    page_ = -1;
    band_ = band;
    fillTree();
    fillProperties();
    fillFormatBar();
}

// ---- Editing ------------------------------------------------------------------------

void DesignerWindow::changed(bool structure) {
    // Every edit path ends here: it marks the design unsaved, redraws the canvas, refills the
    // views and restarts the preview timer. A structure change also rebuilds the tree.
    modified_ = true;
    canvas_->designChanged();
    // Selecting again after designChanged keeps the canvas on the right object, for example after
    // a rename has put a new name in selected_.
    if (!selected_.isEmpty()) canvas_->select(selected_);
    if (structure) fillTree();
    fillProperties();
    fillFormatBar();
    previewTimer_->start();
}

// Sends a row's text value to the selected object, band or page, in that order of precedence. With
// nothing selected the value is dropped.
void DesignerWindow::setProperty(Row row, const QString& value) {
    if (selectedObject())
        applyObject(row, value);
    else if (selectedBand())
        applyBand(row, value);
    else if (page_ >= 0)
        applyPage(row, value);
}

// Applies one row to the selected object. A value that fails to parse or to pass its check is
// simply not stored, and changed() still refills the table, so the cell shows the old value again.
void DesignerWindow::applyObject(Row row, const QString& value) {
    Object* o = selectedObject();
    auto* memo = dynamic_cast<MemoObject*>(o);
    auto* barcode = dynamic_cast<BarcodeObject*>(o);
    auto* picture = dynamic_cast<PictureObject*>(o);
    auto* line = dynamic_cast<LineObject*>(o);
    Font* font = memo ? &memo->font : barcode ? &barcode->font : nullptr;
    // Parsed once for every row; only the flag rows use it.
    const bool on = parseFlag(value);
    double v = 0;
    bool structure = false;
    switch (row) {
    // A rename is accepted when the trimmed name is not empty and is either the object's own name
    // (for a change of case only) or not used by another object. selected_ follows the new name.
    case Name:
        if (!value.trimmed().isEmpty() && (value.trimmed().compare(o->name, Qt::CaseInsensitive) == 0 ||
                                           !report_.hasObject(value.trimmed()))) {
            o->name = value.trimmed();
            selected_ = o->name;
            structure = true;
        } else {
            // After the warning the switch still falls through to changed(false), and that refill
            // puts the old name back in the cell.
            ui::dialogs().warning(kTitle, QStringLiteral("Bu ad kullanılamaz: \"%1\"").arg(value));
        }
        break;
    case Text:
        // The text goes through the report rather than being assigned here; this is the same call
        // the text box uses.
        report_.setMemoText(o->name, value);
        break;
    case X:
        if (parseMm(value, &v)) o->rect.moveLeft(v);
        break;
    case Y:
        if (parseMm(value, &v)) o->rect.moveTop(v);
        break;
    case Width:
        // Zero is allowed for width and height, which is what a new line uses as its height;
        // negative values are ignored.
        if (parseMm(value, &v) && v >= 0) o->rect.setWidth(v);
        break;
    case Height:
        if (parseMm(value, &v) && v >= 0) o->rect.setHeight(v);
        break;
    case FontName:
        // Memos and barcodes both have a font. For other kinds font is null and the value is
        // ignored.
        if (font && !value.trimmed().isEmpty()) font->family = value.trimmed();
        break;
    case FontSize:
        if (font && parseMm(value, &v) && v > 0) font->size = v;
        break;
    case Bold:
        if (memo) memo->font.bold = on;
        break;
    case Italic:
        if (memo) memo->font.italic = on;
        break;
    case Underline:
        if (memo) memo->font.underline = on;
        break;
    case Align:
        if (memo && indexIn(kAligns, value) >= 0) memo->halign = HAlign(indexIn(kAligns, value));
        break;
    case VerticalAlign:
        if (memo && indexIn(kVAligns, value) >= 0) memo->valign = VAlign(indexIn(kVAligns, value));
        break;
    case WordWrap:
        if (memo) memo->wordWrap = on;
        break;
    case AutoHeight:
        if (memo) memo->autoHeight = on;
        break;
    case Frame:
        if (memo) memo->frame = on;
        break;
    case Rotation:
        if (indexIn(kRotations, value) >= 0) o->rotation = kRotations[indexIn(kRotations, value)].toInt();
        break;
    // Visibility changes the gray colouring of the item in the tree, so the tree is rebuilt.
    case Visible:
        o->visible = on;
        structure = true;
        break;
    case Format:
        if (memo) memo->format = value;
        break;
    // Choosing QR also turns off the printed digits, and ShowText below cannot turn them back on
    // while the type is QR.
    case BarcodeKind:
        if (barcode && indexIn(kBarcodes, value) >= 0) {
            barcode->type = BarcodeType(indexIn(kBarcodes, value));
            if (barcode->type == BarcodeType::QrCode) barcode->showText = false;
        }
        break;
    case ShowText:
        if (barcode) barcode->showText = on && barcode->type != BarcodeType::QrCode;
        break;
    case CalcChecksum:
        if (barcode) barcode->calcChecksum = on;
        break;
    // A file name replaces any embedded picture data, so the cell loses its bracketed marker and
    // shows the file from then on.
    case PictureFile:
        if (picture) {
            picture->file = value.trimmed();
            picture->data.clear();
        }
        break;
    case KeepAspect:
        if (picture) picture->keepAspect = on;
        break;
    case LineWidth:
        if (line && parseMm(value, &v) && v > 0) line->width = v;
        break;
    case LineStyle:
        if (line && indexIn(kLineStyles, value) >= 0)
            line->style = LineObject::Style(indexIn(kLineStyles, value));
        break;
    // Rows outside this list return without calling changed(), so nothing is marked modified.
    default:
        return;
    }
    changed(structure);
}

// Applies one row to the selected band and always rebuilds the tree, because the tree shows band
// names and sources.
void DesignerWindow::applyBand(Row row, const QString& value) {
    Band* b = selectedBand();
    double v = 0;
    switch (row) {
    // Names must be unique over the bands of all pages, compared case-insensitively and ignoring
    // the band itself. An empty name is refused.
    case BandName: {
        const QString n = value.trimmed();
        bool taken = false;
        for (const Page& p : report_.pages)
            for (const Band& other : p.bands)
                if (&other != b && other.name.compare(n, Qt::CaseInsensitive) == 0) taken = true;
        if (n.isEmpty() || taken) {
            ui::dialogs().warning(kTitle, QStringLiteral("Bu ad kullanılamaz: \"%1\"").arg(value));
            break;
        }
        b->name = n;
        break;
    }
    case BandHeight:
        if (parseMm(value, &v) && v >= 0) b->height = v;
        break;
    case BandSource:
        b->dataSource = value.trimmed();
        break;
    // toInt() gives 0 for text it cannot parse, so "abc" passes the n >= 0 check and sets the row
    // count to 0.
    case BandRows:
        if (const int n = value.trimmed().toInt(); n >= 0) b->rowCount = n;
        break;
    case BandVisible:
        b->visible = parseFlag(value);
        break;
    default:
        return;
    }
    changed(true);
}

// Applies one row to page_, which selectPage has range-checked. The value is parsed once, and the
// number rows need it to be non-negative.
void DesignerWindow::applyPage(Row row, const QString& value) {
    Page& p = report_.pages[page_];
    double v = 0;
    const bool number = parseMm(value, &v) && v >= 0;
    switch (row) {
    case PageWidth:
        // Width must be positive; height and margins may be 0.
        if (number && v > 0) p.width = v;
        break;
    case PageHeight:
        if (number) p.height = v;
        break;
    case PageRoll:
        p.roll = parseFlag(value);
        break;
    case MarginLeft:
        if (number) p.marginLeft = v;
        break;
    case MarginTop:
        if (number) p.marginTop = v;
        break;
    case MarginRight:
        if (number) p.marginRight = v;
        break;
    case MarginBottom:
        if (number) p.marginBottom = v;
        break;
    case Columns:
        // Columns must be at least 1. Text that cannot be parsed gives 0 and is ignored.
        if (const int n = value.trimmed().toInt(); n >= 1) p.columns = n;
        break;
    default:
        return;
    }
    // Checked after every page edit: when the page's printableWidth is not positive, the left and
    // right margins are both reset to 0.
    if (p.printableWidth() <= 0) {
        ui::dialogs().warning(kTitle,
                              QStringLiteral("Kenar boşlukları sayfanın genişliğinden büyük olamaz."));
        p.marginLeft = p.marginRight = 0;
    }
    changed(true);
}

// Band that a new object goes into: the selected object's band, or else the selected band, or else
// the first band of the first page that has any bands. Gives nullptr when no page has bands.
Band* DesignerWindow::targetBand() {
    if (Band* b = canvas_->band(selectedObject() ? canvas_->bandOf(selected_) : band_)) return b;
    for (Page& p : report_.pages)
        if (!p.bands.empty()) return &p.bands.front();
    return nullptr;
}

// Smallest n ≥ 1 whose stem+n is free, so gaps are filled: with only Memo2 present, the result is
// Memo1.
QString DesignerWindow::freeName(const QString& stem) const {
    int n = 1;
    while (report_.hasObject(stem + QString::number(n)))
        ++n;
    return stem + QString::number(n);
}

// Adds a new object at the top-left corner of the target band, selects it and returns it. Returns
// nullptr when there is no band, when the picture choice is cancelled, or when the picture cannot
// be read.
Object* DesignerWindow::addObject(NewObject kind) {
    Band* band = targetBand();
    if (!band) {
        ui::dialogs().warning(kTitle, QStringLiteral("Raporda nesne eklenecek bant yok."));
        return nullptr;
    }
    // Widths are capped to the printable width of the page that holds the band, at least 1 mm. The
    // value 40 is used only if the band is not found on any page.
    double width = 40;
    for (const Page& p : report_.pages)
        for (const Band& b : p.bands)
            if (&b == band) width = std::max(1.0, p.printableWidth());
    Object* added = nullptr;
    switch (kind) {
    case NewObject::Memo: {
        MemoObject& m =
            band->add<MemoObject>(freeName(QStringLiteral("Memo")), QRectF(0, 0, std::min(30.0, width), 5));
        m.text = QStringLiteral("Yeni Metin");
        added = &m;
        break;
    }
    case NewObject::Barcode: {
        BarcodeObject& b = band->add<BarcodeObject>(freeName(QStringLiteral("BarCode")),
                                                    QRectF(0, 0, std::min(34.0, width), 12));
        b.type = BarcodeType::Ean13;
        b.text = QStringLiteral("869000000001");
        b.font.size = 7;
        added = &b;
        break;
    }
    case NewObject::QrCode: {
        // A QR code keeps its fixed 20 × 20 mm size and does not print digits.
        BarcodeObject& q = band->add<BarcodeObject>(freeName(QStringLiteral("QRCode")), QRectF(0, 0, 20, 20));
        q.type = BarcodeType::QrCode;
        q.showText = false;
        q.text = QStringLiteral("KAVRUN");
        added = &q;
        break;
    }
    case NewObject::Line: {
        // A new line spans the full printable width with zero height.
        LineObject& l = band->add<LineObject>(freeName(QStringLiteral("Line")), QRectF(0, 0, width, 0));
        added = &l;
        break;
    }
    // The file is chosen and checked before anything is added, so a cancel or a bad file leaves
    // the band untouched.
    case NewObject::Picture: {
        const QString file = ui::dialogs().openFile(QStringLiteral("Resim Seç"),
                                                    QDir::current().filePath(QStringLiteral("report")),
                                                    QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
        if (file.isEmpty()) return nullptr;
        QFile f(file);
        QByteArray data;
        if (f.open(QIODevice::ReadOnly)) data = f.readAll();
        // Data that QImage cannot decode, including a file that failed to open and so left data
        // empty, is refused.
        if (QImage::fromData(data).isNull()) {
            ui::dialogs().error(kTitle, QStringLiteral("Resim okunamadı: %1").arg(file));
            return nullptr;
        }
        PictureObject& pic =
            band->add<PictureObject>(freeName(QStringLiteral("Picture")), QRectF(0, 0, 20, 15));
        pic.data = data; // the template carries its picture
        added = &pic;
        break;
    }
    }
    // Every case either sets added or has returned already, so added is non-null here.
    selected_ = added->name;
    page_ = -1;
    band_ = canvas_->bandOf(selected_);
    changed(true);
    canvas_->select(selected_);
    return added;
}

// Removes the selected object from its band and leaves that band selected. Does nothing when no
// object is selected.
void DesignerWindow::deleteSelected() {
    const BandRef where = canvas_->bandOf(selected_);
    Band* band = canvas_->band(where);
    if (!band || selected_.isEmpty()) return;
    // Removes every object in that band whose name matches, case-insensitively. The unique_ptr
    // frees each one.
    std::erase_if(band->objects, [this](const std::unique_ptr<Object>& o) {
        return o->name.compare(selected_, Qt::CaseInsensitive) == 0;
    });
    selected_.clear();
    band_ = where;
    changed(true);
}

// ---- Saving, closing, previews and printing --------------------------------------

bool DesignerWindow::save() {
    // The template's folder is created first so that a new path can be saved.
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    if (!report_.saveToFile(path_)) {
        ui::dialogs().error(kTitle, report_.errorText());
        return false;
    }
    // Only a successful save clears modified_; after a failure the error is shown and the design
    // stays unsaved.
    report_.markDesign();
    modified_ = false;
    return true;
}

// Every way of closing comes here, including the Close button through accept(). With unsaved
// changes, a negative answer cancels the close, a positive one saves first, and zero throws the
// changes away.
void DesignerWindow::done(int result) {
    if (modified_) {
        const int answer = ui::dialogs().questionYesNoCancel(
            kTitle, QStringLiteral("Değişiklikler kaydedilmedi. Kaydedilsin mi?"));
        if (answer < 0) return;                 // stay in the designer
        if (answer > 0 && !save()) return;      // the error was shown; nothing is lost
        // Restores the report so that the caller does not keep the unsaved edits.
        if (answer == 0) report_.resetDesign(); // back to the design as loaded
        modified_ = false;
    }
    QDialog::done(result);
}

// Copy used for the preview dialog and for printing, so they never change the design. The
// previewData hook fills the copy when it is given; only without the hook is the copy made
// lenient.
Report DesignerWindow::previewCopy() const {
    Report copy = report_;
    if (options_.previewData)
        options_.previewData(copy);
    else
        copy.setLenient(true);
    return copy;
}

// Renders the first prepared page of a copy into the live preview tab. Unlike previewCopy, this
// copy is always made lenient, whether or not the hook is given.
void DesignerWindow::refreshPreview() {
    Report copy = report_;
    if (options_.previewData) options_.previewData(copy);
    copy.setLenient(true); // a half-made design still shows
    // With no pages and no error text a fixed message is shown; otherwise the report's error text
    // replaces the picture.
    if (!copy.prepare() || copy.pageCount() == 0) {
        preview_->setPixmap(QPixmap());
        preview_->setText(copy.pageCount() == 0 && copy.errorText().isEmpty()
                              ? QStringLiteral("Raporda sayfa yok.")
                              : copy.errorText());
        preview_->adjustSize();
        return;
    }
    preview_->setText(QString());
    // Only the first page is shown, at scale 1.5.
    preview_->setPixmap(QPixmap::fromImage(renderPage(copy.preparedPages().front(), 1.5)));
    preview_->adjustSize();
}

// Opens the modal preview for the copy with the printer chosen in the toolbar. When the dialog is
// not ready, the copy's error is shown and the dialog is never opened.
void DesignerWindow::showPreview() {
    Report copy = previewCopy();
    PreviewDialog dialog(copy, printer_->currentText(), false, this);
    if (!dialog.ready()) {
        ui::dialogs().error(kTitle, copy.errorText());
        return;
    }
    dialog.exec();
}

// Prints a preview copy to the named printer and shows the copy's error text when printing fails.
bool DesignerWindow::printTo(const QString& printerName) {
    Report copy = previewCopy();
    if (copy.printTo(printerName)) return true;
    ui::dialogs().error(kTitle, copy.errorText());
    return false;
}

} // namespace report
