// The stock status TForm14 after a small ledger: the rebuild, the value sums
// and the margin, the minimum-stock colouring, the filters, both deletions
// (committed), the labels' PDF and the Excel export.
#include "tests/reports/report_env.h"
#include "tests/fixtures/window_input.h"

#include "backoffice/stock_queries.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/report/barcode.h"
#include "reports/stock_status.h"
#include "shell/mainform.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

struct StatusEnv : ReportEnv {
    StatusEnv() {
        addRow("URUNGRUP", {{"UGRUPNO", "GRUP1"}, {"UGRUPADI", "GIDA"}});
        addRow("URUNGRUP", {{"UGRUPNO", "GRUP1"}, {"UGRUPADI", "TEMİZLİK"}});
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10},
                          {"UDEPOALTSINIR", 5}, {"UGRUP1", "GIDA"}, {"UFIRMA", "ÇAYKUR"}});
        soap = addProduct({{"UBARKOD", "1234567"}, {"UAD", "SABUN"}, {"USONALFIYAT", 16}, {"USONSATFIY", 20},
                           {"UDEPOALTSINIR", 10}, {"UGRUP1", "TEMİZLİK"}, {"UFIRMA", "YILDIZ"}});
        salt = addProduct({{"UBARKOD", "TUZ-1"}, {"UAD", "TUZ"}, {"USONALFIYAT", 50}, {"USONSATFIY", 60},
                           {"UGRUP1", "GIDA"}});
        move(tea, "a", 100);
        move(tea, "s", -10);
        move(soap, "a", 5);
        move(salt, "s", -2);
    }
    void move(qint64 uid, const char* kind, int qty) {
        addRow("STOK", {{"STUID", QString::number(uid)}, {"STUAD", "x"}, {"STBARKOD", "x"}, {"STGTUR", kind},
                        {"STADET", qty}, {"STISTARIH", today()}, {"STASFNO", "T"}});
    }
    int rowOf(TForm14& f, qint64 uid) {
        for (int r = 0; r < f.stdr->recordCount(); ++r)
            if (f.cxGrid1->value(r, "STDRUID").toLongLong() == uid) return r;
        return -1;
    }
    qint64 tea = 0, soap = 0, salt = 0;
};

// A window standing for the till with its barcode box, shown before the
// stock status opens above it.
struct TillBeneath {
    QWidget window;
    QLineEdit* Edit3 = new QLineEdit(&window);
    TillBeneath() {
        window.setObjectName("Form12");
        window.setWindowTitle("Perakende Satış");
        Edit3->setObjectName("Edit3");
        window.show();
    }
};

QStringList names(TForm14& f) {
    QStringList out;
    for (int r = 0; r < f.stdr->recordCount(); ++r)
        out << f.cxGrid1->value(r, "STDRUAD").toString();
    return out;
}

} // namespace

TEST(StockStatus, RebuildValuesMarginAndColours) {
    StatusEnv env;
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(f->stokSay());
    ASSERT_EQ(f->stdr->recordCount(), 3);
    EXPECT_EQ(f->Label14->text(), "3");
    EXPECT_EQ(env.db.scalar("select min(STDRID) from STOKDRM").toInt(), 1);
    const int tea = env.rowOf(*f, env.tea), soap = env.rowOf(*f, env.soap), salt = env.rowOf(*f, env.salt);
    EXPECT_EQ(f->cxGrid1->value(tea, "STDRTOPLAM").toInt(), 90);
    EXPECT_EQ(f->cxGrid1->value(tea, "STDRTOPAL").toInt(), 100);
    EXPECT_EQ(f->cxGrid1->value(tea, "STDRTOPSAT").toInt(), -10);
    EXPECT_EQ(f->cxGrid1->value(salt, "STDRTOPLAM").toInt(), -2);

    // Stock × price over products with stock above 0; the negative one counts nowhere.
    EXPECT_EQ(f->Label9->text(), "1.000,00₺"); // 90 × 10 + 5 × 20
    EXPECT_EQ(f->Label8->text(), "800,00₺");   // 90 × 8 + 5 × 16
    EXPECT_EQ(f->Label3->text(), "880,00₺");   // entries × buying price
    EXPECT_EQ(f->Label4->text(), "100,00₺");   // exits × sale price, positive
    EXPECT_EQ(f->Label19->text(), "Kâr Marjı: % 25");
    // The footer sums the list's own columns, the negative stock included.
    EXPECT_EQ(f->cxGrid1->footerText(9), "700,00");
    EXPECT_EQ(f->cxGrid1->footerText(10), "880,00");

    // Below the minimum: white on red; at or above it: the stripes.
    const auto style = [&](int row) { return f->cxGrid1->rowStyle(f->cxGrid1->viewRow(row), false); };
    EXPECT_EQ(style(soap).background, QColor(Qt::red));
    EXPECT_EQ(style(soap).foreground, QColor(Qt::white));
    EXPECT_NE(style(tea).background, QColor(Qt::red));
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);
}

// "Stok Say" shows its progress list in a window of its own: when it closes,
// the stock status is the active window again with the keyboard on it, not
// the window that lay beneath (the till, another report).
TEST(StockStatus, TheRebuildLeavesTheScreenInFront) {
    StatusEnv env;
    TillBeneath till;
    ASSERT_TRUE(focusThroughWindow(till.Edit3));
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(focusThroughWindow(f->cxGrid1));
    f->Button3->click();
    ASSERT_EQ(f->stdr->recordCount(), 3);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), f->window());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(f->isAncestorOf(QApplication::focusWidget()));
}

// Stands in for a window manager, which this platform has not: a progress
// list that opens is activated, and when it closes the window that lay
// beneath it (the till) is, before the program goes on.
class WindowManager : public QObject {
public:
    explicit WindowManager(QWidget* beneath) : beneath_(beneath) { qApp->installEventFilter(this); }
    ~WindowManager() override { qApp->removeEventFilter(this); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    int progressShown = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<TWaitForm*>(o);
        if (!w || !w->isWindow()) return false;
        if (e->type() == QEvent::Show) {
            ++progressShown;
            w->activateWindow();
            QCoreApplication::processEvents();
        } else if (e->type() == QEvent::Hide) {
            beneath_->activateWindow();
            QCoreApplication::processEvents();
        }
        return false;
    }

private:
    QWidget* beneath_;
};

// "Stok Say" pressed by its key on the focused button, with the till open
// beneath: when the progress list closes the stock status comes to the
// front again, not the till, and the next key reaches it: Space again counts
// the stock anew, a product bought since included.
TEST(StockStatus, StokSayByKeysKeepsTheScreenInFrontAndTheKeysOnIt) {
    StatusEnv env;
    TillBeneath till;
    ASSERT_TRUE(focusThroughWindow(till.Edit3));
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(focusThroughWindow(f->Button3));
    WindowManager wm(&till.window);
    QWindow* win = f->window()->windowHandle();
    QTest::keyClick(win, Qt::Key_Space);
    ASSERT_EQ(f->stdr->recordCount(), 3);
    ASSERT_EQ(wm.progressShown, 1);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), f->window())
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    EXPECT_EQ(QApplication::focusWidget(), f->Button3);

    const qint64 sugar = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"USONALFIYAT", 20},
                                         {"USONSATFIY", 25}});
    env.move(sugar, "a", 4);
    QTest::keyClick(win, Qt::Key_Space);
    EXPECT_EQ(f->stdr->recordCount(), 4);
    EXPECT_EQ(QApplication::activeWindow(), f->window());
}

// A rebuild that takes seconds: the progress list stays on the screen with
// its lines, its bar runs and the seconds count up the whole time.
TEST(StockStatus, TheProgressMovesWhileTheRebuildRuns) {
    StatusEnv env;
    env.db.exec("create or alter procedure STOK_SAY as declare variable t0 timestamp; begin "
                "t0 = cast('NOW' as timestamp); "
                "while (datediff(millisecond from t0 to cast('NOW' as timestamp)) < 3500) do t0 = t0; "
                "delete from STOKDRM; end");
    TForm14* f = env.open(Form14);
    QSet<QString> seconds;
    int barShown = 0, looks = 0;
    QStringList lines;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!WaitForm || !WaitForm->busy()) return;
        ++looks;
        if (WaitForm->ProgressBar1->isVisible()) ++barShown;
        if (WaitForm->Label1->text().endsWith(" sn)")) seconds << WaitForm->Label1->text();
        lines.clear();
        for (int i = 0; i < WaitForm->ListBox1->count(); ++i)
            lines << WaitForm->ListBox1->item(i)->text();
    });
    look.start(100);
    ASSERT_TRUE(f->stokSay());
    look.stop();
    EXPECT_GE(looks, 20);
    EXPECT_EQ(barShown, looks);
    EXPECT_GE(seconds.size(), 3) << "0, 1 and 2 seconds at least";
    EXPECT_EQ(lines, (QStringList{"Data Hazırlanıyor..", "Stok Hazırlanıyor Lütfen Bekleyin.."}));
    EXPECT_EQ(WaitForm, nullptr);
}

TEST(StockStatus, Margin) {
    struct Case {
        QVariant cost, sale;
        const char* text;
    } cases[] = {{800.0, 1000.0, "Kâr Marjı: % 25"}, {0.0, 100.0, "Kâr Marjı: % "},
                 {QVariant(), QVariant(), "Kâr Marjı: % "}, {400.0, 502.0, "Kâr Marjı: % 26"}, // 125,5 to even
                 {400.0, 506.0, "Kâr Marjı: % 26"}, {1000.0, 800.0, "Kâr Marjı: % -20"}};
    for (const Case& c : cases)
        EXPECT_EQ(backoffice::stock::marginText(c.cost, c.sale), QString::fromUtf8(c.text)) << c.text;
}

TEST(StockStatus, TheFilters) {
    StatusEnv env;
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(f->stokSay());

    f->ComboBox2->setCurrentText("GIDA");
    ASSERT_TRUE(f->filterGroup());
    EXPECT_EQ(names(*f), (QStringList{"ÇAY", "TUZ"}));
    f->ComboBox2->setCurrentIndex(0);
    f->CheckBox1->setChecked(true);
    ASSERT_TRUE(f->filterGroup());
    EXPECT_EQ(names(*f), QStringList{"SABUN"});
    EXPECT_EQ(f->Label14->text(), "1");

    f->Edit1->setText("A");
    ASSERT_TRUE(f->filterName()); // no group: the name alone decides
    EXPECT_EQ(names(*f), (QStringList{"ÇAY", "SABUN"}));
    f->ComboBox2->setCurrentText("GIDA");
    ASSERT_TRUE(f->filterName());
    EXPECT_EQ(names(*f), QStringList{"ÇAY"});

    f->ComboBox2->setCurrentIndex(0);
    f->ComboBox1->setCurrentText("YIL");
    ASSERT_TRUE(f->filterSupplier());
    EXPECT_EQ(names(*f), QStringList{"SABUN"});
    f->ComboBox1->setCurrentText("ÇAY");
    f->CheckBox2->setChecked(true);
    ASSERT_TRUE(f->filterSupplier());
    EXPECT_TRUE(names(*f).isEmpty());
    EXPECT_EQ(f->Label14->text(), "0");
    // The value figures are over the whole table, whatever the list shows.
    EXPECT_EQ(f->Label9->text(), "1.000,00₺");

    ASSERT_TRUE(f->addDates());
    f->me4->setText("01.03.2024");
    ASSERT_TRUE(f->filterLastExit());
    EXPECT_EQ(names(*f), (QStringList{"ÇAY", "TUZ"}));
    f->me4->setText("29.02.2024");
    ASSERT_TRUE(f->filterLastExit());
    EXPECT_TRUE(names(*f).isEmpty());

    // A title click sorts by the server and keeps the filter.
    ASSERT_TRUE(f->sonListe());
    f->resort("STDRTOPLAM");
    EXPECT_EQ(names(*f), (QStringList{"TUZ", "SABUN", "ÇAY"}));
}

QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    out.sort();
    return out;
}

// The supplier box lists the suppliers of the last count, read when the box
// is first used rather than with the window; a new count is read the next
// time the box gets the focus, and what was typed in it stays.
TEST(StockStatus, TheSupplierBoxListsTheLastCountWhenUsed) {
    StatusEnv env;
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(f->stokSay());
    ASSERT_TRUE(focusThroughWindow(f->ComboBox1));
    EXPECT_EQ(items(*f->ComboBox1), (QStringList{"", "YILDIZ", "ÇAYKUR"}));

    const qint64 sugar = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"UFIRMA", "KÖSEM"}});
    env.move(sugar, "a", 4);
    ASSERT_TRUE(focusThroughWindow(f->Edit1));
    ASSERT_TRUE(f->stokSay());
    ASSERT_TRUE(focusThroughWindow(f->Button1));
    f->ComboBox1->setCurrentText("KÖS");
    ASSERT_TRUE(focusThroughWindow(f->ComboBox1));
    EXPECT_EQ(items(*f->ComboBox1), (QStringList{"", "KÖSEM", "YILDIZ", "ÇAYKUR"}));
    EXPECT_EQ(f->ComboBox1->currentText(), "KÖS");
    ASSERT_TRUE(f->filterSupplier());
    EXPECT_EQ(names(*f), QStringList{"ŞEKER"});

    // A window opened on an earlier count lists it too.
    f->close();
    TForm14* again = env.open(Form14);
    ASSERT_TRUE(focusThroughWindow(again->ComboBox1));
    EXPECT_EQ(items(*again->ComboBox1), (QStringList{"", "KÖSEM", "YILDIZ", "ÇAYKUR"}));
}

TEST(StockStatus, BothDeletionsAreCommitted) {
    StatusEnv env;
    TForm14* f = env.open(Form14);
    ASSERT_TRUE(f->stokSay());

    env.dialogs.expectQuestion(false, "Stok bilgisini SİLMEK");
    EXPECT_FALSE(f->deleteStock(env.rowOf(*f, env.soap)));
    EXPECT_EQ(env.dialogs.lastText(), "Silme işlemi iptal edildi..");
    env.dialogs.expectQuestion(true, "Stok bilgisini SİLMEK");
    ASSERT_TRUE(f->deleteStock(env.rowOf(*f, env.soap)));
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STUID = :U", {{"U", QString::number(env.soap)}}).toInt(),
              0);
    EXPECT_EQ(env.db.scalar("select UAKPAS from URUNLER where UID = :U", {{"U", env.soap}}).toString(), "P");
    // Its status row keeps the old figures until the next rebuild.
    EXPECT_EQ(f->cxGrid1->value(env.rowOf(*f, env.soap), "STDRTOPLAM").toInt(), 5);
    EXPECT_EQ(f->Label9->text(), "1.000,00₺");

    env.dialogs.expectQuestion(true, "Ürünü Stok bilgileriyle birlikte silinsin mi?");
    ASSERT_TRUE(f->deleteProduct(env.rowOf(*f, env.tea)));
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER where UID = :U", {{"U", env.tea}}).toInt(), 0);
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STUID = :U", {{"U", QString::number(env.tea)}}).toInt(),
              0);
    EXPECT_EQ(env.db.scalar("select count(*) from STOKDRM where STDRUID = :U", {{"U", QString::number(env.tea)}})
                  .toInt(),
              0);
    EXPECT_EQ(f->stdr->recordCount(), 2);
    EXPECT_EQ(f->Label14->text(), "2");
    EXPECT_EQ(f->Label9->text(), "100,00₺");
}

TEST(StockStatus, LabelsAndExcel) {
    StatusEnv env;
    Form3->RAPOR_YAZICI = QStringLiteral("RAPOR");
    TForm14* f = env.open(Form14);
    EXPECT_FALSE(f->printLabels()); // no list yet
    ASSERT_TRUE(f->stokSay());
    ASSERT_TRUE(f->printLabels());
    ASSERT_EQ(env.printers.filesWritten().size(), 1);
    EXPECT_EQ(env.printers.printerOf(env.printers.lastOutputFile()), "RAPOR");
    const QString text = ReportEnv::pdfText(env.printers.lastOutputFile());
    for (const char* part : {"ÇAY", "SABUN", "TUZ", "Stok Adeti"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;

    // EAN-8 below 13 characters, EAN-13 from 13; anything else Code 128.
    using report::BarcodeType;
    struct Case {
        const char* code;
        BarcodeType type;
    } cases[] = {{"1234567", BarcodeType::Ean8},        {"96385074", BarcodeType::Ean8},
                 {"8690000000012", BarcodeType::Ean13}, {"869000000001", BarcodeType::Code128},
                 {"8690000000011", BarcodeType::Code128}, // wrong check digit {"TUZ-1", BarcodeType::Code128},
                 {"86900000000111", BarcodeType::Code128}};
    for (const Case& c : cases)
        EXPECT_EQ(report::stockLabelBarcodeType(c.code), c.type) << c.code;

    const QString file = QDir(env.folder()).filePath("stok.xls");
    env.dialogs.expectSaveFile(file);
    ASSERT_EQ(f->exportExcel(), file);
    EXPECT_TRUE(QFile::exists(file));
}

// A supplier's name longer than its column, in a window with room to spare:
// the column takes of the free width what the name needs, and the name
// shows whole; a narrower window keeps every column in view.
TEST(StockStatus, ACutSupplierNameTakesTheGridsFreeWidth) {
    StatusEnv env;
    const QString longName = QStringLiteral("ÇAYKUR GIDA SANAYİ TİCARET AŞ"); // 30 letters, the column's most
    env.db.exec("update URUNLER set UFIRMA = :F where UID = :U", {{"F", longName}, {"U", env.tea}});
    TForm14* f = env.open(Form14);
    f->window()->resize(1366, 760);
    ASSERT_TRUE(f->stokSay());
    QApplication::processEvents();
    QApplication::processEvents();
    data::DataGrid* g = f->cxGrid1;
    int column = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal).toString() == "Son Al.Firma") column = c;
    ASSERT_GE(column, 0);
    const int row = g->viewRow(env.rowOf(*f, env.tea));
    const QRect cell = g->visualRect(g->model()->index(row, column));
    const int need = QFontMetrics(g->font()).horizontalAdvance(longName);
    EXPECT_GT(cell.width(), need) << "the whole name: " << need << " px, the column " << cell.width();
    int used = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) used += g->columnWidth(c);
    EXPECT_LE(used, g->viewport()->width()) << "and the columns stay in view";
}
