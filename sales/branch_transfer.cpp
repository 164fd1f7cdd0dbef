#include "sales/branch_transfer.h"
#include "sales/branch_transfer_queries.h"

#include "backoffice/product_queries.h"
#include "common/db_error.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/sale_queries.h"
#include "sales/wholesale_queries.h"
#include "shell/schema_version.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace sales {

namespace {

using transfer::productsWithBarcode;
using transfer::rowsOf;

const QStringList& copiedProductColumns() {
    static const QStringList cols = {"UBARKOD",     "UAD",    "UBIRIM",     "USONALFIYAT", "UGRUP1",
                                     "UGRUP2",      "UGRUP3", "UFIRMA",     "UKDVDAHILMI", "USERINO",
                                     "UKDVMATRAH",  "UOTV",   "UKARMARJI",  "UDEPOALTSINIR",
                                     "UDEPOUSTSINIR", "OBRK2"};
    return cols;
}

QString text(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).toString(); }
double amount(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).toDouble(); }

// The note names the branch database; the same database written a little
// differently ("  host:path ") is the same branch.
bool sameBranch(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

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
    std::function<void()> done;
    ~BranchCleanup() {
        if (done) done();
    }
};

} // namespace

BranchTransfer::BranchTransfer(ib::Database& local, ib::Transaction& localTr, ib::Database& branch,
                               ib::Transaction& branchTr, TransferLink link)
    : m_local(local), m_localTr(localTr), m_branch(branch), m_branchTr(branchTr), m_link(std::move(link)) {}

void BranchTransfer::log(const QString& t) {
    if (m_link.log) m_link.log(t);
}

void BranchTransfer::status(const QString& t) {
    if (m_link.status) m_link.status(t);
}

TransferResult BranchTransfer::run(qint64 satid, const QString& note, const QString& shopName, const QDate& today) {
    m_alid = 0;
    BranchCleanup cleanup{[this] { disconnect(); }};
    const QString target = note.trimmed();
    if (target.isEmpty()) return TransferResult::NoBranch;

    // Sent before: to the same branch the earlier invoice is replaced there.
    std::optional<wholesale::TransferMark> earlier;
    try {
        if (const auto sent = wholesale::transferOf(m_local, m_localTr, satid)) {
            if (!ui::dialogs().question(ui::appTitle(), resendQuestion(*sent, target))) {
                log(QStringLiteral(" - Satış daha önce aktarılmış, yeniden gönderilmedi."));
                return TransferResult::NotSentAgain;
            }
            if (sameBranch(sent->branch, target)) earlier = sent;
        }
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return TransferResult::Failed;
    }

    log(QStringLiteral(" - Transfer için onaylar alınıyor."));
    Answers answers;
    if (!confirm(answers)) {
        log(QStringLiteral(" - Transfer iptal edildi."));
        status(QStringLiteral("Transfer iptal edildi."));
        return TransferResult::Cancelled;
    }

    if (!connect(target)) return TransferResult::ConnectFailed;

    QList<QVariantMap> suppliers;
    try {
        log(QStringLiteral(" - Ürün kontrolleri yapılıyor."));
        // An empty shop name would match every account.
        if (!shopName.trimmed().isEmpty())
            suppliers = rowsOf(m_branch, m_branchTr,
                               QStringLiteral("select CID, CFIRMAADI from CARI where CFIRMAADI like :AD escape '\\'"),
                               {{QStringLiteral("AD"), containingPattern(shopName.trimmed())}});
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return TransferResult::Failed;
    }
    if (suppliers.size() != 1) {
        ui::dialogs().warning(ui::appTitle(), QStringLiteral("Seçilen Lokasyon adı ile Karşı tarafın lisans ismi uyuşmuyor.."));
        return TransferResult::NoSupplier;
    }
    status(QStringLiteral("Uzak Lokasyonda Firmadı Adı ve ID bulundu.."));

    try {
        const qint64 supplierId = suppliers[0].value(QStringLiteral("CID")).toLongLong();
        if (earlier) removeEarlier(earlier->alid, supplierId);
        write(satid, supplierId, text(suppliers[0], "CFIRMAADI"), answers, today);
        m_branchTr.commit();
    } catch (const ib::Error& e) {
        m_alid = 0;
        try {
            if (m_branchTr.inTransaction()) m_branchTr.rollback();
        } catch (const ib::Error&) {
        }
        log(QStringLiteral(" - Transfer yarıda kaldı, şubeye hiçbir şey yazılmadı."));
        status(QStringLiteral("Transfer yapılamadı."));
        ui::showDbError(e);
        return TransferResult::Failed;
    }
    log(QStringLiteral(" - Cari Kart tamamlandı."));
    status(QStringLiteral("Sevkiyat Tamamlandı.. Bağlantı Kapatılıyor"));

    // The mark and the zeroed amounts here, in one commit.
    try {
        backoffice::products::inOneCommit(m_local, m_localTr, [&] {
            wholesale::markTransferred(m_local, m_localTr, satid,
                                       {target, m_alid, os::clock().now()});
            if (answers.zeroPrices) wholesale::zeroSaleAmounts(m_local, m_localTr, satid);
        });
    } catch (const ib::Error& e) {
        ui::showDbError(e);
    }
    if (answers.zeroPrices) log(QStringLiteral(" - Transfer için Satış bilgileri Sıfırlandı."));
    status(QStringLiteral("Satış Tamamlandı. Bağlantı Kapatıldı."));
    log(QStringLiteral(" - Transfer Tamamlandı."));
    return TransferResult::Sent;
}

bool BranchTransfer::confirm(Answers& a) {
    struct Box {
        const char* caption;
        QString prompt;
        bool* answer;
    };
    const Box boxes[] = {
        {"ONAY-1 EKRANI", QStringLiteral("Transfer edilen ürünlerin Stok durumu Aktif Yapılsınmı..?(E/H)"),
         &a.stockActive},
        {"ONAY-2 EKRANI",
         QStringLiteral("Transfer edilen ürünlerin Ürün Bilgileri (Fiyat, Grup,İsim) Değiştirilsinmi..?(E/H)"),
         &a.updateProducts},
        {"ONAY-3 EKRANI",
         QStringLiteral("Bu satış için, Transfer edilen ürünlerin Fiyat Bilgileri Sıfırlansın mı ..?(E/H)"),
         &a.zeroPrices},
    };
    for (const Box& b : boxes) {
        const std::optional<QString> answer =
            ui::dialogs().input(QString::fromLatin1(b.caption), b.prompt, QStringLiteral("E"));
        if (!answer) return false; // Cancel never sends
        *b.answer = answer->trimmed() == QLatin1String("E");
    }
    return true;
}

bool BranchTransfer::connect(const QString& note) {
    status(QStringLiteral("Uzak Lokasyon Bağlantısı Kuruluyor.."));
    log(QStringLiteral(" - Transfer için bağlantı kontrolü yapılıyor."));
    m_branch.close();
    m_branch.setDatabaseName(note);
    status(QStringLiteral("DB ler Ayarlandı.."));
    log(QStringLiteral(" - Transfer DBleri ayarlandı"));
    try {
        m_branch.open();
    } catch (const ib::Error& e) {
        ui::showDbError(e, QStringLiteral("ib::Error HATASI: "));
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

void BranchTransfer::disconnect() {
    if (m_branch.connected()) {
        try {
            if (m_branchTr.inTransaction()) m_branchTr.commit();
        } catch (const ib::Error&) {
            try {
                m_branchTr.rollback();
            } catch (const ib::Error&) {
            }
        }
    }
    m_branch.close();
    m_branch.setDatabaseName(m_local.databaseName());
    log(QStringLiteral(" - Transfer için Bağlantı Kapatıldı."));
}

double BranchTransfer::branchSalePrice(const QString& currency, double ownPrice, double linePrice) {
    auto converted = [&](const std::function<QString()>& rate, const QString& missing) {
        if (m_link.loadRates) m_link.loadRates();
        const QString r = rate ? rate() : QStringLiteral("0");
        if (r.trimmed().isEmpty() || r.trimmed() == QLatin1String("0")) {
            ui::dialogs().information(ui::appTitle(), missing);
            return ownPrice;
        }
        return ownPrice * TrFormat::parseNumber(r);
    };
    if (currency == QLatin1String("DOLAR"))
        return converted(m_link.dollarRate,
                         QStringLiteral("DOLAR Kuru Yüklenemedi..Internet bağlantınızı kontrol edin"));
    if (currency == QLatin1String("EURO"))
        return converted(m_link.euroRate, QStringLiteral("EURO Kuru Yüklenemedi..Internet bağlantınızı kontrol edin"));
    return linePrice;
}

void BranchTransfer::removeEarlier(qint64 alid, qint64 supplierId) {
    if (!m_branchTr.inTransaction()) m_branchTr.startTransaction();
    const QList<QVariantMap> head =
        rowsOf(m_branch, m_branchTr, QStringLiteral("select ALFATFIRMAID from ALFATBASLIK where ALID = :ID"),
               {{"ID", alid}});
    const QString no = QString::number(alid);
    if (head.isEmpty()) {
        log(QStringLiteral(" - Şubede önceki alış faturası %1 bulunamadı, yeni fatura yazılıyor.").arg(no));
        return;
    }
    // Only an invoice of this shop as supplier is this sale's.
    if (text(head[0], "ALFATFIRMAID").trimmed() != QString::number(supplierId)) {
        log(QStringLiteral(" - Şubedeki %1 nolu alış faturası bu satışın değil, dokunulmadı.").arg(no));
        return;
    }
    // What the branch's own purchase screens remove with an invoice: each by
    // the invoice's key together with the purchase kind.
    ib::exec(m_branch, m_branchTr, QStringLiteral("delete from UFIYDEG where UFATID = :NO"), {{"NO", no}});
    ib::exec(m_branch, m_branchTr, QStringLiteral("delete from STOK where STASID = :ID and STTIP = :TIP"),
             {{"ID", alid}, {"TIP", QStringLiteral("alış")}});
    ib::exec(m_branch, m_branchTr,
             QStringLiteral("delete from CARIKART where CKASFID = :NO and CKTIP = :TIP"),
             {{"NO", no}, {"TIP", QStringLiteral("Alış")}});
    ib::exec(m_branch, m_branchTr, QStringLiteral("delete from ALFATDETAY where ALFBASID = :ID"),
             {{"ID", alid}});
    ib::exec(m_branch, m_branchTr, QStringLiteral("delete from ALFATBASLIK where ALID = :ID"),
             {{"ID", alid}});
    log(QStringLiteral(" - Şubedeki önceki alış faturası %1 kaldırıldı.").arg(no));
}

void BranchTransfer::write(qint64 satid, qint64 supplierId, const QString& supplierName, const Answers& a,
                           const QDate& today) {
    const QList<QVariantMap> headers =
        rowsOf(m_local, m_localTr, QStringLiteral("select * from SBASLIK where SATID = :ID"), {{"ID", satid}});
    if (headers.isEmpty()) return;
    const QVariantMap& h = headers[0];
    const QList<QVariantMap> lines = rowsOf(
        m_local, m_localTr, QStringLiteral("select * from SFATDETAY where SFATBASID = :ID order by SFATID"),
        {{"ID", satid}});

    if (!m_branchTr.inTransaction()) m_branchTr.startTransaction();
    // A branch on an older schema has no extra-barcode table yet.
    const bool branchByIndex = shell::schemaVersion(&m_branch, &m_branchTr) >= 2;
    // Purchase header.
    const qint64 alid = ib::genId(m_branch, m_branchTr, QStringLiteral("GEN_ALFATBASLIK_ID"));
    const QString alfatno = QString::number(alid);
    const QString saleType = text(h, "SATTIPI");
    const QDate saleDate = h.value("SATTARIHI").toDate();
    const QDate dueDate = h.value("SATVADETARIHI").toDate();
    const double total = amount(h, "SATGENELTOP");
    ib::exec(
        m_branch, m_branchTr,
        QStringLiteral(
            "insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFATTIPI, ALFATFIRMAID, "
            "ALFATFIRMAADI, ALFATTOPLAM, ALFATISKTOPLAM, ALFATARATOPLAM, ALFATEKISKYUZDE, ALFATEKISKONTO, "
            "ALFATKDV1, ALFATKDV2, ALFATKDV3, ALFATKDV1MTRH, ALFATKDV2MTRH, ALFATKDV3MTRH, ALFATOTVTOP, "
            "ALFATKDVTOP, ALFATGENELTOP, ALFATAK, ALFATKUL, ALFSTOKTARIHI) values (:ALID, :NO, :TAR, :VADE, "
            ":TIP, "
            ":FID, :FAD, :TOP, :ISK, :ARA, :EKY, :EKI, :K1, :K2, :K3, :M1, :M2, :M3, :OTV, :KDV, :GENEL, "
            ":AK, :KUL, "
            ":STOKTAR)"),
        {{"ALID", alid},
         {"NO", alfatno},
         {"TAR", saleDate},
         {"VADE", dueDate},
         {"TIP", saleType},
         {"FID", QString::number(supplierId)},
         {"FAD", supplierName},
         {"TOP", h.value("SATTOPLAM")},
         {"ISK", h.value("SATISKTOPLAM")},
         {"ARA", h.value("SATARATOPLAM")},
         {"EKY", h.value("SATEKISKYUZDE")},
         {"EKI", h.value("SATEKISKONTO")},
         {"K1", h.value("SATKDV1")},
         {"K2", h.value("SATKDV2")},
         {"K3", h.value("SATKDV3")},
         {"M1", h.value("SATKDVT1")},
         {"M2", h.value("SATKDVT2")},
         {"M3", h.value("SATKDVT3")},
         {"OTV", h.value("SATOTVTOP")},
         {"KDV", h.value("SATKDVTOP")},
         {"GENEL", h.value("SATGENELTOP")},
         {"AK", h.value("SATAK")},
         {"KUL", h.value("SATKUL")},
         {"STOKTAR", today}});
    status(QStringLiteral("Uzak Lokasyonda Alış Faturası Açıldı"));

    int done = 0;
    for (const QVariantMap& line : lines) {
        log(QStringLiteral(" - Ürün ler uzak lokasyona tanımlanacak."));
        const QString barcode = text(line, "SFATURUNBARKOD");
        // This shop's product of the line: by its id, else by the barcode.
        QList<QVariantMap> own = rowsOf(m_local, m_localTr,
                                        QStringLiteral("select * from URUNLER where UID = cast(:UID as bigint)"),
                                        {{"UID", text(line, "SFATUID").isEmpty() ? QStringLiteral("-1")
                                                                                 : text(line, "SFATUID")}});
        if (own.isEmpty()) own = productsWithBarcode(m_local, m_localTr, barcode);
        const QVariantMap ownProduct = own.isEmpty() ? QVariantMap() : own.last();

        const QList<QVariantMap> found = productsWithBarcode(m_branch, m_branchTr, barcode, branchByIndex);
        qint64 uid = 0;
        if (found.isEmpty()) {
            uid = ib::genId(m_branch, m_branchTr, QStringLiteral("GEN_URUNLER_ID"));
            QStringList cols{"UID", "UKOD", "UPARTINO", "USONSATFIY"};
            QVariantMap p{{"UID", uid},
                          {"UKOD", QString::number(uid)},
                          {"UPARTINO", QStringLiteral("TL")},
                          {"USONSATFIY", branchSalePrice(text(ownProduct, "UPARTINO"), amount(ownProduct, "USONSATFIY"),
                                                         amount(line, "SFATTUTAR"))}};
            for (const QString& c : copiedProductColumns()) {
                cols << c;
                p.insert(c, ownProduct.value(c));
            }
            if (ownProduct.isEmpty()) { // a line whose product is gone here: what the line knows
                p.insert("UBARKOD", barcode);
                p.insert("UAD", text(line, "SFATURUNAD"));
                p.insert("UBIRIM", text(line, "SFATBIRIM"));
                p.insert("UKDVMATRAH", line.value("SFATKDV"));
                p.insert("UOTV", line.value("SFATOTV"));
            }
            QStringList marks;
            for (const QString& c : cols) marks << QLatin1Char(':') + c;
            ib::exec(
                m_branch, m_branchTr,
                QStringLiteral("insert into URUNLER (%1) values (%2)").arg(cols.join(", "), marks.join(", ")),
                p);
        } else {
            uid = found.last().value("UID").toLongLong();
        }
        if (a.updateProducts && !ownProduct.isEmpty()) {
            QStringList sets{"UKOD = :UKOD", "USONSATFIY = :USONSATFIY", "UPARTINO = 'TL'"};
            QVariantMap p{{"UID", uid}, {"UKOD", QString::number(uid)}, {"USONSATFIY", line.value("SFATTUTAR")}};
            for (const QString& c : copiedProductColumns()) {
                sets << c + QStringLiteral(" = :") + c;
                p.insert(c, ownProduct.value(c));
            }
            ib::exec(m_branch, m_branchTr,
                     QStringLiteral("update URUNLER set %1 where UID = :UID").arg(sets.join(", ")), p);
        }
        ib::exec(m_branch, m_branchTr,
                 QStringLiteral("update URUNLER set UAKPAS = :AK, USTKGTAR = :TAR where UID = :UID"),
                 {{"AK", a.stockActive ? QStringLiteral("A") : QStringLiteral("P")},
                  {"TAR", today},
                  {"UID", uid}});
        const QList<QVariantMap> branchProduct = rowsOf(
            m_branch, m_branchTr, QStringLiteral("select UID, UAD, UKOD, UBARKOD from URUNLER where UID = :UID"),
            {{"UID", uid}});
        const QVariantMap& bp = branchProduct.first();

        // Purchase line.
        const int quantity = line.value("SFATMIKTAR").toInt();
        const double lineTotal = amount(line, "SFATTOPLAM");
        ib::exec(
            m_branch, m_branchTr,
            QStringLiteral(
                "insert into ALFATDETAY (ALFBASID, ALFURUNKOD, ALFURUNBARKOD, ALFURUNAD, ALFATUID, "
                "ALFMIKTAR, ALFBIRIM, ALFKDV, ALFOTV, ALFTUTAR, ALFATARATOPLAM, ALFIST1, ALFISK2, ALFISK3, "
                "ALFISKTOPLAM, ALFATAK, ALFKDVTOPLAM, ALFOTVTOPLAM, ALFTOPLAM) values (:ALID, :KOD, :BRK, "
                ":AD, :UID, :MIK, :BIRIM, :KDV, :OTV, :TUTAR, :ARA, :I1, :I2, :I3, :ISK, :AK, :KDVT, "
                ":OTVT, :TOP)"),
            {{"ALID", alid},
             {"KOD", bp.value("UKOD")},
             {"BRK", bp.value("UBARKOD")},
             {"AD", bp.value("UAD")},
             {"UID", QString::number(uid)},
             {"MIK", quantity},
             {"BIRIM", line.value("SFATBIRIM")},
             {"KDV", line.value("SFATKDV")},
             {"OTV", line.value("SFATOTV")},
             {"TUTAR", line.value("SFATTUTAR")},
             {"ARA", line.value("SFATARATOPLAM")},
             {"I1", line.value("SFATIST1")},
             {"I2", line.value("SFATISK2")},
             {"I3", line.value("SFATISK3")},
             {"ISK", line.value("SFATISKTOPLAM")},
             {"AK", line.value("SFATAK")},
             {"KDVT", line.value("SFATKDVTOPLAM")},
             {"OTVT", line.value("SFATOTVTOPLAM")},
             {"TOP", lineTotal}});

        // Stock entry, of the kind the branch's own purchases write.
        ib::exec(m_branch, m_branchTr,
                 QStringLiteral(
                     "insert into STOK (STASFNO, STUID, STUAD, STISTARIH, STASID, STBARKOD, STTIP, STADET, "
                     "STGTUR) values (:NO, :UID, :AD, :TAR, :ALID, :BRK, :TIP, :ADET, 'a')"),
                 {{"NO", alfatno},
                  {"UID", QString::number(uid)},
                  {"AD", bp.value("UAD")},
                  {"TAR", saleDate},
                  {"ALID", alid},
                  {"BRK", bp.value("UBARKOD")},
                  {"TIP", QStringLiteral("alış")},
                  {"ADET", quantity}});
        status(text(bp, "UAD") + QStringLiteral(": Stok işleniyor"));

        // Price history: the unit price of the line (0 for a line of no quantity).
        const double unit = quantity == 0 ? 0.0 : TrFormat::roundHalfEven(lineTotal / quantity, 4);
        ib::exec(
            m_branch, m_branchTr,
            QStringLiteral(
                "insert into UFIYDEG (UFATID, UID, UFIRMA, UALFIY, UTARIH) values (:ALID, :UID, :FIRMA, "
                ":FIY, :TAR)"),
            {{"ALID", alfatno}, {"UID", uid}, {"FIRMA", supplierName}, {"FIY", unit}, {"TAR", saleDate}});
        status(text(bp, "UAD") + QStringLiteral(": Fiyat Değişimi işleniyor"));
        ++done;
        status(QString::number(done) + QStringLiteral(" :adet Ürün sevk edildi.."));
    }
    log(QStringLiteral(" - Ürünler Transfer Merkezine Tanımlandı."));

    // The supplier's account, with the kind the branch's purchases use.
    const QString insert = QStringLiteral(
        "insert into CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID) "
        "values (:CID, :AD, :TAR, :TUTAR, :ODTIP, :TIP, :DETAY, :AK, :ASFID)");
    QVariantMap row{{"CID", supplierId},         {"AD", supplierName},  {"TAR", dueDate},
                    {"TUTAR", total},            {"ODTIP", QStringLiteral("Borç")},
                    {"TIP", QStringLiteral("Alış")}, {"DETAY", QVariant()}, {"AK", QVariant()},
                    {"ASFID", alfatno}};
    ib::exec(m_branch, m_branchTr, insert, row);
    if (saleType == QStringLiteral("PEŞİN") || saleType == QLatin1String("POS")) {
        row.insert("ODTIP", QStringLiteral("Alacak"));
        row.insert("DETAY", QStringLiteral("Peşin/Pos Tah.Verildi"));
        row.insert("AK", QStringLiteral("a"));
        ib::exec(m_branch, m_branchTr, insert, row);
    }
    m_alid = alid;
}

} // namespace sales
