/*
 * Carries a closed wholesale sale from this shop's database into a branch database as a purchase
 * invoice from this shop. sendToBranch builds a Transfer for one sale. Its run checks whether the
 * sale was sent before, asks three questions, and reads the sale locally. It then repeats
 * attempts: connect to the branch named by the note, find this shop's account there by name, and
 * in one branch action replace any earlier invoice and write the header, products, lines, stock,
 * prices and account rows. Last, it marks the sale locally. A BranchCleanup disconnects on every
 * exit and points the shared branch connection back at the local database's name.
 */
#include "sales/branch_transfer_steps.h"
#include "sales/branch_transfer_queries.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "sales/wholesale_queries.h"
#include "shell/admin_queries.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace sales {

namespace {

using transfer::productsWithBarcode;

// These product columns are copied from this shop's product to the branch's, both when a branch
// product is created and when it is updated.
const QStringList& copiedProductColumns() {
    static const QStringList cols = {"UBARKOD",     "UAD",           "UBIRIM",        "USONALFIYAT",
                                     "UGRUP1",      "UGRUP2",        "UGRUP3",        "UFIRMA",
                                     "UKDVDAHILMI", "USERINO",       "UKDVMATRAH",    "UOTV",
                                     "UKARMARJI",   "UDEPOALTSINIR", "UDEPOUSTSINIR", "OBRK2"};
    return cols;
}

// These helpers read a missing column as empty text or 0.
QString text(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toString();
}
double amount(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toDouble();
}

// The note names the branch database; the same database written a little
// differently ("  host:path ") is the same branch.
bool sameBranch(const QString& a, const QString& b) {
    // For example " srv:/db/a.fdb" and "SRV:/DB/A.FDB" count as the same branch, since the path is
    // compared without regard to case too.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// With the same branch, the question says the earlier invoice there will be removed and replaced.
// With another branch, it says that invoice stays and a new one is written at the target.
QString resendQuestion(const wholesale::TransferMark& sent, const QString& target) {
    const QString when = TrFormat::dateTime(sent.when);
    const QString alid = QString::number(sent.alid);
    if (sameBranch(sent.branch, target))
        return QStringLiteral(
                   "Bu satış %1 tarihinde şubeye aktarıldı (%2, alış faturası %3).\n"
                   "Yeniden gönderilirse şubedeki %3 nolu alış faturası satırları, stok, fiyat geçmişi "
                   "ve cari hareketleriyle birlikte silinir ve yerine satışın son hali yazılır.\n"
                   "Yeniden gönderilsin mi?")
            .arg(when, sent.branch, alid);
    return QStringLiteral(
               "Bu satış %1 tarihinde başka bir şubeye aktarıldı (%2, alış faturası %3).\n"
               "O şubedeki fatura değişmez; satış %4 şubesine yeni bir alış faturası olarak yazılır.\n"
               "Yeniden gönderilsin mi?")
        .arg(when, sent.branch, alid, target);
}

// Ends whatever runs on the branch connection, whatever happened.
struct BranchCleanup {
    // run creates it before its first return, so disconnect runs even on the early returns that
    // never connected.
    std::function<void()> done;
    ~BranchCleanup() {
        if (done) done();
    }
};

// One transfer: the order, the link and what the tries found.
class Transfer {
public:
    // The link is kept by reference, so it must outlive the Transfer. sendToBranch keeps both
    // within one call.
    Transfer(ib::Database& local, ib::Transaction& localTr, BranchConnection branch, const TransferLink& link)
        : m_local(local), m_localTr(localTr), m_branch(branch.db), m_branchTr(branch.tr), m_link(link) {}

    TransferResult run(qint64 satid, const QString& note, const QString& shopName, const QDate& today);
    qint64 branchInvoice() const { return m_alid; }

private:
    struct Answers {
        // All default to yes, matching the "E" preset of each question.
        bool stockActive = true;
        bool updateProducts = true;
        bool zeroPrices = true;
    };
    // The sale as this shop holds it: header, lines and each line's product
    // here (empty where it is gone).
    struct SaleData {
        QVariantMap header;
        QList<QVariantMap> lines;
        // Parallel to lines: entry i is line i's product, or an empty map.
        QList<QVariantMap> ownProducts;
    };
    // What the messages name.
    struct What {
        QString fatno, customer, branch;
    };
    bool confirm(Answers& answers);
    SaleData readSale(qint64 satid);
    TransferResult attempt(const SaleData& sale, const std::optional<wholesale::TransferMark>& earlier,
                           const QString& shopName, const Answers& answers, const QDate& today);
    void branchFailed(const ib::Error& e);
    bool offerRetry(TransferResult result);
    bool connect(const QString& note);
    void disconnect(bool told = true); // told: the close log says so
    void removeEarlier(qint64 alid, qint64 supplierId);
    void write(const SaleData& sale, qint64 supplierId, const QString& supplierName, const Answers& a,
               const QDate& today);
    qint64 writeHeader(const QVariantMap& saleHeader, qint64 supplierId, const QString& supplierName,
                       const QDate& today);
    qint64 branchProduct(const QVariantMap& line, const QVariantMap& ownProduct, bool branchByIndex,
                         const Answers& a, const QDate& today);
    void writeLine(const QVariantMap& line, qint64 alid, qint64 uid, const QString& supplierName,
                   const QDate& saleDate);
    double branchSalePrice(const QString& currency, double ownPrice, double linePrice);

    // The link's members, each with its answer when the screen gave none.
    void log(const QString& text) {
        if (m_link.log) m_link.log(text);
    }
    void status(const QString& text) {
        if (m_link.status) m_link.status(text);
    }
    // Without an ask member every question counts as no, so a resend or a retry is declined.
    bool ask(const QString& text) { return m_link.ask && m_link.ask(text); }
    bool askWithDetails(const QString& text, const QString& details) {
        if (m_link.askWithDetails) return m_link.askWithDetails(text, details);
        return ask(text);
    }
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& preset) {
        // Without an input member confirm gets nullopt and cancels the transfer.
        return m_link.input ? m_link.input(caption, prompt, preset) : std::nullopt;
    }
    void warn(const QString& text) {
        if (m_link.warn) m_link.warn(text);
    }
    void inform(const QString& text) {
        if (m_link.inform) m_link.inform(text);
    }
    void localFailed(const ib::Error& e) {
        if (m_link.localFailed) m_link.localFailed(e);
    }
    void logBranchError(const ib::Error& e) {
        if (m_link.branchFailed) m_link.branchFailed(e);
    }
    QString branchErrorText(const ib::Error& e) {
        return m_link.branchErrorText ? m_link.branchErrorText(e) : e.message();
    }
    QDateTime now() { return m_link.now ? m_link.now() : QDateTime::currentDateTime(); }

    ib::Database& m_local;
    ib::Transaction& m_localTr;
    ib::Database& m_branch;
    ib::Transaction& m_branchTr;
    const TransferLink& m_link;
    qint64 m_alid = 0;
    What m_what;
    // offerRetry reads this for the details of the failure it reports.
    std::optional<ib::Error> m_error; // the branch's error of the last try
};

TransferResult Transfer::run(qint64 satid, const QString& note, const QString& shopName, const QDate& today) {
    // Cleared first, so a run that does not send reports no invoice.
    m_alid = 0;
    BranchCleanup cleanup{[this] { disconnect(); }};
    const QString target = note.trimmed();
    // A blank note means no branch. Nothing is asked and nothing is read.
    if (target.isEmpty()) return TransferResult::NoBranch;

    // Sent before: to the same branch the earlier invoice is replaced there.
    std::optional<wholesale::TransferMark> earlier, sent;
    try {
        sent = wholesale::transferOf(m_local, m_localTr, satid);
    } catch (const ib::Error& e) {
        localFailed(e);
        return TransferResult::Failed;
    }
    if (sent) {
        if (!ask(resendQuestion(*sent, target))) {
            log(QStringLiteral(" - Satış daha önce aktarılmış, yeniden gönderilmedi."));
            return TransferResult::NotSentAgain;
        }
        // earlier is only set for the same branch. For another branch the old invoice is left
        // alone and a new one is written.
        if (sameBranch(sent->branch, target)) earlier = sent;
    }

    log(QStringLiteral(" - Transfer için onaylar alınıyor."));
    Answers answers;
    if (!confirm(answers)) {
        log(QStringLiteral(" - Transfer iptal edildi."));
        status(QStringLiteral("Transfer iptal edildi."));
        return TransferResult::Cancelled;
    }

    // What the branch gets, read here before the branch is reached: an
    // error from then on is the branch's.
    SaleData sale;
    try {
        sale = readSale(satid);
    } catch (const ib::Error& e) {
        localFailed(e);
        return TransferResult::Failed;
    }
    // A sale with no header ends as Failed without a database message.
    if (sale.header.isEmpty()) return TransferResult::Failed;
    m_what = {text(sale.header, "SATFATNO"), text(sale.header, "SATFIRMAADI"), target};

    // Sent and NoSupplier end the loop. ConnectFailed and Failed offer a retry. A retry reuses the
    // sale already read and the answers already given, so neither the sale nor the questions are
    // read or asked again.
    for (;;) {
        const TransferResult result = attempt(sale, earlier, shopName, answers, today);
        if (result == TransferResult::Sent || result == TransferResult::NoSupplier) return result;
        // Not sent: the user reads why and may send it again now.
        disconnect(false);
        if (!offerRetry(result)) {
            log(QStringLiteral(" - Şubeye aktarılmadı."));
            status(QStringLiteral("Satış kapatıldı; şubeye aktarılmadı."));
            return result;
        }
        log(QStringLiteral(" - Transfer yeniden deneniyor."));
    }
}

Transfer::SaleData Transfer::readSale(qint64 satid) {
    SaleData sale;
    sale.header = transfer::saleHeader(m_local, m_localTr, satid).value_or(QVariantMap());
    if (sale.header.isEmpty()) return sale;
    sale.lines = transfer::saleLines(m_local, m_localTr, satid);
    for (const QVariantMap& line : sale.lines) {
        // This shop's product of the line: by its id, else by the barcode.
        std::optional<QVariantMap> own = transfer::productById(m_local, m_localTr, text(line, "SFATUID"));
        if (!own) {
            const QList<QVariantMap> byBarcode =
                productsWithBarcode(m_local, m_localTr, text(line, "SFATURUNBARKOD"));
            // Products come back ordered by UID, so last() is the one with the highest UID.
            if (!byBarcode.isEmpty()) own = byBarcode.last();
        }
        // An empty map keeps ownProducts aligned with lines when no product is found.
        sale.ownProducts << own.value_or(QVariantMap());
    }
    return sale;
}

// One try: connect, find this shop's account there and write the sale as one
// unit. A database error of the branch is kept in m_error, never shown as the
// program's own connection's.
TransferResult Transfer::attempt(const SaleData& sale, const std::optional<wholesale::TransferMark>& earlier,
                                 const QString& shopName, const Answers& answers, const QDate& today) {
    // Cleared so a retry question shows only this try's error.
    m_error.reset();
    if (!connect(m_what.branch)) return TransferResult::ConnectFailed;

    QList<QVariantMap> suppliers;
    try {
        log(QStringLiteral(" - Ürün kontrolleri yapılıyor."));
        // An empty shop name would match every account.
        if (!shopName.trimmed().isEmpty())
            suppliers = transfer::accountsNamedLike(m_branch, m_branchTr, shopName.trimmed());
    } catch (const ib::Error& e) {
        branchFailed(e);
        return TransferResult::Failed;
    }
    // Zero matches, or several (for example a shop name "A" matching both "A Shop" and "A Depot"),
    // end as NoSupplier, which run returns without offering a retry.
    if (suppliers.size() != 1) {
        warn(QStringLiteral("Seçilen Lokasyon adı ile Karşı tarafın lisans ismi uyuşmuyor.."));
        return TransferResult::NoSupplier;
    }
    status(QStringLiteral("Uzak Lokasyonda Firmadı Adı ve ID bulundu.."));

    try {
        // One action in the branch: all of the sale, or (the action undone)
        // nothing of it before the error is told.
        ib::inAction(m_branch, m_branchTr, [&] {
            // The first match's CID becomes the supplier id, used both to check the earlier
            // invoice and on every row written.
            const qint64 supplierId = suppliers[0].value(QStringLiteral("CID")).toLongLong();
            if (earlier) removeEarlier(earlier->alid, supplierId);
            write(sale, supplierId, text(suppliers[0], "CFIRMAADI"), answers, today);
        });
    } catch (const ib::Error& e) {
        // m_alid is only set at the end of write, so it is reset here in case the error came after
        // that.
        m_alid = 0;
        branchFailed(e);
        log(QStringLiteral(" - Transfer yarıda kaldı, şubeye hiçbir şey yazılmadı."));
        status(QStringLiteral("Transfer yapılamadı."));
        return TransferResult::Failed;
    }
    log(QStringLiteral(" - Cari Kart tamamlandı."));
    status(QStringLiteral("Sevkiyat Tamamlandı.. Bağlantı Kapatılıyor"));

    // The mark and the zeroed amounts here, in one commit.
    const qint64 satid = sale.header.value(QStringLiteral("SATID")).toLongLong();
    try {
        // The mark records the branch, the new invoice and the time from now(). When the third
        // answer was yes, the local amounts are zeroed in the same action.
        ib::inAction(m_local, m_localTr, [&] {
            wholesale::markTransferred(m_local, m_localTr, satid, {m_what.branch, m_alid, now()});
            if (answers.zeroPrices) wholesale::zeroSaleAmounts(m_local, m_localTr, satid);
        });
    } catch (const ib::Error& e) {
        localFailed(e); // the branch has the sale; the mark is told as not written
    }
    // This is logged from the answer even if the local action above failed.
    if (answers.zeroPrices) log(QStringLiteral(" - Transfer için Satış bilgileri Sıfırlandı."));
    status(QStringLiteral("Satış Tamamlandı. Bağlantı Kapatıldı."));
    log(QStringLiteral(" - Transfer Tamamlandı."));
    return TransferResult::Sent;
}

void Transfer::branchFailed(const ib::Error& e) {
    logBranchError(e);
    m_error = e;
}

// What happened to the sale and to the branch, and the question whether to
// send it again now; the branch server's own words under the details.
bool Transfer::offerRetry(TransferResult result) {
    // The reason is a fixed connection message for ConnectFailed, and the branch error's text
    // otherwise. When there is no kept error, a generic message is used.
    QString why;
    if (result == TransferResult::ConnectFailed)
        why = QStringLiteral("Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın");
    else
        why = QStringLiteral("Şubeye aktarım yarıda kaldı: %1")
                  .arg(m_error ? branchErrorText(*m_error) : QStringLiteral("Veritabanı hatası"));
    const QString text =
        QStringLiteral(
            "%1\n\n"
            "Şube: %2 (%3)\n"
            "Satış %4 kapatıldı ve kaydedildi; şubeye aktarılmadı, şubeye hiçbir şey yazılmadı.\n\n"
            "Bağlantıyı kontrol edip şimdi yeniden gönderebilirsiniz. Göndermezseniz satışı sonra "
            "\"Satışı Aç\" ile açıp \"Satış Kapat(F10)\" ile kapatınca şubeye yeniden gönderilir.\n\n"
            "Şubeye şimdi yeniden gönderilsin mi?")
            .arg(why, m_what.customer, m_what.branch, m_what.fatno);
    QString details;
    // An error from the branch's open is kept too, so a connection failure can also come with
    // details: the message, SQLCODE and GDS code.
    if (m_error)
        details = QStringLiteral("%1\n(SQLCODE %2, GDS %3)")
                      .arg(m_error->message().trimmed())
                      .arg(m_error->sqlCode())
                      .arg(m_error->gdsCode());
    return details.isEmpty() ? ask(text) : askWithDetails(text, details);
}

bool Transfer::confirm(Answers& a) {
    struct Box {
        const char* caption;
        QString prompt;
        bool* answer;
    };
    // The three questions are asked in this order, each preset to "E".
    const Box boxes[] = {
        {"ONAY-1 EKRANI", QStringLiteral("Transfer edilen ürünlerin Stok durumu Aktif Yapılsınmı..?(E/H)"),
         &a.stockActive},
        {"ONAY-2 EKRANI",
         QStringLiteral(
             "Transfer edilen ürünlerin Ürün Bilgileri (Fiyat, Grup,İsim) Değiştirilsinmi..?(E/H)"),
         &a.updateProducts},
        {"ONAY-3 EKRANI",
         QStringLiteral("Bu satış için, Transfer edilen ürünlerin Fiyat Bilgileri Sıfırlansın mı ..?(E/H)"),
         &a.zeroPrices},
    };
    for (const Box& b : boxes) {
        const std::optional<QString> answer =
            input(QString::fromLatin1(b.caption), b.prompt, QStringLiteral("E"));
        // A cancel at any question stops there, and the later questions are not asked.
        if (!answer) return false; // Cancel never sends
        *b.answer = answer->trimmed() == QLatin1String("E");
    }
    return true;
}

bool Transfer::connect(const QString& note) {
    status(QStringLiteral("Uzak Lokasyon Bağlantısı Kuruluyor.."));
    log(QStringLiteral(" - Transfer için bağlantı kontrolü yapılıyor."));
    // The connection is closed before it is renamed, so the new database name applies to the open
    // that follows.
    m_branch.close();
    m_branch.setDatabaseName(note);
    status(QStringLiteral("DB ler Ayarlandı.."));
    log(QStringLiteral(" - Transfer DBleri ayarlandı"));
    // An open error is only recorded. Success is judged by connected() below, not by whether open
    // threw.
    try {
        m_branch.open();
    } catch (const ib::Error& e) {
        branchFailed(e);
    }
    status(QStringLiteral("Uzak lokasyona Bağlanılıyor "));
    if (!m_branch.connected()) {
        status(QStringLiteral("Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın"));
        log(QStringLiteral(" - Bağlantı sağlanamadı"));
        return false;
    }
    status(QStringLiteral("Uzak lokasyona Bağlantı Kuruldu"));
    log(QStringLiteral(" - Transfer şubesine bağlantı sağlandı"));
    return true;
}

// Called from the cleanup's destructor and between tries. Each error from commit, rollback and
// close is caught and only logged.
void Transfer::disconnect(bool told) {
    if (m_branch.connected()) {
        try {
            // Any still-open branch transaction is committed. If the commit fails, it is rolled
            // back.
            if (m_branchTr.inTransaction()) m_branchTr.commit();
        } catch (const ib::Error& e) {
            logBranchError(e);
            try {
                m_branchTr.rollback();
            } catch (const ib::Error& lost) {
                logBranchError(lost);
            }
        }
    }
    try {
        m_branch.close();
    } catch (const ib::Error& e) {
        logBranchError(e);
    }
    // Points the branch connection back at the local database's name once the transfer is over.
    m_branch.setDatabaseName(m_local.databaseName());
    if (told) log(QStringLiteral(" - Transfer için Bağlantı Kapatıldı."));
}

// The currency is this shop's product's UPARTINO. For "DOLAR" or "EURO" the own price is
// multiplied by the rate, for example 10 × 30 = 300. For any other currency, including empty, the
// line's price is used.
double Transfer::branchSalePrice(const QString& currency, double ownPrice, double linePrice) {
    auto converted = [&](const std::function<double()>& rate, const QString& missing) {
        // loadRates is called before each read of a rate.
        if (m_link.loadRates) m_link.loadRates();
        const double r = rate ? rate() : 0;
        // This also catches a NaN rate. Without a usable rate the user is told, and the own price
        // is used unconverted.
        if (!(r > 0)) {
            inform(missing);
            return ownPrice;
        }
        return ownPrice * r;
    };
    if (currency == QLatin1String("DOLAR"))
        return converted(m_link.dollarRate,
                         QStringLiteral("DOLAR Kuru Yüklenemedi..Internet bağlantınızı kontrol edin"));
    if (currency == QLatin1String("EURO"))
        return converted(m_link.euroRate,
                         QStringLiteral("EURO Kuru Yüklenemedi..Internet bağlantınızı kontrol edin"));
    return linePrice;
}

// A missing earlier invoice is logged, and the sale is still written as a new one.
void Transfer::removeEarlier(qint64 alid, qint64 supplierId) {
    const QString no = QString::number(alid);
    const std::optional<QString> supplier = transfer::invoiceSupplier(m_branch, m_branchTr, alid);
    if (!supplier) {
        log(QStringLiteral(" - Şubede önceki alış faturası %1 bulunamadı, yeni fatura yazılıyor.").arg(no));
        return;
    }
    // Only an invoice of this shop as supplier is this sale's.
    if (supplier->trimmed() != QString::number(supplierId)) {
        log(QStringLiteral(" - Şubedeki %1 nolu alış faturası bu satışın değil, dokunulmadı.").arg(no));
        return;
    }
    transfer::removePurchaseInvoice(m_branch, m_branchTr, alid);
    log(QStringLiteral(" - Şubedeki önceki alış faturası %1 kaldırıldı.").arg(no));
}

// The purchase header of the sale h in the branch, from supplierId.
qint64 Transfer::writeHeader(const QVariantMap& h, qint64 supplierId, const QString& supplierName,
                             const QDate& today) {
    // The new invoice's key comes from the branch's generator. Its number ALFATNO is the same
    // value as text. The invoice is dated as the sale, but its stock date is today.
    const qint64 alid = ib::genId(m_branch, m_branchTr, QStringLiteral("GEN_ALFATBASLIK_ID"));
    QVariantMap header{{"ALID", alid},
                       {"ALFATNO", QString::number(alid)},
                       {"ALFATTARIHI", h.value("SATTARIHI").toDate()},
                       {"ALFATVADETARIHI", h.value("SATVADETARIHI").toDate()},
                       {"ALFATTIPI", text(h, "SATTIPI")},
                       {"ALFATFIRMAID", QString::number(supplierId)},
                       {"ALFATFIRMAADI", supplierName},
                       {"ALFSTOKTARIHI", today}};
    // The sale's own amounts and state, column by column.
    static const std::pair<const char*, const char*> copied[] = {{"ALFATTOPLAM", "SATTOPLAM"},
                                                                 {"ALFATISKTOPLAM", "SATISKTOPLAM"},
                                                                 {"ALFATARATOPLAM", "SATARATOPLAM"},
                                                                 {"ALFATEKISKYUZDE", "SATEKISKYUZDE"},
                                                                 {"ALFATEKISKONTO", "SATEKISKONTO"},
                                                                 {"ALFATKDV1", "SATKDV1"},
                                                                 {"ALFATKDV2", "SATKDV2"},
                                                                 {"ALFATKDV3", "SATKDV3"},
                                                                 {"ALFATKDV1MTRH", "SATKDVT1"},
                                                                 {"ALFATKDV2MTRH", "SATKDVT2"},
                                                                 {"ALFATKDV3MTRH", "SATKDVT3"},
                                                                 {"ALFATOTVTOP", "SATOTVTOP"},
                                                                 {"ALFATKDVTOP", "SATKDVTOP"},
                                                                 {"ALFATGENELTOP", "SATGENELTOP"},
                                                                 {"ALFATAK", "SATAK"},
                                                                 {"ALFATKUL", "SATKUL"}};
    // The amounts and state are copied as stored, so the branch invoice carries the sale's totals
    // and taxes unchanged.
    for (const auto& [to, from] : copied)
        header.insert(QLatin1String(to), h.value(QLatin1String(from)));
    transfer::insertPurchaseHeader(m_branch, m_branchTr, header);
    return alid;
}

// The branch's product of a sale line: found by the barcode or created from
// this shop's product; its values and stock state as the answers say.
qint64 Transfer::branchProduct(const QVariantMap& line, const QVariantMap& ownProduct, bool branchByIndex,
                               const Answers& a, const QDate& today) {
    const QString barcode = text(line, "SFATURUNBARKOD");

    // The index is used only when the branch's schema is version 2 or later (see write).
    const QList<QVariantMap> found = productsWithBarcode(m_branch, m_branchTr, barcode, branchByIndex);
    qint64 uid = 0;
    if (found.isEmpty()) {
        // A new product gets a fresh UID from the generator, with UKOD equal to that UID as text.
        uid = ib::genId(m_branch, m_branchTr, QStringLiteral("GEN_URUNLER_ID"));
        QVariantMap p{
            {"UID", uid},
            {"UKOD", QString::number(uid)},
            {"UPARTINO", QStringLiteral("TL")},
            {"USONSATFIY", branchSalePrice(text(ownProduct, "UPARTINO"), amount(ownProduct, "USONSATFIY"),
                                           amount(line, "SFATTUTAR"))}};
        for (const QString& c : copiedProductColumns())
            p.insert(c, ownProduct.value(c));
        // Without a product here the copied columns would all be empty, so the line's own barcode,
        // name, unit and tax fill them.
        if (ownProduct.isEmpty()) { // a line whose product is gone here: what the line knows
            p.insert("UBARKOD", barcode);
            p.insert("UAD", text(line, "SFATURUNAD"));
            p.insert("UBIRIM", text(line, "SFATBIRIM"));
            p.insert("UKDVMATRAH", line.value("SFATKDV"));
            p.insert("UOTV", line.value("SFATOTV"));
        }
        transfer::insertProduct(m_branch, m_branchTr, p);
    } else {
        // When several products match, the one with the highest UID is used.
        uid = found.last().value("UID").toLongLong();
    }
    // For a product just created, this overwrites the converted USONSATFIY with the line's
    // SFATTUTAR when the second answer was yes.
    if (a.updateProducts && !ownProduct.isEmpty()) {
        QVariantMap p{{"UKOD", QString::number(uid)}, {"USONSATFIY", line.value("SFATTUTAR")}};
        for (const QString& c : copiedProductColumns())
            p.insert(c, ownProduct.value(c));
        transfer::updateProduct(m_branch, m_branchTr, uid, p);
    }
    // The stock state and date are set on every line's product, found or created.
    transfer::setStockState(m_branch, m_branchTr, uid, a.stockActive, today);
    return uid;
}

// A sale line as the branch's purchase line, with its stock entry and price history.
void Transfer::writeLine(const QVariantMap& line, qint64 alid, qint64 uid, const QString& supplierName,
                         const QDate& saleDate) {
    const QString alfatno = QString::number(alid);
    // The names are read back from the branch so the purchase line carries the branch's code,
    // barcode and name. If the product is gone, the map is empty and these columns are null.
    const QVariantMap bp = transfer::productNames(m_branch, m_branchTr, uid).value_or(QVariantMap());
    const int quantity = line.value("SFATMIKTAR").toInt();
    const double lineTotal = amount(line, "SFATTOPLAM");
    QVariantMap row{{"ALFBASID", alid},
                    {"ALFURUNKOD", bp.value("UKOD")},
                    {"ALFURUNBARKOD", bp.value("UBARKOD")},
                    {"ALFURUNAD", bp.value("UAD")},
                    {"ALFATUID", QString::number(uid)},
                    {"ALFMIKTAR", quantity},
                    {"ALFTOPLAM", lineTotal}};
    static const std::pair<const char*, const char*> copied[] = {{"ALFBIRIM", "SFATBIRIM"},
                                                                 {"ALFKDV", "SFATKDV"},
                                                                 {"ALFOTV", "SFATOTV"},
                                                                 {"ALFTUTAR", "SFATTUTAR"},
                                                                 {"ALFATARATOPLAM", "SFATARATOPLAM"},
                                                                 {"ALFIST1", "SFATIST1"},
                                                                 {"ALFISK2", "SFATISK2"},
                                                                 {"ALFISK3", "SFATISK3"},
                                                                 {"ALFISKTOPLAM", "SFATISKTOPLAM"},
                                                                 {"ALFATAK", "SFATAK"},
                                                                 {"ALFKDVTOPLAM", "SFATKDVTOPLAM"},
                                                                 {"ALFOTVTOPLAM", "SFATOTVTOPLAM"}};
    for (const auto& [to, from] : copied)
        row.insert(QLatin1String(to), line.value(QLatin1String(from)));
    transfer::insertPurchaseLine(m_branch, m_branchTr, row);

    // Stock entry, of the kind the branch's own purchases write.
    transfer::insertPurchaseStock(
        m_branch, m_branchTr, {alfatno, alid, uid, text(bp, "UAD"), text(bp, "UBARKOD"), saleDate, quantity});
    status(text(bp, "UAD") + QStringLiteral(": Stok işleniyor"));

    // Price history: the unit price of the line (0 for a line of no quantity).
    const double unit = quantity == 0 ? 0.0 : TrFormat::roundHalfEven(lineTotal / quantity, 4);
    transfer::insertPurchasePrice(m_branch, m_branchTr, alfatno, uid, supplierName, unit, saleDate);
    status(text(bp, "UAD") + QStringLiteral(": Fiyat Değişimi işleniyor"));
}

void Transfer::write(const SaleData& sale, qint64 supplierId, const QString& supplierName, const Answers& a,
                     const QDate& today) {
    const QVariantMap& h = sale.header;

    // A branch on an older schema has no extra-barcode table yet.
    const bool branchByIndex = shell::storedSchemaVersion(m_branch, m_branchTr) >= 2;
    // The header goes first because its key ties every purchase line, stock row and account row to
    // the invoice.
    const qint64 alid = writeHeader(h, supplierId, supplierName, today);
    status(QStringLiteral("Uzak Lokasyonda Alış Faturası Açıldı"));

    const QDate saleDate = h.value("SATTARIHI").toDate();
    int done = 0;
    for (int i = 0; i < sale.lines.size(); ++i) {
        const QVariantMap& line = sale.lines[i];
        log(QStringLiteral(" - Ürün ler uzak lokasyona tanımlanacak."));
        // The answers apply to each line's product. A barcode shared by two lines finds the
        // product the first line created.
        const qint64 uid = branchProduct(line, sale.ownProducts[i], branchByIndex, a, today);
        writeLine(line, alid, uid, supplierName, saleDate);
        ++done;
        status(QString::number(done) + QStringLiteral(" :adet Ürün sevk edildi.."));
    }
    log(QStringLiteral(" - Ürünler Transfer Merkezine Tanımlandı."));

    // The supplier's account, with the kind the branch's purchases use.
    const QString saleType = text(h, "SATTIPI");
    // One debit row of SATGENELTOP, dated with the sale's due date, is always written.
    transfer::AccountRow row{supplierId,
                             supplierName,
                             h.value("SATVADETARIHI").toDate(),
                             amount(h, "SATGENELTOP"),
                             QStringLiteral("Borç"),
                             QVariant(),
                             QVariant(),
                             QString::number(alid)};
    transfer::insertPurchaseAccountRow(m_branch, m_branchTr, row);
    // For a cash or POS sale a matching credit row is added, with detail and flag "a", so the
    // purchase shows as paid.
    if (saleType == QStringLiteral("PEŞİN") || saleType == QLatin1String("POS")) {
        row.side = QStringLiteral("Alacak");
        row.detail = QStringLiteral("Peşin/Pos Tah.Verildi");
        row.flag = QStringLiteral("a");
        transfer::insertPurchaseAccountRow(m_branch, m_branchTr, row);
    }
    // Set only after every row is written. The mark and sendToBranch read it.
    m_alid = alid;
}

} // namespace

TransferOutcome sendToBranch(const kv::Session& s, BranchConnection branch, const TransferOrder& order,
                             const TransferLink& link) {
    // The session's connection is this shop's, and its firm name is the shop name looked up in the
    // branch's accounts.
    Transfer t(*s.db, *s.tr, branch, link);
    TransferOutcome out;
    out.result = t.run(order.satid, order.note, s.firmName, order.today);
    // The branch invoice is reported only for a sent transfer, and is 0 for every other result.
    out.branchInvoice = out.result == TransferResult::Sent ? t.branchInvoice() : 0;
    return out;
}

} // namespace sales
