// What a business step needs of the running program, as one plain value: the
// shop connection and its transaction, the logged-in user, the settings the
// main window read from the settings file and the firm row, and the exchange
// rates it loaded. The main window fills one (shell); a step takes it with
// its plain values and never reads the main window itself, so a test builds
// one on its own database:
//
//   kv::Session s;
//   s.db = &db;
//   s.tr = &tr;
//   s.user = QStringLiteral("ADMIN");
//   s.rates.dollar = 34.5;
//   const std::optional<double> rate = s.rates.of(QStringLiteral("DOLAR"));
//
// The settings keep the names of the main window's fields (and so of the
// settings keys they come from).
#pragma once

#include <QString>

#include <optional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace kv {

// The central bank's banknote buying rates the main window loaded; 0 until
// they are loaded.
struct Rates {
    double dollar = 0;
    double euro = 0;

    // The lira value of one unit of a price's currency (a product's UPARTINO):
    // the dollar rate for "DOLAR", the euro rate for "EURO" (blanks around
    // are ignored), 1 for anything else (a lira price); nullopt when that
    // rate is not loaded (0 or less).
    std::optional<double> of(const QString& currency) const;
};

// The settings the main window holds for every screen, under its own names.
struct Settings {
    int surum_yili = 0; // FIRMABILGI.YIL
    int raporsifre = 0; // report password
    int silmesifre = 0; // delete password
    int ozelsifre = 0;  // access code of the special functions
    QString LOCAL_IP, SUNUCU_IP, PC_TIPI, UYGULAMA_ADRES, DB_ADRES, RAPOR_ADRES, UPDATE_ADRES;
    QString BESLI, UCLU, RAF1, RAF2, RAF3, RAF4, POS_YAZICI, RAPOR_YAZICI;
    QString FIS_DETAY_ONAY, BARKOD_FIYAT, BARKOD_TARIH, BARKOD_FIRMA_ADI, FIS_BASLIGI, INSTAGRAM_ADRES,
        RAF_BARKODU_BASLIGI, OSF, EKRAN2;
};

struct Session {
    ib::Database* db = nullptr;    // the shop connection (dm1->ib1)
    ib::Transaction* tr = nullptr; // its one transaction (dm1->ibt1)
    QString user;                  // the logged-in user's name (KULLANICI); empty before the login
    QString firmName;              // the shop's name (FIRMABILGI.FIRMAADI) as read after the login
    Settings settings;
    Rates rates;
};

} // namespace kv
