/*
 * Builds the product sales screen: a date range defaulting to the last seven days, a barcode field
 * that takes digits only, three bold figure labels and a grid of sale lines. report() turns the
 * barcode into a product id, opens the lines query for that id and range, then fills the labels
 * from productFigures. Enter in the barcode field presses the report button. A double click on a
 * row opens the retail till through Form3's entry and loads the row's sale number into Form12.
 */
#include "reports/product_report.h"
#include "common/step_runner.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "reports/sales_queries.h"
#include "sales/retail_till.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm42* Form42 = nullptr;

namespace {
// Title of both messages report() can show.
const QString kTitle = QStringLiteral("Kavrun");

// A null figure shows as an empty label.
QString numberText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
} // namespace

TForm42::TForm42(QWidget* parent)
    : ReportFrame(QStringLiteral("Form42"), QStringLiteral("Ürün Satış Raporu"), parent) {
    const QDate today = os::clock().today();
    // The start date defaults to a week back, e.g. today the 15th gives the 8th.
    DateTimePicker1 = newDateEdit(QStringLiteral("DateTimePicker1"), today.addDays(-7));
    DateTimePicker2 = newDateEdit(QStringLiteral("DateTimePicker2"), today);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Key presses in the barcode field go through eventFilter below before the field sees them.
    Edit1->installEventFilter(this);
    addLabelled(QStringLiteral("Başlangıç Tarihi:"), DateTimePicker1, 0, 0);
    addLabelled(QStringLiteral("Bitiş Tarihi:"), DateTimePicker2, 0, 2);
    addLabelled(QStringLiteral("Barkod No:"), Edit1, 0, 4);
    SpeedButton1 = new QPushButton(QStringLiteral("Raporla"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    panelLayout()->addWidget(SpeedButton1, 0, 6);
    // Each figure label starts at "0" and in bold until a report fills it.
    auto figure = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("0"), Panel1);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    Label4 = figure("Label4");
    Label5 = figure("Label5");
    Label6 = figure("Label6");
    addLabelled(QStringLiteral("Listedeki Toplam:"), Label4, 1, 0);
    addLabelled(QStringLiteral("Toplam Stok:"), Label5, 1, 2);
    addLabelled(QStringLiteral("Toplam Satılan:"), Label6, 1, 4);
    panelLayout()->setColumnStretch(7, 1);

    ib1 = newQuery(QStringLiteral("ib1"));
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), ib1,
                      {data::Column::of("SATFATNO", "Fat.No", 70), data::Column::of("SATTARIHI", "Tarih", 85, "dd.mm.yyyy"),
                       data::Column::of("SATTIPI", "Öd.Türü", 70), data::Column::of("SATFIRMAADI", "Müşteri/Saat", 160),
                       data::Column::of("SFATURUNBARKOD", "Ürün Barkod", 110),
                       data::Column::of("SFATURUNAD", "Ürün AD", 220), data::Column::of("SFATMIKTAR", "Adet", 50),
                       data::Column::of("SFATTOPLAM", "Ürün.Top.", 80, "#####0.00"),
                       data::Column::of("SATGENELTOP", "Satış Top.", 80, "#####0.00")});
    // Adet (column 6) and Ürün.Top. (column 7) are summed; Satış Top. (column 8) has no footer
    // sum.
    cxGrid1->setFooterSum(6);
    cxGrid1->setFooterSum(7, QStringLiteral("#####0.00"));

    connect(SpeedButton1, &QPushButton::clicked, this, [this]() { report(); });
    connect(cxGrid1, &data::DataGrid::cellDoubleClicked, this, [this](int row, int, const QString&) {
        openSaleInTill(row);
    });
}

TForm42::~TForm42() {
    ib1->close();
    if (Form42 == this) Form42 = nullptr;
}

bool TForm42::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter or Return acts as the "Raporla" button and is consumed, so the field sees no key.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SpeedButton1->click();
            return true;
        }
        const bool editing = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Left ||
                             k->key() == Qt::Key_Right || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                             k->key() == Qt::Key_Home || k->key() == Qt::Key_End || k->key() == Qt::Key_Delete;
        const QString t = k->text();
        // A key counts as a digit only when it types exactly one character from 0 to 9.
        const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
        // Anything that is not a digit, an editing key or a Ctrl combination beeps and is
        // swallowed, e.g. "A" or a space; Ctrl combinations such as copy still reach the field.
        if (!digit && !editing && !(k->modifiers() & Qt::ControlModifier)) {
            QApplication::beep();
            return true;
        }
    }
    return ReportFrame::eventFilter(watched, event);
}

bool TForm42::report() {
    const QString code = Edit1->text();
    // A code shorter than 6 characters, e.g. "12345", is refused with a message before any
    // database work.
    if (code.size() < 6) {
        ui::dialogs().information(kTitle, QStringLiteral("Barkod 6 karakterden kısa olamaz."));
        return false;
    }
    const kv::Session s = shell::currentSession();
    // runStepValue gives an empty optional when the step fails, and value_or(false) treats that
    // like an unknown product or a failed open.
    const bool shown = ui::runStepValue([&] {
                           const std::optional<qint64> uid =
                               reports::sales::productByBarcode(*s.db, *s.tr, code);
                           if (!uid) {
                               ui::dialogs().information(kTitle, QStringLiteral("Ürün Bulunamadı."));
                               return false;
                           }
                           ib1->close();
                           ib1->setSQL(reports::sales::productLinesSql());
                           // The product id is bound as text.
                           ib::bindAll(*ib1, {{QStringLiteral("UID"), QString::number(*uid)},
                                              {QStringLiteral("tar1"), DateTimePicker1->date()},
                                              {QStringLiteral("tar2"), DateTimePicker2->date()}});
                           // If the lines query fails, the labels keep the figures of the previous
                           // report.
                           if (!openQuery(*ib1)) return false;
                           const reports::sales::ProductFigures f = reports::sales::productFigures(
                               *s.db, *s.tr, *uid, DateTimePicker1->date(), DateTimePicker2->date());
                           Label4->setText(numberText(f.listed));
                           Label5->setText(numberText(f.stock));
                           Label6->setText(numberText(f.sold));
                           return true;
                       }).value_or(false);
    if (!shown) return false;
    // Focus returns to the barcode field only after a report was shown, ready for the next code.
    Edit1->setFocus();
    return true;
}

bool TForm42::openSaleInTill(int row) {
    // No query is open, or the row is invalid.
    if (!ib1->active() || row < 0) return false;
    const qint64 satId = cxGrid1->value(row, QStringLiteral("SATFATNO")).toLongLong();
    // Without Form3 or a positive sale number (0 when the value does not convert) there is nothing
    // to open.
    if (!Form3 || satId <= 0) return false;
    // Through the till's entry: its right, its audit row, its placing.
    if (!Form3->openEntryOf<TForm12>() || !Form12) return false;
    // The sale is loaded only once the till has been opened through the entry and Form12 is set.
    Form12->satisYukle(satId);
    return true;
}
