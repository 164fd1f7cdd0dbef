// The audit rows that say a document was printed, against a CUPS server the
// test starts itself: the wholesale invoice (from its preview, through the
// print dialog), the wholesale slip and a shelf label, each sent to a queue
// that accepts, one that refuses jobs (cupsreject) and one whose printer is
// stopped (cupsdisable). A row only when the job was taken; no job left
// waiting behind a stopped printer, so nothing comes out when it is enabled
// again.
#include "tests/fixtures/cups_server.h"
#include "tests/sales/wholesale_env.h"

#include "backoffice/label_dialog.h"
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "platform/os/seams.h"
#include "platform/report/preview.h"
#include "platform/ui/dialogs.h"
#include "sales/wholesale.h"
#include "shell/mainform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

const QString kBarcode = QStringLiteral("8690000000012");

enum class QueueState { Accepting, Refusing, Stopped };

struct Document {
    const char* what;
    const char* queue;
    const char* islem;
    const char* detail; // part of ISLEM_DETAY
};
const Document kInvoice{"the wholesale invoice", "A4", "SATIŞ YAZDIR",
                        " NOLU SATIŞ FATURASI YAZDIRILDI -TOPTAN"};
const Document kSlip{"the wholesale slip", "POS80", "SATIŞ YAZDIR", " NOLU SATIŞ FİŞİ YAZDIRILDI -TOPTAN"};
const Document kLabel{"a shelf label", "RAF1", "BARKOD YAZDIRMA", " : RAF1 YAZDIRILDI ADET:1"};

class PrintedDocuments : public ::testing::Test {
protected:
    WholesaleEnv env;
    std::unique_ptr<CupsServer> cups;
    TForm13* f = nullptr;
    TForm8* card = nullptr;
    ui::ModalRunner previousRunner;
    // What the invoice's preview does: print from it, or only look.
    bool printFromPreview = true;
    int previewsShown = 0, printDialogsShown = 0;

    void SetUp() override {
        cups = std::make_unique<CupsServer>(env.folder());
        if (!cups->available()) GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(cups->start()) << cups->why().toStdString();
        cupsSetServer(cups->address().toUtf8().constData());
        ASSERT_TRUE(cups->addQueue("A4", 210, 297, QMarginsF(5, 5, 5, 5))) << cups->why().toStdString();
        ASSERT_TRUE(cups->addRollQueue("POS80", 80, 4)) << cups->why().toStdString();
        ASSERT_TRUE(cups->addQueue("RAF1", 100, 40, QMarginsF(1, 1, 1, 1))) << cups->why().toStdString();
        os::installPrinters(nullptr); // the real printers: CUPS
        Form3->RAPOR_YAZICI = "A4";
        Form3->POS_YAZICI = "POS80";
        Form3->RAF1 = "RAF1";
        // The real invoice preview, driven here through its modal runner.
        TForm13::setPreviewRunner({});
        previousRunner = ui::setModalRunner([this](QDialog& d) { return answer(d); });

        env.addAccount("MARKET A");
        const qint64 uid =
            env.addProduct({{"UBARKOD", kBarcode}, {"UAD", "ÇAY FİLİZ 1000 GR"}, {"USONSATFIY", 100}});
        f = env.openScreen();
        env.newSale("MARKET A");
        f->barkodGir(kBarcode);
        ASSERT_TRUE(f->satisKapat());
        card = TForm8::bringToFrontOrCreate();
        ASSERT_TRUE(card->openList(backoffice::products::byId(uid)));
    }

    void TearDown() override {
        if (card) {
            card->close();
            delete Form8;
        }
        ui::setModalRunner(previousRunner);
        cupsSetServer(nullptr);
    }

    int answer(QDialog& d) {
        if (auto* labels = qobject_cast<TForm34*>(&d)) {
            labels->fillPrinters();
            labels->Edit1->setText("1");
            labels->ComboBox1->setCurrentText("RAF1");
            labels->cxButton1->click();
            return labels->result();
        }
        if (auto* preview = qobject_cast<report::PreviewDialog*>(&d)) {
            ++previewsShown;
            if (printFromPreview) preview->findChild<QPushButton*>("btnPrint")->click();
            preview->findChild<QPushButton*>("btnClose")->click();
            return preview->result();
        }
        if (auto* print = qobject_cast<QPrintDialog*>(&d)) {
            ++printDialogsShown;
            EXPECT_EQ(print->printer()->printerName(), "A4") << "preset to the report printer";
            print->accept();
            return print->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return int(QDialog::Rejected);
    }

    void print(const Document& doc) {
        if (&doc == &kInvoice)
            QTest::mouseClick(f->cxButton8, Qt::LeftButton);
        else if (&doc == &kSlip)
            QTest::mouseClick(f->cxButton6, Qt::LeftButton);
        else
            QTest::keyClick(card->Edit3, Qt::Key_F11);
    }

    int rows(const Document& doc) { return env.auditRows(doc.islem, doc.detail); }
    QString said(int from) const { return env.dialogs.texts().mid(from).join(" | "); }
    // What the boxes from that one on keep under their details.
    QString details(int from) const {
        QStringList d;
        for (const ScriptedDialogs::Entry& e : env.dialogs.log().mid(from))
            d << e.details;
        return d.join(" | ");
    }
};

TEST_F(PrintedDocuments, AnAcceptedJobPrintsAndIsCountedOnce) {
    for (const Document* doc : {&kInvoice, &kSlip, &kLabel}) {
        SCOPED_TRACE(doc->what);
        const int shown = int(env.dialogs.texts().size());
        print(*doc);
        EXPECT_TRUE(cups->waitForOutput(doc->queue)) << said(shown).toStdString();
        EXPECT_EQ(rows(*doc), 1);
        EXPECT_EQ(said(shown), "") << "no message for a print that went through";
        EXPECT_EQ(cups->jobs(doc->queue), QStringList()) << "nothing left waiting";
        EXPECT_EQ(cups->jobs(doc->queue, true).size(), 1);
    }
    EXPECT_EQ(printDialogsShown, 1);
}

TEST_F(PrintedDocuments, ARefusingOrStoppedQueuePrintsNothingNowOrLater) {
    struct Case {
        const char* what;
        QueueState state;
        const char* lead; // the message's start, before the printer's name
        const char* reason;
    };
    const Case cases[] = {
        {"queue refusing jobs", QueueState::Refusing, "Yazıcı işi kabul etmedi: ", "Kağıt bitti"},
        {"printer stopped", QueueState::Stopped, "Yazıcı durdurulmuş, iş yazdırılmadı: ", "Kapak açık"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Document* doc : {&kInvoice, &kSlip, &kLabel}) {
            SCOPED_TRACE(doc->what);
            const QString queue = QString::fromLatin1(doc->queue);
            ASSERT_TRUE(c.state == QueueState::Refusing ? cups->reject(queue, c.reason)
                                                        : cups->stop(queue, c.reason))
                << cups->why().toStdString();
            const int shown = int(env.dialogs.texts().size());
            const int jobsBefore = int(cups->jobs(queue, true).size());
            print(*doc);
            const QString text = said(shown);
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.lead) + queue)) << text.toStdString();
            // The server's own words (English, and the reason it was given)
            // under the details, not in the sentence the user reads.
            EXPECT_TRUE(details(shown).contains(QString::fromUtf8(c.reason))) << details(shown).toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
            if (c.state == QueueState::Refusing) {
                EXPECT_TRUE(details(shown).contains(QStringLiteral("is not accepting jobs")))
                    << details(shown).toStdString();
            }
            EXPECT_EQ(rows(*doc), 0) << "not printed, not counted";
            EXPECT_EQ(cups->jobs(queue), QStringList()) << "no job waits for the printer";
            EXPECT_EQ(int(cups->jobs(queue, true).size()),
                      jobsBefore + (c.state == QueueState::Stopped ? 1 : 0))
                << "a refused job is never made; a stopped printer's job is cancelled";
            // The printer back in service: what was said stays true.
            ASSERT_TRUE(c.state == QueueState::Refusing ? cups->accept(queue) : cups->enable(queue))
                << cups->why().toStdString();
            EXPECT_FALSE(cups->waitForOutput(queue, 2500)) << "nothing comes out later";
            EXPECT_EQ(rows(*doc), 0);
        }
    }
}

TEST_F(PrintedDocuments, AnInvoicePreviewOnlyLookedAtIsNotCountedAsPrinted) {
    printFromPreview = false;
    print(kInvoice);
    EXPECT_EQ(previewsShown, 1);
    EXPECT_EQ(printDialogsShown, 0);
    EXPECT_EQ(rows(kInvoice), 0);
    EXPECT_EQ(cups->jobs("A4", true), QStringList());
    EXPECT_EQ(env.dialogs.texts(), QStringList()) << "closing a preview is no error";

    // Printed from the preview twice: two rows, two jobs.
    printFromPreview = true;
    print(kInvoice);
    print(kInvoice);
    EXPECT_EQ(rows(kInvoice), 2);
    EXPECT_EQ(cups->jobs("A4", true).size(), 2);
}

} // namespace
