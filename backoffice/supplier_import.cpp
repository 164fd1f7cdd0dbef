/*
 * Reads a supplier's product list from the first sheet of an .xls or .xlsx workbook into the
 * string grid sg1, then matches, sorts, thins out and copies its rows. Row 0 and column 0 of sg1
 * are the fixed title row and row-number column, and most helpers leave them alone. excelSec and
 * loadWorkbook fill the grid through Xls_To_StringGrid. The matching then writes the product key
 * and a found mark into two fixed columns per row. One window at a time exists through the global
 * Form39, and it keeps its caller disabled while it is open.
 */
#include "backoffice/supplier_import.h"

#include "backoffice/child_window.h"
#include "backoffice/purchase_queries.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TForm39* Form39 = nullptr;

namespace {

// Grid columns that the matching writes and that a load heads. A sheet of 11 or more columns has
// its own titles in these grid columns replaced by the headings.
constexpr int kIdColumn = 11;
constexpr int kFoundColumn = 12;

// Cells outside the grid are ignored rather than added, so callers must size the grid first.
void setText(QTableWidget* grid, int row, int column, const QString& text) {
    if (row >= grid->rowCount() || column >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // The fixed row and column: grey, not editable.
    if (row == 0 || column == 0) {
        item->setBackground(QApplication::palette().button());
        // Leaving only ItemIsEnabled makes the fixed cells unselectable as well as read-only.
        item->setFlags(Qt::ItemIsEnabled);
    }
}

QString textOf(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

TForm39::TForm39(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form39"));
    setWindowTitle(QStringLiteral("Excel Data Al"));

    Label1 = new QLabel(QStringLiteral("Excel Kolonları: Barkod1 -Barkod 2 - Ürün Adı - Adet - Alış Fiyatı - İsk1 - "
                                       "İsk2 - İsk3 - KDH Matrahı Şeklinde Olmalıdır"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    auto* noCaption = new QLabel(QStringLiteral("Fatura No:"), this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));

    sg1 = new QTableWidget(1, 2, this);
    sg1->setObjectName(QStringLiteral("sg1"));
    sg1->horizontalHeader()->hide();
    sg1->verticalHeader()->hide();
    sg1->verticalHeader()->setDefaultSectionSize(22);
    sg1->horizontalHeader()->setDefaultSectionSize(70);
    sg1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the row matters here; the previous cell and the column are ignored.
    connect(sg1, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { rowSelected(row); });

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, Enter in the window does not press the first button.
        b->setAutoDefault(false);
        return b;
    };
    cxButton1 = button("cxButton1", QStringLiteral("Excel Seç"));
    cxButton2 = button("cxButton2", QStringLiteral("Ürün Eşleştir"));
    cxButton3 = button("cxButton3", QStringLiteral("DB Aç"));
    cxButton4 = button("cxButton4", QStringLiteral("Seçileni Sil"));
    cxButton6 = button("cxButton6", QStringLiteral("Ürünleri Ekle"));
    cxButton7 = button("cxButton7", QStringLiteral("Sırala (Brkd)"));
    connect(cxButton1, &QPushButton::clicked, this, [this] { excelSec(); });
    connect(cxButton2, &QPushButton::clicked, this, &TForm39::urunEslestir);
    connect(cxButton3, &QPushButton::clicked, this, &TForm39::dbAc);
    connect(cxButton4, &QPushButton::clicked, this, &TForm39::seciliSil);
    connect(cxButton7, &QPushButton::clicked, this, &TForm39::sirala);

    const kv::Session s = shell::currentSession();
    // The staging query runs on the session's connection and transaction and is owned by the form.
    ibExcel = new ib::Query(s.db, s.tr, this);
    ibExcel->setObjectName(QStringLiteral("ibExcel"));

    auto* top = new QHBoxLayout;
    top->addWidget(noCaption);
    top->addWidget(Label3);
    top->addStretch(1);
    for (QPushButton* b : {cxButton1, cxButton2, cxButton7, cxButton4, cxButton3, cxButton6}) top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addWidget(sg1, 1);
    resize(1000, 560);
}

TForm39::~TForm39() {
    ibExcel->close();
    // m_caller is a QPointer, so a caller destroyed meanwhile is simply skipped.
    if (m_caller) m_caller->setEnabled(true);
    // Clearing the global lets the next openFor build a new window instead of raising a deleted
    // one.
    if (Form39 == this) Form39 = nullptr;
}

TForm39* TForm39::openFor(QWidget* caller, qint64 alid) {
    // The caller is disabled before the window exists, and closeEvent or the destructor enables it
    // again.
    if (caller) caller->setEnabled(false);
    if (Form39) {
        backoffice::bringToFront(Form39);
    } else {
        Form39 = new TForm39;
        backoffice::showChildWindow(Form39);
        backoffice::centreOn(Form39, caller);
    }
    Form39->m_caller = caller;
    Form39->Label3->setText(QString::number(alid));
    return Form39;
}

void TForm39::closeEvent(QCloseEvent* event) {
    if (m_caller) m_caller->setEnabled(true);
    QWidget::closeEvent(event);
}

QString TForm39::cell(int row, int column) const {
    return textOf(sg1, row, column);
}

// ---------------------------------------------------------------- the grid functions

void TForm39::ClearStringGrid(QTableWidget* grid) {
    grid->clearContents();
}

bool TForm39::Xls_To_StringGrid(QTableWidget* AGrid, const QString& AXLSFile) {
    sheet::SheetTable table;
    QString error;
    if (!sheet::readFirstSheet(AXLSFile, &table, &error)) {
        ui::dialogs().error(ui::appTitle(), error);
        return false;
    }
    // The grid needs one more column than the sheet, because sheet column c lands in grid column
    // c+1. It also needs at least 13 columns so the key and found columns exist. Example: a
    // 9-column sheet gives max(10, 13) = 13 columns.
    const int columns = std::max(table.columnCount() + 1, kFoundColumn + 1);
    // An empty sheet still keeps the title row.
    AGrid->setRowCount(std::max(1, table.rowCount()));
    AGrid->setColumnCount(columns);
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) setText(AGrid, r, c + 1, table.cell(r, c));
        // Data rows are numbered 1, 2, ...; the sheet's first row stays the title row.
        if (r > 0) setText(AGrid, r, 0, QString::number(r));
    }
    setText(AGrid, 0, 0, QString());
    setText(AGrid, 0, kIdColumn, QStringLiteral("Ürün ID"));
    setText(AGrid, 0, kFoundColumn, QStringLiteral("Bulundu"));
    return true;
}

void TForm39::SortStringGrid(QTableWidget* GenStrGrid, int ThatCol) {
    const int rows = GenStrGrid->rowCount(), cols = GenStrGrid->columnCount();
    QList<QStringList> data;
    // Row 0 is left out of the copy, so the titles never move.
    for (int r = 1; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c) row << textOf(GenStrGrid, r, c);
        data << row;
    }
    // Rows with equal texts keep their order.
    std::stable_sort(data.begin(), data.end(), [ThatCol](const QStringList& a, const QStringList& b) {
        // QStringList::value gives "" for a missing column, so short rows sort first. The
        // comparison is textual, so "10" sorts before "9".
        return a.value(ThatCol).compare(b.value(ThatCol), Qt::CaseInsensitive) < 0;
    });
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols; ++c) setText(GenStrGrid, r, c, data.at(r - 1).at(c));
}

void TForm39::DeleteRow(QTableWidget* grid, int ARow) {
    // A currentRow of -1 (no selection) or 0 (the titles) is refused. Column 0 is not renumbered
    // after a removal.
    if (ARow < 1 || ARow >= grid->rowCount()) return;
    grid->removeRow(ARow);
}

void TForm39::AutoSizeCol(QTableWidget* grid, int Column) {
    const QFontMetrics fm(grid->font());
    int width = 0;
    for (int r = 0; r < grid->rowCount(); ++r) width = std::max(width, fm.horizontalAdvance(textOf(grid, r, Column)));
    // 12 pixels of padding, with 20 pixels as the narrowest column.
    grid->setColumnWidth(Column, std::max(20, width + 12));
}

// ---------------------------------------------------------------- steps

bool TForm39::excelSec() {
    // clearContents keeps the rows, so setRowCount(1) is needed to drop them. A cancelled dialog
    // therefore leaves only an empty title row.
    ClearStringGrid(sg1);
    sg1->setRowCount(1);
    const QString path = ui::dialogs().openFile(
        QStringLiteral("Excel Seç"), QDir::homePath(),
        QStringLiteral("Excel Dosyaları (*.xls *.xlsx);;Xls (*.xls);;Xlsx (*.xlsx)"));
    if (path.isEmpty()) return false;
    return loadWorkbook(path);
}

bool TForm39::loadWorkbook(const QString& path) {
    // The clearing is repeated here because loadWorkbook can be called without excelSec.
    ClearStringGrid(sg1);
    sg1->setRowCount(1);
    if (!Xls_To_StringGrid(sg1, path)) return false;
    for (int c = 0; c < sg1->columnCount(); ++c) AutoSizeCol(sg1, c);
    return true;
}

void TForm39::urunEslestir() {
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        // Each data row is matched by its first barcode, in grid column 1; empty barcodes keep
        // their earlier marks. Found-one writes the key and "E", none writes "0" and "H", several
        // write "X" twice.
        for (int r = 1; r < sg1->rowCount(); ++r) {
            const QString code = cell(r, 1);
            if (code.isEmpty()) continue;
            const QList<qint64> found =
                backoffice::purchases::productsWithBarcode(*s.db, *s.tr, code);
            if (found.isEmpty()) {
                setText(sg1, r, kIdColumn, QStringLiteral("0"));
                setText(sg1, r, kFoundColumn, QStringLiteral("H"));
            } else if (found.size() == 1) {
                setText(sg1, r, kIdColumn, QString::number(found.first()));
                setText(sg1, r, kFoundColumn, QStringLiteral("E"));
            } else {
                setText(sg1, r, kIdColumn, QStringLiteral("X"));
                setText(sg1, r, kFoundColumn, QStringLiteral("X"));
            }
        }
    });
}

void TForm39::dbAc() {
    // runStep wraps the open, as it does the matching.
    ui::runStep([&] { backoffice::purchases::openSupplierSheet(*ibExcel); });
}

void TForm39::seciliSil() {
    DeleteRow(sg1, sg1->currentRow());
}

void TForm39::sirala() {
    SortStringGrid(sg1, 1);
}

void TForm39::rowSelected(int row) {
    // currentCellChanged also reports -1 when the grid empties, and this check skips that together
    // with the title row.
    if (row < 1) return;
    const QString code = cell(row, 1);
    if (!code.isEmpty()) os::clipboard().setText(code);
}
