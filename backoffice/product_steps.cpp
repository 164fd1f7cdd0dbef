/*
 * Carries out the product card's business steps on a session's connection and transaction, through
 * a Card whose callbacks open lists, store, post and remove the current product and ask the user
 * questions. Each step reads the card's current record as a ProductRow, runs the statements of
 * product_queries inside ib::inAction so that the row changes and their audit rows commit
 * together, and reports its outcome as a small enum or result struct for the screen to act on.
 * bindProductList wires the same rules into a list dataset's events, and the remaining functions
 * compute the figures and pick lists the card shows.
 */
#include "backoffice/product_steps.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

namespace backoffice::products {

namespace {

// Table name written into the audit rows of product changes.
const QString kProducts = QStringLiteral("ÜRÜNLER");

QString idText(qint64 uid) {
    return QString::number(uid);
}

// The product's "SİLME" audit row and its delete, one commit.
void removeWithAudit(const kv::Session& s, const ProductRow& p, const Card& card) {
    ib::inAction(*s.db, *s.tr, [&] {
        auditRow(*s.db, *s.tr, s.user, QStringLiteral("SİLME"), p.barcode + QStringLiteral(" : ÜRÜN SİLİNDİ"),
                 idText(p.uid), p.barcode, kProducts);
        card.remove();
    });
}

// A new product with the barcode and the defaults, with its audit row.
void addNew(const kv::Session& s, const QString& barcode, bool systemBarcode, const QString& group1,
            const QString& group2, const QDate& today, const Card& card) {
    Columns columns{{QStringLiteral("UBARKOD"), barcode}};
    columns << newProductColumns(*s.db, *s.tr, group1, group2, systemBarcode, today);
    const qint64 uid = card.insert(columns);
    auditRow(*s.db, *s.tr, s.user, QStringLiteral("ÜRÜN EKLEME"), barcode + QStringLiteral(" : ÜRÜN EKLENDİ"),
             idText(uid), barcode, kProducts);
}

} // namespace

// Picks the field setter from each QVariant's type, in the order of `columns`: Int and LongLong
// both go through setAsInteger, and any other type is passed to setValue as it is.
void setColumns(ib::Query& q, const Columns& columns) {
    for (const auto& [name, v] : columns) {
        ib::Field& f = q.fieldByName(name);
        switch (v.typeId()) {
        case QMetaType::QString: // a null text is written as ''
            f.setAsString(v.toString());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            f.setAsInteger(v.toLongLong());
            break;
        case QMetaType::Double:
            f.setAsFloat(v.toDouble());
            break;
        case QMetaType::QDate:
            f.setAsDate(v.toDate());
            break;
        default:
            f.setValue(v);
        }
    }
}

// ------------------------------------------------------------ new products

Columns newProductColumns(ib::Database& db, ib::Transaction& tr, const QString& group1, const QString& group2,
                          bool systemBarcode, const QDate& today) {
    // A new product starts passive ("P"), with VAT included, unit ADET and lira currency. Its VAT
    // comes from its first group (20 when that group has no row), and its stock limits are 2 and
    // 50.
    Columns c{{QStringLiteral("UKDVDAHILMI"), QStringLiteral("E")},
              {QStringLiteral("UAKPAS"), QStringLiteral("P")},
              {QStringLiteral("UBIRIM"), QStringLiteral("ADET")},
              {QStringLiteral("UPARTINO"), QStringLiteral("TL")},
              {QStringLiteral("UGRUP1"), group1},
              {QStringLiteral("UGRUP2"), group2},
              {QStringLiteral("UKDVMATRAH"), groupVat(db, tr, group1)},
              {QStringLiteral("USONALFIYAT"), 0.0},
              {QStringLiteral("USONSATFIY"), 0.0},
              {QStringLiteral("UOTV"), 0},
              {QStringLiteral("UKARMARJI"), 0},
              {QStringLiteral("UDEPOALTSINIR"), 2},
              {QStringLiteral("UDEPOUSTSINIR"), 50}};
    // The stock-entry date is set only for a product that gets a system barcode.
    if (systemBarcode) c << std::pair{QStringLiteral("USTKGTAR"), QVariant(today)};
    return c;
}

// The BRKD row is committed in an action of its own, before any list is opened on the counter.
qint64 issueBarcodeCounter(ib::Database& db, ib::Transaction& tr) {
    qint64 counter = 0;
    ib::inAction(db, tr, [&] { counter = nextBarcodeCounter(db, tr); });
    return counter;
}

// An answer of "0" asks for a new system barcode; any other answer is looked up as a barcode.
Entry enterProduct(const kv::Session& s, const QString& answer, const QString& group1, const QString& group2,
                   const QDate& today, const Card& card, const std::function<void(Entry)>& placed) {
    Entry entry = Entry::Found;
    if (answer == QLatin1String("0")) {
        // The counter is committed here, so a NotListed return below still leaves it used.
        const qint64 counter = issueBarcodeCounter(*s.db, *s.tr);
        // card.open gives nullopt when the list cannot be opened, and otherwise the number of rows
        // found; on this path the count is ignored and a product is always added.
        if (!card.open(forNewSystemBarcode(counter))) return Entry::NotListed;
        ib::inAction(*s.db, *s.tr, [&] {
            // The counter's bare digits are stored, then completed by checkBarcode: counter 27
            // becomes "27", is padded to "00000000027", is prefixed to "100000000027" and receives
            // check digit 6.
            addNew(s, QString::number(counter), true, group1, group2, today, card);
            checkBarcode(s, card);
        });
        entry = Entry::Added;
    } else {
        const std::optional<int> found = card.open(owningBarcode(answer));
        if (!found) return Entry::NotListed;
        // No product owns the typed barcode, so one is added with that barcode as typed, without
        // completion.
        if (*found == 0) {
            ib::inAction(*s.db, *s.tr, [&] { addNew(s, answer, false, group1, group2, today, card); });
            entry = Entry::Added;
        }
    }
    // The caller's placement runs for Found and Added alike, inside its own action.
    ib::inAction(*s.db, *s.tr, [&] {
        if (placed) placed(entry);
    });
    return entry;
}

void checkBarcode(const kv::Session& s, const Card& card) {
    const QString barcode = card.current().barcode;
    // Barcodes of 13 or more characters stay as they are; shorter ones are padded or given their
    // check digit.
    if (barcode.size() > 12) return;
    ib::inAction(*s.db, *s.tr, [&] { card.store({{QStringLiteral("UBARKOD"), completeBarcode(barcode)}}); });
}

void renewBarcode(const kv::Session& s, const Card& card) {
    const qint64 counter = issueBarcodeCounter(*s.db, *s.tr);
    ib::inAction(*s.db, *s.tr, [&] {
        card.store({{QStringLiteral("UBARKOD"), QString::number(counter)}});
        checkBarcode(s, card);
    });
}

// Posting and copying the barcode into the product's stock, purchase and sale rows share one
// commit.
void storeBarcodeChange(const kv::Session& s, const Card& card) {
    ib::inAction(*s.db, *s.tr, [&] {
        card.post();
        repairCopies(s, card);
    });
}

ExtraBarcode addExtraBarcode(const kv::Session& s, const QString& code, const Card& card) {
    const qint64 uid = card.current().uid;
    // Reopens the card on this product alone, so the steps below act on it.
    const std::optional<int> listed = card.open(byId(uid));
    if (!listed || *listed == 0) return ExtraBarcode::NotListed;
    const QList<ProductRow> owners = barcodeOwners(*s.db, *s.tr, code);
    // A barcode this product already owns is reported first, even when another product owns it as
    // well.
    for (const ProductRow& o : owners)
        if (o.uid == uid) return ExtraBarcode::OnThisProduct;
    if (owners.size() > 1) return ExtraBarcode::SeveralOwners;
    const ProductRow p = card.current();
    if (owners.isEmpty()) {
        ib::inAction(*s.db, *s.tr, [&] {
            card.store({{QStringLiteral("OBRK2"), withExtraBarcode(p.extraBarcodes, code)}});
            auditRow(*s.db, *s.tr, s.user, QStringLiteral("ÜRÜN BİRLEŞTİRME"),
                     code + QStringLiteral(" :ÜRÜN BİRLEŞTİRİLDİ: ") + p.barcode, idText(uid), p.barcode,
                     kProducts);
        });
        return ExtraBarcode::Added;
    }
    const ProductRow& other = owners.first();
    // A merge needs the caller's confirmation; when mergeWith is absent or answers false, nothing
    // changes.
    if (!card.mergeWith || !card.mergeWith(other)) return ExtraBarcode::Cancelled;
    // One action: the references move, the other product goes, its
    // barcodes become lines of this one's extra barcodes.
    ib::inAction(*s.db, *s.tr, [&] {
        mergeInto(*s.db, *s.tr, other.uid, uid, p.barcode, p.name);
        auditRow(*s.db, *s.tr, s.user, QStringLiteral("SİLME"),
                 p.barcode + QStringLiteral(" : ÜRÜN BİRLEŞTİRME İÇİN SİLİNDİ"), idText(uid), p.barcode,
                 kProducts);
        auditRow(*s.db, *s.tr, s.user, QStringLiteral("ÜRÜN BİRLEŞTİRME"),
                 other.barcode + QStringLiteral(" :ÜRÜN BİRLEŞTİRİLDİ: ") + p.barcode, idText(uid), p.barcode,
                 kProducts);
        // Appends the absorbed product's main barcode and then its extra lines; withoutEmptyLines
        // drops any blank line the join leaves. The merged product becomes active.
        QString extra = withExtraBarcode(card.current().extraBarcodes, other.barcode);
        extra = withoutEmptyLines(extra + QStringLiteral("\r\n") + other.extraBarcodes);
        card.store({{QStringLiteral("UAKPAS"), QStringLiteral("A")}, {QStringLiteral("OBRK2"), extra}});
    });
    return ExtraBarcode::Merged;
}

// ------------------------------------------------------------ prices

QString priceAuditText(const Remembered& before, double buy, double sale) {
    const QString dash = QStringLiteral("-");
    return QStringLiteral("ÜRÜN FİYAT DEĞİŞİMİ ALIŞ/SATIŞ: ") + TrFormat::floatToStr(before.buy) + dash +
           TrFormat::floatToStr(buy) + QStringLiteral(" / ") + TrFormat::floatToStr(before.sale) + dash +
           TrFormat::floatToStr(sale);
}

PriceResult storePrice(const kv::Session& s, PriceField field, const Remembered& before, const QDateTime& now,
                       const Card& card) {
    PriceResult r;
    const bool sale = field == PriceField::Sale;
    const ProductRow typed = card.current();
    const double typedBuy = typed.buyPrice.toDouble();
    // The range is checked before anything is stored.
    if ((sale ? typed.salePrice : typedBuy) > kMaxPrice) {
        // An out-of-range value is replaced by the remembered one of the same field and the step
        // stops.
        ib::inAction(*s.db, *s.tr, [&] {
            card.store({{sale ? QStringLiteral("USONSATFIY") : QStringLiteral("USONALFIYAT"),
                         sale ? before.sale : before.buy}});
        });
        r.refused = true;
        return r;
    }
    // A buy price is stored only while the card is editing; a sale price is always stored.
    if (sale || card.editing()) {
        // A buy-price change counts only when the product has a sale price, so products without a
        // price get no history or audit row.
        r.changed = sale ? typed.salePrice != before.sale : (typedBuy != before.buy && typed.salePrice != 0);
        ib::inAction(*s.db, *s.tr, [&] {
            if (sale)
                card.store({});
            else
                card.post();
            if (!r.changed) return;
            const QString who =
                s.user + QStringLiteral(" - ") + now.time().toString(QStringLiteral("HH:mm:ss"));
            addPriceHistory(*s.db, *s.tr, typed.uid, who, typedBuy, typed.salePrice, now.date());
            auditRow(*s.db, *s.tr, s.user, QStringLiteral("DEĞİŞTİRME"),
                     priceAuditText(before, typedBuy, typed.salePrice), idText(typed.uid),
                     card.current().barcode, kProducts);
        });
    }
    const ProductRow stored = card.current();
    // Judged on the stored record: buy 10 and sale 8 give true, while a sale price of 0 never
    // does.
    r.belowBuy = stored.salePrice != 0 && stored.salePrice < stored.buyPrice.toDouble();
    return r;
}

// Gives nullopt when either text is blank or the price is zero or negative; the percent must be
// integer text, or ib::Error is thrown.
std::optional<double> withPercent(const QString& priceText, double price, const QString& percentText) {
    if (priceText.trimmed().isEmpty() || price == 0 || percentText.trimmed().isEmpty() || price < 0)
        return std::nullopt;
    bool ok = false;
    const int p = percentText.trimmed().toInt(&ok);
    if (!ok) throw ib::Error(TrFormat::integerError(percentText.trimmed()));
    // Rounded half-even to 2 decimals: 12.5 at "8" gives 12.5 + 1.0 = 13.5, and 10 at "-15" gives
    // 8.5.
    return TrFormat::roundHalfEven(price + price * p / 100.0, 2);
}

// ------------------------------------------------------------ initial stock

void bookInitialStock(const kv::Session& s, int quantity, const QDate& today, const Card& card) {
    ib::inAction(*s.db, *s.tr, [&] {
        card.post();
        const ProductRow p = card.current();
        // Counted before the new row is added, so only the first ILK STOK row sets the stock-entry
        // date.
        const bool first = initialStockRows(*s.db, *s.tr, p.uid) == 0;
        addInitialStock(*s.db, *s.tr, p.uid, p.name, p.barcode, quantity, today);
        Columns c{{QStringLiteral("UAKPAS"), QStringLiteral("A")}};
        if (first) c << std::pair{QStringLiteral("USTKGTAR"), QVariant(today)};
        card.store(c);
    });
}

// ------------------------------------------------------------ rename

NameChange nameLeft(const kv::Session& s, const QString& before, const Card& card) {
    const ProductRow typed = card.current();
    const bool editing = card.editing();
    const QString now = typed.name.trimmed();
    if (!before.isEmpty() && now.isEmpty()) {
        // A named product keeps its name.
        ib::inAction(*s.db, *s.tr, [&] { card.store({{QStringLiteral("UAD"), before}}); });
        return NameChange::Restored;
    }
    // A change away from an earlier name is posted, copied into the related rows and audited in
    // one action; a product's first name is posted without an audit row.
    if (!before.isEmpty() && now != before) {
        ib::inAction(*s.db, *s.tr, [&] {
            card.post();
            repairCopies(s, card);
            const ProductRow p = card.current();
            auditRow(*s.db, *s.tr, s.user, QStringLiteral("DEĞİŞTİRME"),
                     before + QStringLiteral(" : ÜRÜN ADI DEĞİŞTİRİLDİ : ") + now, idText(p.uid), p.barcode,
                     kProducts);
        });
        return NameChange::Renamed;
    }
    if (editing) ib::inAction(*s.db, *s.tr, [&] { card.post(); });
    if (!now.isEmpty()) return NameChange::Unchanged;
    // Only a product that is still unnamed gets here: without a deleteUnnamed callback, or when it
    // says no, the user keeps naming it.
    if (!card.deleteUnnamed || !card.deleteUnnamed()) return NameChange::KeepNaming;
    const ProductRow p = card.current();
    if (stockOnHand(*s.db, *s.tr, p.uid) != 0) return NameChange::HasStock;
    removeWithAudit(s, p, card);
    return NameChange::Deleted;
}

void repairCopies(const kv::Session& s, const Card& card) {
    ib::inAction(*s.db, *s.tr, [&] {
        // Posting first makes the copies take the stored name, barcode and first group.
        card.post();
        const ProductRow p = card.current();
        propagateProductCopies(*s.db, *s.tr, p.uid, p.barcode, p.name, ib::text(p.group1));
    });
}

// ------------------------------------------------------------ delete

Deletion deleteProduct(const kv::Session& s, const Card& card) {
    // Products with stock are refused before the password is asked.
    if (stockOnHand(*s.db, *s.tr, card.current().uid) != 0) return Deletion::HasStock;
    const QString typed = card.deletePassword ? card.deletePassword() : QString();
    // QString::number never gives an empty text, so without a deletePassword callback this always
    // answers WrongPassword.
    if (typed != QString::number(s.settings.silmesifre)) return Deletion::WrongPassword;
    if (card.dropEdits) card.dropEdits();
    removeWithAudit(s, card.current(), card);
    return Deletion::Deleted;
}

// The name is trimmed, and a barcode made only of blanks counts as missing.
PostRules postRules(const ProductRow& p) {
    PostRules r;
    r.name = p.name.trimmed();
    r.needsBarcode = p.barcode.trimmed().isEmpty();
    return r;
}

void bindProductList(ib::Query& list, ListEvents events) {
    list.OnNewRecord = [](ib::Query& q) {
        // A new record's code starts as the text of its key.
        q.fieldByName("UKOD").setAsString(q.fieldByName("UID").asString());
    };
    list.BeforePost = [needsBarcode = events.needsBarcode](ib::Query& q) {
        const PostRules rules = postRules(productRow(q));
        ib::Field& name = q.fieldByName("UAD");
        // The trimmed name is written back only when it differs, so an unchanged name leaves the
        // field untouched.
        if (name.asString() != rules.name) name.setAsString(rules.name);
        if (rules.needsBarcode) {
            // A missing barcode cancels the edit, and the empty-message error stops the post.
            q.cancel();
            if (needsBarcode) needsBarcode();
            throw ib::Error(QString());
        }
    };
    list.AfterPost = [posted = events.posted](ib::Query& q) {
        if (posted) posted(productRow(q));
        // A post made outside an action commits at once; inside one it waits for the action's
        // commit.
        ib::commitUnlessInAction(*q.transaction());
    };
    list.BeforeClose = [closing = events.closing](ib::Query& q) {
        // Pending changes are committed before the list closes and before the caller hears of it.
        ib::commitUnlessInAction(*q.transaction());
        if (closing) closing();
    };
}

void recordCardExit(const kv::Session& s) {
    ib::inAction(*s.db, *s.tr, [&] {
        // An audit row for leaving the card, filed under KUL, with no product key or barcode.
        auditRow(*s.db, *s.tr, s.user, QStringLiteral("EKRAN ÇIKIŞ"), kProducts, QString(), QString(),
                 QStringLiteral("KUL"));
    });
}

void deletePriceChange(const kv::Session& s, ib::Query& history) {
    // Does nothing when the history dataset is closed or empty.
    if (!history.active() || history.isEmpty()) return;
    ib::inAction(*s.db, *s.tr, [&] { history.deleteRecord(); });
}

// ------------------------------------------------------------ what the card shows

StockFigures stockFigures(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    StockFigures f;
    f.unitsSold = unitsSold(db, tr, uid);
    f.onHand = stockOnHand(db, tr, uid);
    f.hasStockRows = hasStockRows(db, tr, uid);
    return f;
}

void markPassiveWithoutStock(const kv::Session& s, const StockFigures& figures, const Card& card) {
    // Only a product with no STOK rows at all is made passive; one whose rows sum to 0 keeps its
    // flag, and one already "P" is left alone.
    if (figures.hasStockRows || ib::text(card.current().active) == QLatin1String("P")) return;
    ib::inAction(*s.db, *s.tr, [&] { card.store({{QStringLiteral("UAKPAS"), QStringLiteral("P")}}); });
}

PickLists pickLists(ib::Database& db, ib::Transaction& tr) {
    PickLists l;
    // Each group level is read with its own query, and the supplier names come last.
    l.group1 = groupNames(db, tr, QStringLiteral("GRUP1"));
    l.group2 = groupNames(db, tr, QStringLiteral("GRUP2"));
    l.group3 = groupNames(db, tr, QStringLiteral("GRUP3"));
    l.suppliers = supplierNames(db, tr);
    return l;
}

} // namespace backoffice::products
