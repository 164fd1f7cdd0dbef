/*
 * Implements the label kinds' table and the rules that follow from it: copies per page, printer
 * tag, check boxes at open, built-in design and template. It also maps a product onto a label's
 * named objects, runs the card's print flow, and serves the shelf-label pool and the report
 * designer. kinds() is a static table that info() indexes by the Kind value, so the rows must stay
 * in the enum's order. printFromCard chains the dialog, the card's dataset, loadDesign, fill and
 * printed::print, while the pool path combines poolDesign, a template and PoolRows, which converts
 * foreign prices row by row. registerDesigns hands the designer the card's and the pool's report
 * components and fills preview copies with real products.
 */
#include "backoffice/labels.h"

#include "backoffice/label_dialog.h"
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "backoffice/shelf_pool.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/report/barcode.h"
#include "platform/report/builtin.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/printed.h"
#include "shell/report_design_entries.h"

#include <QDir>
#include <QLabel>

#include <cmath>

namespace backoffice::labels {

namespace {

// Text the engine prints as it stands: "[" would start a field reference.
QString literal(const QString& text) {
    QString t = text;
    // Each bracket is doubled, so "A[1]" becomes "A[[1]".
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

// A rate of the main window (0 until loaded) as the labels take it.
std::optional<double> rateOf(double rate) {
    // A zero or negative rate counts as no rate, so priceText shows the foreign amount and
    // poolRates refuses.
    if (rate <= 0) return std::nullopt;
    return rate;
}

QString dateText(const QDate& d) {
    // An invalid date, as when USFIYDEGTAR is absent, prints as empty text.
    return d.isValid() ? TrFormat::date(d) : QString();
}

} // namespace

const QList<KindInfo>& kinds() {
    // The fields follow KindInfo: kind, cardKey, command, bartipi, templateName, component,
    // auditText, perPage, alwaysFromFile, dateOption, shelf. The ring label's bartipi is "5", so
    // it uses the 5-up sticker's printer setting.
    static const QList<KindInfo> all = {
        {Kind::Five, "5", "5li (F9)", "5", "bar52", "frx5li", " : 5Lİ ETİKET YAZDIRILDI ADET:", 5, true,
         false, false},
        {Kind::Three, "3", "3lü (F3)", "3", "uclu", "frx3lu", " : 3LÜ ETİKET YAZDIRILDI ADET:", 3, false,
         false, false},
        {Kind::Ring, "yuzuk", "Yüzük (F10)", "5", "yuzuk", "frxyuzuk", " : YÜZÜK ETİKET YAZDIRILDI ADET:", 1,
         false, false, false},
        {Kind::Shelf1, "r1", "Raf.1 (F11)", "r1", "raf1", "frxraf1", " : RAF1 YAZDIRILDI ADET:", 1, false,
         true, true},
        {Kind::Shelf2, "r2", "Raf.2 (F12)", "r2", "raf2", "frxraf2", " : RAF2 YAZDIRILDI ADET:", 1, false,
         true, true},
        {Kind::Shelf3, "r3", "Raf.3 (F6)", "r3", "raf3", "frxraf3", " : RAF3 YAZDIRILDI ADET:", 1, false,
         true, true},
        {Kind::Shelf4, "r4", "Raf.4 (F8)", "r4", "raf4", "frxraf4", " : RAF4 YAZDIRILDI ADET:", 1, false,
         true, true},
    };
    return all;
}

const KindInfo& info(Kind kind) {
    return kinds().at(int(kind));
}

std::optional<Kind> kindForKey(const QString& cardKey) {
    for (const KindInfo& k : kinds())
        if (k.cardKey == cardKey) return k.kind;
    return std::nullopt;
}

int copiesFor(Kind kind, int labels) {
    const int per = info(kind).perPage;
    // Rounded-up division: 7 five-up labels give (7+4)/5 = 2 copies and 7 three-up labels give 3.
    // A kind with one label per page prints n copies, and zero or a negative count gives 0.
    return labels <= 0 ? 0 : (labels + per - 1) / per;
}

QString printerForTag(const kv::Settings& settings, const QString& bartipi) {
    if (bartipi == QLatin1String("5")) return settings.BESLI;
    if (bartipi == QLatin1String("3")) return settings.UCLU;
    if (bartipi == QLatin1String("r1")) return settings.RAF1;
    if (bartipi == QLatin1String("r2")) return settings.RAF2;
    if (bartipi == QLatin1String("r3")) return settings.RAF3;
    if (bartipi == QLatin1String("r4")) return settings.RAF4;
    // Any other tag, the empty one included, gives "", so the dialog preselects no printer.
    return QString();
}

bool priceTickedAtOpen(const kv::Settings& settings, Kind kind) {
    switch (kind) {
    case Kind::Five:
    case Kind::Three:
        // Only the stickers follow BARKOD_FIYAT; the ring label opens unticked and every shelf
        // kind opens ticked.
        return settings.BARKOD_FIYAT == QLatin1String("E");
    case Kind::Ring:
        return false;
    default:
        return true;
    }
}

bool dateTickedAtOpen(const kv::Settings& settings, Kind kind) {
    // Only the shelf kinds have dateOption, so the stickers and the ring label always open
    // unticked whatever BARKOD_TARIH says.
    return info(kind).dateOption && settings.BARKOD_TARIH == QLatin1String("E");
}

report::Report builtinDesign(Kind kind) {
    switch (kind) {
    case Kind::Five:
        return report::builtinLabel5();
    case Kind::Three:
        return report::builtinLabel3();
    case Kind::Ring:
        return report::builtinRingLabel();
    case Kind::Shelf1:
        return report::builtinShelfLabel(1);
    case Kind::Shelf2:
        return report::builtinShelfLabel(2);
    case Kind::Shelf3:
        return report::builtinShelfLabel(3);
    case Kind::Shelf4:
        return report::builtinShelfLabel(4);
    }
    return {};
}

QString templatePath(const QString& templateName) {
    // The path is relative to the process's current directory; for example "raf1" gives
    // <current>/report/raf1.fr3.
    return QDir::current().filePath(QStringLiteral("report/") + templateName + QStringLiteral(".fr3"));
}

bool loadDesign(report::Report& r, Kind kind) {
    // Resetting first drops what an earlier template or fill left on a reused card component.
    r = builtinDesign(kind);
    const QString path = templatePath(info(kind).templateName);
    // Only the 5-up sticker has alwaysFromFile; the other kinds keep the built-in design when
    // their file is absent.
    return info(kind).alwaysFromFile ? r.loadFromFileOrEmpty(path) : r.loadFromFileIfExists(path);
}

Options optionsFromSettings(const kv::Session& session, bool showPrice, bool showDate) {
    Options o;
    o.showPrice = showPrice;
    o.showDate = showDate;
    o.today = os::clock().today();
    o.firmName = session.settings.BARKOD_FIRMA_ADI;
    o.instagram = session.settings.INSTAGRAM_ADRES;
    o.dollarRate = rateOf(session.rates.dollar);
    o.euroRate = rateOf(session.rates.euro);
    return o;
}

Product productOf(ib::Query& q) {
    // A column missing from the query gives "" here, whereas UID and USONSATFIY are read by
    // fieldByName and so are expected to exist.
    auto text = [&q](const char* f) {
        const ib::Field* field = q.findField(QLatin1String(f));
        return field ? field->asString().trimmed() : QString();
    };
    Product p;
    p.uid = q.fieldByName(QStringLiteral("UID")).asLargeInt();
    p.barcode = text("UBARKOD");
    p.name = text("UAD");
    p.price = q.fieldByName(QStringLiteral("USONSATFIY")).asFloat();
    p.currency = text("UPARTINO");
    p.origin = text("UMENSEI");
    // Without the column, priceChanged stays an invalid date, which dateText prints as "".
    if (const ib::Field* f = q.findField(QStringLiteral("USFIYDEGTAR"))) p.priceChanged = f->asDate();
    return p;
}

QString priceText(const Product& p, const Options& o) {
    const bool dollar = p.currency == QLatin1String("DOLAR");
    const bool euro = p.currency == QLatin1String("EURO");
    // Any currency other than exactly "DOLAR" or "EURO", such as "TL" or empty, is printed as
    // lira.
    if (!dollar && !euro) return TrFormat::currency(p.price);
    const std::optional<double> rate = dollar ? o.dollarRate : o.euroRate;
    // For example 10 at a dollar rate of 32.456 gives 324.56 lira, rounded half away from zero to
    // two places.
    if (rate) return TrFormat::currency(TrFormat::roundHalfAwayFromZero(p.price * *rate, 2));
    return TrFormat::fixed(p.price, 2) + (dollar ? QStringLiteral("$") : QStringLiteral("€"));
}

QString originText(const QString& origin) {
    // The origin is trimmed before the comparison; empty or any other text counts as imported.
    return origin.trimmed() == QStringLiteral("YERLİ") ? QStringLiteral("* YERLİ ÜRÜN *")
                                                       : QStringLiteral("* İTHAL ÜRÜN *");
}

QStringList barcodeObjects(Kind kind) {
    switch (kind) {
    case Kind::Five:
        // These names must match the design's objects; the ring design uses "barcode1" and
        // "barcode2".
        return {"barkod1", "barkod2", "barkod3", "barkod4", "barkod5"};
    case Kind::Three:
        return {"barkod1", "barkod2", "barkod3"};
    case Kind::Ring:
        return {"barcode1", "barcode2"};
    default:
        return {"barkod"};
    }
}

QString barcodeProblem(const QString& barcode) {
    QString error;
    // The barcode is encoded with the type chosen for its digits, and the encoder's error text is
    // returned when that fails.
    if (!report::encodeBarcode(report::barcodeTypeFor(barcode), barcode, true, true, &error)) return error;
    return QString();
}

void fill(report::Report& r, Kind kind, const Product& p, const Options& o) {
    const QString name = literal(p.name);
    const QString price = priceText(p, o);
    const QString today = TrFormat::date(o.today);
    const report::BarcodeType type = report::barcodeTypeFor(p.barcode);
    // Every barcode object gets the same text, and also the type when find locates it as a barcode
    // object.
    for (const QString& b : barcodeObjects(kind)) {
        r.setMemoText(b, literal(p.barcode));
        if (auto* code = r.find<report::BarcodeObject>(b)) code->type = type;
    }
    auto priceMemo = [&](const QString& memo) {
        r.setMemoText(memo, price);
        // The price text is set even when hidden, so only visibility follows the "Fiyatı Göster"
        // choice.
        r.setVisible(memo, o.showPrice);
    };
    switch (kind) {
    case Kind::Five:
    case Kind::Three: {
        // The 5-up sticker fills urunad1..5, kfiyat1..5, the firm name in memo11..15 and today in
        // memo16..20, while the 3-up sticker fills only the names and prices.
        const int n = kind == Kind::Five ? 5 : 3;
        for (int i = 1; i <= n; ++i) {
            r.setMemoText(QStringLiteral("urunad%1").arg(i), name);
            priceMemo(QStringLiteral("kfiyat%1").arg(i));
            if (kind == Kind::Five) {
                r.setMemoText(QStringLiteral("memo%1").arg(10 + i), literal(o.firmName));
                r.setMemoText(QStringLiteral("memo%1").arg(15 + i), today);
            }
        }
        break;
    }
    case Kind::Ring:
        r.setMemoText(QStringLiteral("memo2"), name);
        priceMemo(QStringLiteral("memo1"));
        r.setMemoText(QStringLiteral("memo3"), literal(o.firmName));
        r.setMemoText(QStringLiteral("memo4"), today);
        break;
    // On shelf labels the social-media text goes to Memo2 for shelves 1 and 4 and to Memo1 for
    // shelves 2 and 3. Memo3 holds the price-change date, prefixed on shelves 1 and 2 and bare on
    // 3 and 4, and is hidden unless showDate.
    default: {
        const QString changed = dateText(p.priceChanged);
        const bool oneOrFour = kind == Kind::Shelf1 || kind == Kind::Shelf4;
        r.setMemoText(oneOrFour ? QStringLiteral("Memo2") : QStringLiteral("Memo1"), literal(o.instagram));
        QString date = changed;
        if (kind == Kind::Shelf1) date = QStringLiteral("Fiyat Değ.Tar: ") + changed;
        if (kind == Kind::Shelf2) date = QStringLiteral("Fiy.Değ.Tar:") + changed;
        r.setMemoText(QStringLiteral("Memo3"), date);
        r.setVisible(QStringLiteral("Memo3"), o.showDate);
        r.setMemoText(QStringLiteral("urunad"), name);
        priceMemo(QStringLiteral("kfiyat"));
        r.setMemoText(QStringLiteral("memo5"), originText(p.origin));
        break;
    }
    }
}

report::Report& cardReport(TForm8& card, Kind kind) {
    // One component per kind lives on the card, indexed by the Kind value and created on first
    // use; later prints reuse it, and loadDesign resets it each time.
    std::unique_ptr<report::Report>& slot = card.labelReports[size_t(kind)];
    if (!slot) slot = std::make_unique<report::Report>(builtinDesign(kind));
    return *slot;
}

bool printFromCard(TForm8& card, Kind kind) {
    const KindInfo& k = info(kind);
    // Every kind refuses a list that is closed or holds no product, before
    // asking anything and again after the dialog.
    auto refuseEmpty = [&card] {
        // The lambda returns true when it refused, after showing the message.
        if (card.listHasProducts()) return false;
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Kayıt Yok.."));
        return true;
    };
    if (refuseEmpty()) return false;
    // Reset first, so a cancelled dialog leaves the card's kopya at 0.
    card.kopya = 0;
    const std::optional<LabelChoice> choice =
        TForm34::ask(&card, k.bartipi, priceTickedAtOpen(shell::currentSettings(), kind), k.dateOption,
                     dateTickedAtOpen(shell::currentSettings(), kind));
    if (!choice || choice->kopya == 0) return false;
    card.kopya = choice->kopya;
    card.yazici = choice->yazici;
    card.fiyatgoster = choice->fiyatgoster ? 1 : 0;
    card.tarihgoster = choice->tarihgoster ? 1 : 0;

    if (refuseEmpty()) return false;
    if (kind == Kind::Five || kind == Kind::Ring) {
        const ib::DataSetState s = card.ib1->state();
        // For the 5-up sticker and the ring label, a product being edited or inserted is posted
        // first, and a failed post prints nothing.
        if ((s == ib::DataSetState::Edit || s == ib::DataSetState::Insert) && !card.postProduct())
            return false;
    }
    Product product;
    // A failure while reading the current row stops the print.
    if (!ui::runStep([&] { product = productOf(*card.ib1); })) return false;
    // A barcode the encoder refuses stops the print before the design is loaded, and the message
    // gives the encoder's reason.
    const QString problem = barcodeProblem(product.barcode);
    if (!problem.isEmpty()) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("Etiket yazdırılmadı: ") + problem);
        return false;
    }

    report::Report& r = cardReport(card, kind);
    if (!loadDesign(r, kind)) {
        ui::dialogs().error(ui::appTitle(), r.errorText());
        return false;
    }
    // One snapshot of the session serves both the rates used by fill and the user recorded in the
    // audit row.
    const kv::Session session = shell::currentSession();
    fill(r, kind, product, optionsFromSettings(session, choice->fiyatgoster, choice->tarihgoster));
    // The first word of the command names the document, for example "5li Etiket <barcode>".
    r.setDocumentTitle(k.command.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" Etiket ") +
                       product.barcode);
    // The printer gets the copies for the kind while the audit text records the label count: 7
    // five-up labels send 2 copies and log "...ADET:7".
    return printed::print(r, card.yazici, copiesFor(kind, card.kopya),
                          {session.user, QStringLiteral("BARKOD YAZDIRMA"),
                           product.barcode + k.auditText + QString::number(card.kopya),
                           QString::number(product.uid), product.barcode, QStringLiteral("ÜRÜNLER")},
                          ui::appTitle());
}

// ------------------------------------------------------------ the pool's layouts

report::Report poolDesign(int layout) {
    report::Report r = report::builtinPoolLabel(layout);
    // Each row's barcode as EAN-13, EAN-8 or Code 128, as its digits need.
    r.setBeforeRow([](report::Report& report, int row) {
        auto* code = report.find<report::BarcodeObject>(QStringLiteral("BarCode1"));
        report::DataSource* src = report.dataSource(report::kReceiptSource);
        // Without the barcode object or the data source, the row keeps the type already set.
        if (!code || !src) return;
        code->type = report::barcodeTypeFor(src->value(row, QStringLiteral("RFBRKDNO")).toString().trimmed());
    });
    return r;
}

QString poolTemplateName(int layout) {
    // Layout 1 maps to rafbrkyan, layout 2 to rafbrk, and any other value to rafbrk6.
    return layout == 1   ? QStringLiteral("rafbrkyan")
           : layout == 2 ? QStringLiteral("rafbrk")
                         : QStringLiteral("rafbrk6");
}

QString poolPrinter(const kv::Settings& settings, int layout) {
    // Layout n becomes the tag "r<n>", so layouts 1 to 3 give RAF1 to RAF3 and a layout outside 1
    // to 4 gives "".
    return printerForTag(settings, QStringLiteral("r%1").arg(layout));
}

namespace {

// The pool list as the labels print it: foreign prices in lira.
class PoolRows : public report::DataSource {
public:
    PoolRows(ib::Query& q, const QMap<qint64, double>& rates) : rows_(q), rates_(rates) {}
    int rowCount() const override { return rows_.rowCount(); }
    QStringList fieldNames() const override { return rows_.fieldNames(); }
    bool hasField(const QString& field) const override { return rows_.hasField(field); }
    QVariant value(int row, const QString& field) const override {
        const QVariant v = rows_.value(row, field);
        // Only RFSATFIY, matched case-insensitively, is converted; a null price passes through
        // unchanged.
        if (field.compare(QLatin1String("RFSATFIY"), Qt::CaseInsensitive) != 0 || v.isNull()) return v;
        // Rows are keyed by RFBRKID, and a row without a rate stays in lira; 12.5 at a rate of
        // 35.1 gives 438.75.
        const auto rate = rates_.constFind(rows_.value(row, QStringLiteral("RFBRKID")).toLongLong());
        if (rate == rates_.constEnd()) return v;
        return TrFormat::roundHalfAwayFromZero(v.toDouble() * *rate, 2);
    }

private:
    report::IbQueryDataSource rows_;
    QMap<qint64, double> rates_;
};

} // namespace

std::optional<QMap<qint64, double>> poolRates(const QMap<qint64, QString>& currencyOfRow, const Options& o,
                                              QString* missing) {
    QMap<qint64, double> out;
    for (auto it = currencyOfRow.cbegin(); it != currencyOfRow.cend(); ++it) {
        // Anything other than "DOLAR" takes the euro rate, so the map is expected to hold only
        // foreign-priced rows.
        const bool dollar = it.value() == QLatin1String("DOLAR");
        const std::optional<double> rate = dollar ? o.dollarRate : o.euroRate;
        if (!rate) {
            // The first currency without a rate is reported and the whole map is refused; an empty
            // input gives an empty map.
            if (missing) *missing = it.value();
            return std::nullopt;
        }
        out.insert(it.key(), *rate);
    }
    return out;
}

bool preparePoolReport(report::Report& r, int layout, ib::Query& rows, const QString& instagram,
                       bool showDate, const QMap<qint64, double>& rateOfRow) {
    r = poolDesign(layout);
    // On failure r already holds the built-in design, and the caller reads the reason from it.
    if (!r.loadFromFileIfExists(templatePath(poolTemplateName(layout)))) return false;
    r.setDataSource(report::kReceiptSource, std::make_shared<PoolRows>(rows, rateOfRow));
    r.setMemoText(QStringLiteral("Memo1"), literal(instagram));
    if (!showDate) {
        // The date objects differ per layout: Memo7 and Memo5 on layout 1, Memo3 and Memo8 on
        // layout 2, Memo3 on the others.
        const QStringList dates = layout == 1   ? QStringList{"Memo7", "Memo5"}
                                  : layout == 2 ? QStringList{"Memo3", "Memo8"}
                                                : QStringList{"Memo3"};
        for (const QString& d : dates)
            r.setVisible(d, false);
    }
    r.setDocumentTitle(QStringLiteral("Raf Havuzu ") + poolTemplateName(layout));
    return true;
}

// ------------------------------------------------------------ the designer

QList<Product> previewProducts(int count) {
    QList<Product> out;
    // The card's current product comes first and counts towards count, so with count 1 and an open
    // card no sample row is added.
    if (Form8 && Form8->listHasProducts()) out << productOf(*Form8->ib1);
    const kv::Session s = shell::currentSession();
    // Without a connection the preview has at most the card's product.
    if (!s.db || !s.db->connected()) return out;
    try {
        ib::Query q(s.db, s.tr);
        backoffice::products::openSampleProducts(q, count);
        for (; !q.eof() && out.size() < count; q.next())
            out << productOf(q);
    } catch (const ib::Error& e) {
        // No product to show: the designed texts are shown.
        ui::logDbError(e);
    }
    return out;
}

void registerDesigns() {
    const std::pair<const char*, Kind> cardEntries[] = {
        {"bar52", Kind::Five}, {"uclu", Kind::Three}, {"yuzuk", Kind::Ring}, {"raf1", Kind::Shelf1},
        {"raf2", Kind::Shelf2}, {"raf3", Kind::Shelf3}, {"raf4", Kind::Shelf4}};
    for (auto [entry, kind] : cardEntries) {
        shell::provideLabelDesign(
            QLatin1String(entry),
            {[kind = kind] { return &cardReport(*TForm8::bringToFrontOrCreate(), kind); },
             [kind = kind](report::Report& copy) {
                 const QList<Product> products = previewProducts(1);
                 // Without a product the copy keeps its designed texts; previews always show both
                 // the price and the date.
                 if (!products.isEmpty())
                     fill(copy, kind, products.front(),
                          optionsFromSettings(shell::currentSession(), true, true));
             }});
    }
    const std::pair<const char*, int> poolEntries[] = {
        {"rafbrkyan", 1}, {"rafbrk", 2}, {"rafbrk6", 3}};
    for (auto [entry, layout] : poolEntries) {
        shell::provideLabelDesign(
            QLatin1String(entry),
            {[layout = layout] { return &TForm38::bringToFrontOrCreate()->poolReport(layout); },
             [](report::Report& copy) {
                 auto rows = std::make_shared<report::MemoryDataSource>(
                     QStringList{"RFBRKID", "RFURID", "RFBRKDNO", "RFBRKDURAD", "RFSATFIY", "KUL", "UMENSEI",
                                 "RFFIYDEGTAR"});
                 const kv::Session session = shell::currentSession();
                 const Options o = optionsFromSettings(session, true, true);
                 // RFBRKID numbers the preview rows from 1, and prices go in as stored because
                 // this memory source does not convert them.
                 int n = 0;
                 for (const Product& p : previewProducts(4))
                     rows->addRow(QVariantList{++n, QString::number(p.uid), p.barcode, p.name, p.price,
                                               session.user, p.origin, dateText(p.priceChanged)});
                 // The design's own data source is replaced only when there is at least one row to
                 // show.
                 if (rows->rowCount() > 0) copy.setDataSource(report::kReceiptSource, rows);
                 copy.setMemoText(QStringLiteral("Memo1"), literal(o.instagram));
             }});
    }
}

} // namespace backoffice::labels
