// A sale's slips printed through a CUPS server that the test starts itself
// (its own folder and port, queues whose device is a file): the job reaches
// the queue's file with a title naming the sale and its content inside the
// printer's printable area; a queue that refuses jobs, or one that is not
// there, gives a Turkish message naming the printer and writes no audit row.
#include "tests/sales/completion_env.h"
#include "tests/fixtures/cups_server.h"

#include "platform/os/seams.h"
#include "sales/slips.h"
#include "shell/mainform.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

// Left and right edges (mm) of every word pdftotext finds on the first page.
struct Extent {
    double left = 1e9, right = -1e9;
    int words = 0;
};
Extent wordExtent(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    Extent e;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        e.left = std::min(e.left, m.captured(1).toDouble() / kPtPerMm);
        e.right = std::max(e.right, m.captured(2).toDouble() / kPtPerMm);
        ++e.words;
    }
    return e;
}

QString jobTitleOn(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QString title;
    for (int i = 0; i < n; ++i)
        title = QString::fromUtf8(jobs[i].title);
    cupsFreeJobs(n, jobs);
    return title;
}

class CupsPrintTest : public ::testing::Test {
protected:
    CompletionEnv env;
    std::unique_ptr<CupsServer> cups;

    void SetUp() override {
        cups = std::make_unique<CupsServer>(env.folder());
        if (!cups->available()) GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(cups->start()) << cups->why().toStdString();
        // The client library keeps the server it first talked to; tests of
        // one process each start their own.
        cupsSetServer(cups->address().toUtf8().constData());
        // An 80 mm roll printer that reaches 72 mm of it, and an A4 printer
        // that is the system's default.
        ASSERT_TRUE(cups->addRollQueue("POS80", 80, 4)) << cups->why().toStdString();
        ASSERT_TRUE(cups->addQueue("A4", 210, 297, QMarginsF(5, 5, 5, 5))) << cups->why().toStdString();
        ASSERT_TRUE(cups->setDefault("A4")) << cups->why().toStdString();
        env.printers.reset(); // the real printer seam: CUPS
        Form3->POS_YAZICI = "POS80";
    }

    void TearDown() override { cupsSetServer(nullptr); }

    qint64 saleWith(const QString& name, double price) {
        env.newSale();
        const qint64 uid =
            env.addProduct({{"UBARKOD", "8690000000012"}, {"UAD", name}, {"USONSATFIY", price}});
        env.addLine(uid);
        return env.till->saleId();
    }
    int printedRows() {
        return env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'SATIŞ YAZDIR'").toInt();
    }
};

TEST_F(CupsPrintTest, AnAcceptedSlipReachesTheQueueInsideItsPrintableArea) {
    saleWith("ÇAY FİLİZ 1000 GR", 57.5);
    const QString fatno = env.header("SATFATNO").toString();
    ASSERT_TRUE(os::printers().names().contains("POS80"));
    ASSERT_TRUE(slips::printInfoSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3))
        << env.dialogs.texts().join(" | ").toStdString();
    ASSERT_TRUE(cups->waitForOutput("POS80"));

    const QString text = CompletionEnv::pdfText(cups->outputOf("POS80"));
    EXPECT_TRUE(text.contains("ÇAY FİLİZ 1000 GR")) << text.toStdString();
    EXPECT_TRUE(text.contains("57,50₺")) << text.toStdString();
    EXPECT_EQ(jobTitleOn("POS80"), "Bilgi Fişi " + fatno);
    EXPECT_EQ(printedRows(), 1);

    // The printer reaches 4..76 mm of its 80 mm roll; nothing is drawn outside.
    const Extent e = wordExtent(cups->outputOf("POS80"));
    ASSERT_GT(e.words, 5);
    EXPECT_GE(e.left, 4.0 - 0.05);
    EXPECT_LE(e.right, 76.0 + 0.05);
    // Printing never changes the system's default printer.
    EXPECT_EQ(os::printers().defaultPrinter(), "A4");
}

TEST_F(CupsPrintTest, ARefusedOrMissingQueueIsReportedAndNothingCountsAsPrinted) {
    struct Case {
        const char* what;
        const char* printer;
        bool reject;
        QStringList expected;
    };
    const Case cases[] = {
        {"queue refusing jobs", "POS80", true, {"Yazıcı işi kabul etmedi: POS80"}},
        {"queue not there", "POS99", false, {"Yazıcı bulunamadı: POS99"}},
    };
    saleWith("ŞEKER KÜP 750 GR", 12.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reject) {
            ASSERT_TRUE(cups->reject(c.printer, "Kağıt bitti")) << cups->why().toStdString();
        }
        Form3->POS_YAZICI = c.printer;
        const int shown = int(env.dialogs.texts().size());
        EXPECT_FALSE(slips::printInfoSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3));
        EXPECT_FALSE(slips::printExchangeSlip(*env.till->ib2, env.till->Panel7, env.till->Edit3));
        const QString said = env.dialogs.texts().mid(shown).join(" | ");
        for (const QString& e : c.expected) {
            EXPECT_TRUE(said.contains(e)) << said.toStdString();
        }
        if (c.reject) { // CUPS's own words and the reason given under the details only
            QStringList details;
            for (const ScriptedDialogs::Entry& e : env.dialogs.log().mid(shown))
                details << e.details;
            EXPECT_TRUE(details.join(" ").contains("Kağıt bitti")) << details.join(" | ").toStdString();
            EXPECT_TRUE(details.join(" ").contains(
                QString("Destination \"%1\" is not accepting jobs.").arg(c.printer)))
                << details.join(" | ").toStdString();
            EXPECT_FALSE(said.contains("not accepting")) << said.toStdString();
        }
        EXPECT_EQ(printedRows(), 0);
    }
    EXPECT_FALSE(QFile::exists(cups->outputOf("POS80")));
}

} // namespace
