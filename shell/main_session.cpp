/*
 * Keeps the firm name and the logged-in user as process-wide values, and builds session snapshots
 * from the main window (Form3) and data module (dm1) globals. Each getter copies what those
 * globals hold at the moment of the call. A session taken before the login, or before the firm row
 * is read, therefore carries empty parts. Nothing here writes back to the window.
 */
#include "shell/main_session.h"

#include "shell/datamodule.h"
#include "shell/mainform.h"

namespace shell {

namespace {
// Function-local statics are built on first use, so a caller during another file's static
// initialisation still finds a constructed string.
QString& firmNameValue() {
    static QString name;
    return name;
}
QString& loggedInUserValue() {
    static QString name;
    return name;
}
} // namespace

void setFirmName(const QString& name) {
    firmNameValue() = name;
}

QString firmName() {
    return firmNameValue();
}

void setLoggedInUser(const QString& name) {
    loggedInUserValue() = name;
}

QString loggedInUser() {
    return loggedInUserValue();
}

// Forwards to the main window, which reads the rights row again; with no window the && gives false
// without calling it.
bool userHasRights(const QStringList& columns) {
    return Form3 && Form3->userHasRights(columns);
}

ib::Query* rightsRow() {
    return Form3 ? Form3->ibk : nullptr;
}

kv::Settings currentSettings() {
    kv::Settings s;
    if (!Form3) return s;
    const TForm3& f = *Form3;
    s.surum_yili = f.surum_yili;
    s.raporsifre = f.raporsifre;
    s.silmesifre = f.silmesifre;
    s.ozelsifre = f.ozelsifre;
    s.LOCAL_IP = f.LOCAL_IP;
    s.SUNUCU_IP = f.SUNUCU_IP;
    s.PC_TIPI = f.PC_TIPI;
    s.UYGULAMA_ADRES = f.UYGULAMA_ADRES;
    s.DB_ADRES = f.DB_ADRES;
    s.RAPOR_ADRES = f.RAPOR_ADRES;
    s.UPDATE_ADRES = f.UPDATE_ADRES;
    s.BESLI = f.BESLI;
    s.UCLU = f.UCLU;
    s.RAF1 = f.RAF1;
    s.RAF2 = f.RAF2;
    s.RAF3 = f.RAF3;
    s.RAF4 = f.RAF4;
    s.POS_YAZICI = f.POS_YAZICI;
    s.RAPOR_YAZICI = f.RAPOR_YAZICI;
    s.FIS_DETAY_ONAY = f.FIS_DETAY_ONAY;
    s.BARKOD_FIYAT = f.BARKOD_FIYAT;
    s.BARKOD_TARIH = f.BARKOD_TARIH;
    s.BARKOD_FIRMA_ADI = f.BARKOD_FIRMA_ADI;
    s.FIS_BASLIGI = f.FIS_BASLIGI;
    s.INSTAGRAM_ADRES = f.INSTAGRAM_ADRES;
    s.RAF_BARKODU_BASLIGI = f.RAF_BARKODU_BASLIGI;
    s.OSF = f.OSF;
    s.EKRAN2 = f.EKRAN2;
    return s;
}

kv::Session currentSession() {
    kv::Session s;
    if (dm1) {
        s.db = dm1->ib1;
        s.tr = dm1->ibt1;
    }
    if (Form3) {
        s.user = Form3->KULLANICI;
        s.rates.dollar = Form3->dollarRate;
        s.rates.euro = Form3->euroRate;
    }
    s.firmName = firmName();
    s.settings = currentSettings();
    return s;
}

} // namespace shell
