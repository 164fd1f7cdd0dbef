#include "platform/report/designer.h"

#include "platform/report/render.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

QString bandTitle(BandType t) {
    switch (t) {
    case BandType::ReportTitle: return QStringLiteral("Rapor Başlığı");
    case BandType::PageHeader: return QStringLiteral("Sayfa Başlığı");
    case BandType::MasterData: return QStringLiteral("Veri");
    case BandType::PageFooter: return QStringLiteral("Sayfa Altı");
    case BandType::Summary: return QStringLiteral("Özet");
    }
    return QString();
}

QString kindTitle(Object::Kind k) {
    switch (k) {
    case Object::Kind::Memo: return QStringLiteral("Metin");
    case Object::Kind::Picture: return QStringLiteral("Resim");
    case Object::Kind::Line: return QStringLiteral("Çizgi");
    case Object::Kind::Barcode: return QStringLiteral("Barkod");
    }
    return QString();
}

const char* const kRowTitles[] = {"Ad", "Metin", "X (mm)", "Y (mm)", "Genişlik (mm)", "Yükseklik (mm)",
                                  "Yazı Boyu", "Kalın", "Görünür", "Biçim"};

QString mm(double v) { return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')); }

bool parseMm(const QString& s, double* out) {
    bool ok = false;
    const double v = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok) *out = v;
    return ok;
}

bool parseFlag(const QString& s) {
    const QString t = s.trimmed().toUpper();
    return t == QLatin1String("E") || t == QLatin1String("EVET") || t == QLatin1String("TRUE") || t == QLatin1String("1");
}

} // namespace

DesignerWindow::DesignerWindow(Report& report, const QString& templatePath, QWidget* parent)
    : QDialog(parent), report_(report), path_(templatePath) {
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowTitle(QStringLiteral("Rapor Dizayn - %1").arg(templatePath));
    resize(1100, 720);
    buildUi();
    fillTree();
    fillProperties();
    refreshPreview();
}

void DesignerWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& objectName, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(objectName);
        bar->addWidget(b);
        return b;
    };
    QPushButton* saveButton = button(QStringLiteral("btnSave"), QStringLiteral("Kaydet"));
    QPushButton* addButton = button(QStringLiteral("btnAddMemo"), QStringLiteral("Metin Ekle"));
    QPushButton* deleteButton = button(QStringLiteral("btnDelete"), QStringLiteral("Sil"));
    bar->addStretch();
    QPushButton* closeButton = button(QStringLiteral("btnClose"), QStringLiteral("Kapat"));
    layout->addLayout(bar);

    auto* split = new QSplitter(this);
    auto* left = new QSplitter(Qt::Vertical, split);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName(QStringLiteral("treeObjects"));
    tree_->setHeaderLabel(QStringLiteral("Sayfalar, bantlar ve nesneler"));
    props_ = new QTableWidget(RowCount, 1, left);
    props_->setObjectName(QStringLiteral("tblProps"));
    props_->setHorizontalHeaderLabels({QStringLiteral("Değer")});
    QStringList titles;
    for (const char* t : kRowTitles) titles << QString::fromUtf8(t);
    props_->setVerticalHeaderLabels(titles);
    props_->horizontalHeader()->setStretchLastSection(true);
    auto* scroll = new QScrollArea(split);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("lblPreview"));
    preview_->setWordWrap(true);
    scroll->setWidget(preview_);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        selected_ = item ? item->data(0, Qt::UserRole).toString() : QString();
        fillProperties();
    });
    connect(props_, &QTableWidget::cellChanged, this, &DesignerWindow::onCellChanged);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(addButton, &QPushButton::clicked, this, &DesignerWindow::addMemo);
    connect(deleteButton, &QPushButton::clicked, this, &DesignerWindow::deleteSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void DesignerWindow::fillTree() {
    const QSignalBlocker quiet(tree_); // rebuilding must not change the selection
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {report_.name.isEmpty() ? QStringLiteral("Rapor") : report_.name});
    QTreeWidgetItem* current = nullptr;
    for (const Page& p : report_.pages) {
        const QString size = p.roll ? QStringLiteral("%1 mm rulo").arg(mm(p.width))
                                    : QStringLiteral("%1 × %2 mm").arg(mm(p.width), mm(p.height));
        auto* pageItem = new QTreeWidgetItem(root, {QStringLiteral("%1 (%2)").arg(p.name, size)});
        for (const Band& b : p.bands) {
            QString title = QStringLiteral("%1 [%2]").arg(b.name, bandTitle(b.type));
            if (!b.dataSource.isEmpty()) title += QStringLiteral(" ← %1").arg(b.dataSource);
            auto* bandItem = new QTreeWidgetItem(pageItem, {title});
            for (const auto& o : b.objects) {
                auto* item = new QTreeWidgetItem(bandItem, {QStringLiteral("%1 (%2)").arg(o->name, kindTitle(o->kind()))});
                item->setData(0, Qt::UserRole, o->name);
                if (!o->visible) item->setForeground(0, Qt::gray);
                if (o->name.compare(selected_, Qt::CaseInsensitive) == 0) current = item;
            }
        }
    }
    tree_->expandAll();
    if (current) tree_->setCurrentItem(current);
}

Object* DesignerWindow::selectedObject() const {
    return selected_.isEmpty() ? nullptr : report_.findObject(selected_);
}

bool DesignerWindow::selectObject(const QString& objectName) {
    if (!report_.hasObject(objectName)) return false;
    selected_ = report_.findObject(objectName)->name;
    fillTree();
    fillProperties();
    return true;
}

void DesignerWindow::fillProperties() {
    filling_ = true;
    Object* o = selectedObject();
    auto* memo = dynamic_cast<MemoObject*>(o);
    auto* barcode = dynamic_cast<BarcodeObject*>(o);
    auto set = [this](int row, const QString& value, bool editable) {
        auto* item = new QTableWidgetItem(value);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        props_->setItem(row, 0, item);
    };
    set(Name, o ? o->name : QString(), o);
    set(Text, memo ? memo->text : barcode ? barcode->text : QString(), memo || barcode);
    set(X, o ? mm(o->rect.x()) : QString(), o);
    set(Y, o ? mm(o->rect.y()) : QString(), o);
    set(Width, o ? mm(o->rect.width()) : QString(), o);
    set(Height, o ? mm(o->rect.height()) : QString(), o);
    set(FontSize, memo ? mm(memo->font.size) : QString(), memo);
    set(Bold, memo ? (memo->font.bold ? QStringLiteral("Evet") : QStringLiteral("Hayır")) : QString(), memo);
    set(Visible, o ? (o->visible ? QStringLiteral("Evet") : QStringLiteral("Hayır")) : QString(), o);
    set(Format, memo ? memo->format : QString(), memo);
    filling_ = false;
}

void DesignerWindow::onCellChanged(int row, int column) {
    if (filling_ || column != 0) return;
    setProperty(Row(row), props_->item(row, 0)->text());
}

void DesignerWindow::setProperty(Row row, const QString& value) {
    Object* o = selectedObject();
    if (!o) return;
    auto* memo = dynamic_cast<MemoObject*>(o);
    double v = 0;
    switch (row) {
    case Name:
        if (!value.trimmed().isEmpty() &&
            (value.compare(o->name, Qt::CaseInsensitive) == 0 || !report_.hasObject(value.trimmed()))) {
            o->name = value.trimmed();
            selected_ = o->name;
        } else {
            ui::dialogs().warning(QStringLiteral("Rapor Dizayn"),
                                  QStringLiteral("Bu ad kullanılamaz: \"%1\"").arg(value));
        }
        break;
    case Text:
        report_.setMemoText(o->name, value);
        break;
    case X:
        if (parseMm(value, &v)) o->rect.moveLeft(v);
        break;
    case Y:
        if (parseMm(value, &v)) o->rect.moveTop(v);
        break;
    case Width:
        if (parseMm(value, &v) && v >= 0) o->rect.setWidth(v);
        break;
    case Height:
        if (parseMm(value, &v) && v >= 0) o->rect.setHeight(v);
        break;
    case FontSize:
        if (memo && parseMm(value, &v) && v > 0) memo->font.size = v;
        break;
    case Bold:
        if (memo) memo->font.bold = parseFlag(value);
        break;
    case Visible:
        o->visible = parseFlag(value);
        break;
    case Format:
        if (memo) memo->format = value;
        break;
    case RowCount:
        break;
    }
    fillTree();
    fillProperties();
    refreshPreview();
}

Band* DesignerWindow::bandOfSelected() const {
    for (Page& p : report_.pages)
        for (Band& b : p.bands)
            for (const auto& o : b.objects)
                if (o->name.compare(selected_, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

void DesignerWindow::addMemo() {
    Band* band = bandOfSelected();
    if (!band) {
        for (Page& p : report_.pages)
            if (!p.bands.empty()) {
                band = &p.bands.front();
                break;
            }
    }
    if (!band) {
        ui::dialogs().warning(QStringLiteral("Rapor Dizayn"), QStringLiteral("Raporda nesne eklenecek bant yok."));
        return;
    }
    int n = 1;
    while (report_.hasObject(QStringLiteral("Memo%1").arg(n))) ++n;
    MemoObject& m = band->add<MemoObject>(QStringLiteral("Memo%1").arg(n), QRectF(0, 0, 30, 5));
    m.text = QStringLiteral("Yeni Metin");
    selected_ = m.name;
    fillTree();
    fillProperties();
    refreshPreview();
}

void DesignerWindow::deleteSelected() {
    Band* band = bandOfSelected();
    if (!band) return;
    std::erase_if(band->objects,
                  [this](const std::unique_ptr<Object>& o) { return o->name.compare(selected_, Qt::CaseInsensitive) == 0; });
    selected_.clear();
    fillTree();
    fillProperties();
    refreshPreview();
}

bool DesignerWindow::save() {
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    if (!report_.saveToFile(path_)) {
        ui::dialogs().error(QStringLiteral("Rapor Dizayn"), report_.errorText());
        return false;
    }
    report_.markDesign();
    return true;
}

void DesignerWindow::refreshPreview() {
    Report copy = report_;
    copy.setLenient(true);
    if (!copy.prepare() || copy.pageCount() == 0) {
        preview_->setPixmap(QPixmap());
        preview_->setText(copy.pageCount() == 0 && copy.errorText().isEmpty() ? QStringLiteral("Raporda sayfa yok.")
                                                                               : copy.errorText());
        preview_->adjustSize();
        return;
    }
    preview_->setText(QString());
    preview_->setPixmap(QPixmap::fromImage(renderPage(copy.preparedPages().front(), 1.5)));
    preview_->adjustSize();
}

} // namespace report
