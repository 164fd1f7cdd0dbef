// The retail till's link to the fiscal device: "InPOS Bağlan" (pos_baglan),
// its progress dialog and the state line PosDurumu.
#include "sales/retail_till.h"

#include "common/trformat.h"
#include "fiscal/inpos_library.h"
#include "fiscal/tinposgmp.h"
#include "shell/log/tlog.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>

#include <stdexcept>

// ====================================================================== device link

void TForm12::beklemeSatiri(const QString& text) {
    // WaitForm is null when no dialog is open (beklemeAc not yet called). The text is then
    // dropped, but events still run.
    if (WaitForm) {
        WaitForm->ListBox1->addItem(text);
        WaitForm->ListBox1->scrollToBottom();
    }
    // Runs events so the new item and the scroll take effect before control returns to the
    // blocking device call.
    QCoreApplication::processEvents();
    // Painted now: the device call that follows holds the program for its time-outs.
    if (WaitForm) WaitForm->repaint();
}

void TForm12::beklemeAc() {
    if (WaitForm) WaitForm->close(); // the lines of an earlier try
    // Each connection attempt gets a fresh dialog, so its list holds only the lines of this
    // attempt.
    WaitForm = new TWaitForm(this);
    WaitForm->setWindowTitle(QStringLiteral("InPOS Bağlantısı"));
    WaitForm->Label1->setText(QStringLiteral("Mali cihaza (InPOS) bağlanılıyor, lütfen bekleyiniz..."));
    WaitForm->Label1->setWordWrap(true);
    WaitForm->show();
    WaitForm->raise();
    // The window manager maps the window a moment later; the lines must be on
    // screen before the device calls block the program.
    QElapsedTimer waited;
    waited.start();
    // Waits at most 1000 ms, running events in 20 ms slices, and stops as soon as the window is
    // exposed. WaitForm is checked on every pass because events run inside the loop.
    while (WaitForm && waited.elapsed() < 1000 &&
           !(WaitForm->windowHandle() && WaitForm->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// beklemeSatiri's text stays readable when closeDialog is false. The cursor is restored only if an
// override is set, which undoes the wait cursor set in pos_baglan.
void TForm12::beklemeBitir(bool closeDialog) {
    if (closeDialog && WaitForm) WaitForm->close();
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TForm12::posDurumunuGoster() {
    // The state line and the red key appear only when Durum_Kontrol is exactly "OPEN". Any other
    // value hides the line and resets the key's style.
    const bool istendi = Durum_Kontrol == QLatin1String("OPEN");
    PosDurumu->setVisible(istendi);
    if (!istendi) {
        SpeedButton9->setStyleSheet(QString());
        return;
    }
    // Connected only if the link flag is set, the device object exists and it reports a
    // connection.
    const bool bagli = posBagli();
    // White on dark green or dark red: readable, and the red cannot be missed.
    const QColor zemin = bagli ? QColor(0x1B, 0x5E, 0x20) : QColor(0xB0, 0x00, 0x20);
    QPalette p = PosDurumu->palette();
    p.setColor(QPalette::Window, zemin);
    p.setColor(QPalette::WindowText, Qt::white);
    PosDurumu->setPalette(p);
    PosDurumu->setText(bagli ? QStringLiteral("Mali cihaz bağlı: satışlar cihaza kaydediliyor.")
                             : QStringLiteral("MALİ CİHAZ BAĞLI DEĞİL: satışlar cihaza kaydedilmiyor! "
                                              "Bağlanmak için \"InPOS Bağlan\" düğmesine basın."));
    // An empty style sheet gives the key back its default look once the device is connected.
    SpeedButton9->setStyleSheet(
        bagli ? QString()
              : QStringLiteral("QPushButton { background: #b00020; color: white; font-weight: bold; "
                               "border: 2px solid #600010; padding: 3px 8px; }"));
}

bool TForm12::posBagli() const {
    // Short-circuit order matters: Connected() is called only after FInposGMP is known to be
    // non-null.
    return FInposGmpActive && FInposGMP && FInposGMP->Connected();
}

void TForm12::pos_baglan() {
    // The guard refreshes the state line on every return path, including the early failures below.
    auto goster = qScopeGuard([this] { posDurumunuGoster(); });
    // The flag is set here first; each failure further down clears it again.
    FInposGmpActive = Durum_Kontrol == QLatin1String("OPEN");
    if (!FInposGmpActive) {
        SpeedButton9->hide();
        cxButton3->hide();
        return;
    }
    SpeedButton9->show();
    cxButton3->show();

    beklemeAc();
    beklemeSatiri(QStringLiteral("InPOS Bağlantısı aranıyor."));
    beklemeSatiri(QStringLiteral("Cihaz: %1 port %2, seri no %3")
                      .arg(PcIP.trimmed().isEmpty() ? QStringLiteral("(adres yok)") : PcIP.trimmed(),
                           Port.trimmed(), Serino.trimmed()));
    // Every return after this point goes through beklemeBitir, which pops this wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    quint16 port = 0;
    try {
        const QString dir = logKlasoru();
        FLog->setBaseDir(dir);
        FLog->setLogFilename(QStringLiteral("yyyy-mm-dd\"-InposGMP3Demo.log\""));
        FInposGMP->setLogDir(dir);
        FInposGMP->setLogActive(true);
        FInposGMP->setDLL(QStringLiteral("inposext.dll"));
        FInposGMP->setVatRatioMatch(true);
        FInposGMP->setVatNameMatch(true);
        FInposGMP->setInvoiceAfterPaymentWaitTime(5000);
        FLog->LogInfo(QStringLiteral("Cihaza Bağlanıldı."));
        bool ok = false;
        // The port is parsed only after the device settings are applied. For example "9100" gives
        // 9100, while "70000" (over 65535) or "abc" (not a number) throws with TrFormat's number
        // message.
        const uint p = Port.trimmed().toUInt(&ok);
        if (!ok || p > 65535) throw std::runtime_error(TrFormat::numberError(Port).toStdString());
        port = quint16(p);
    } catch (const std::exception& e) {
        QString why = QString::fromStdString(e.what());
        // When the exception is one of the library's own types, its message() replaces what(). A
        // log error checked second would win over a DLL error.
        if (const auto* dll = dynamic_cast<const InposDllError*>(&e)) why = dll->message();
        if (const auto* log = dynamic_cast<const TLogException*>(&e)) why = log->message();
        FInposGmpActive = false;
        beklemeBitir(true);
        hata(why);
        return;
    }

    // A failed Initialize is shown, logged and marks the link inactive. The sale-limit read below
    // still runs.
    if (!FInposGMP->Initialize(1, Serino, PcIP, port)) {
        beklemeSatiri(QStringLiteral("Inpos iletişimi sağlanamadı"));
        FLog->LogError(QStringLiteral("Inpos iletişimi sağlanamadı ") + FInposGMP->LastError());
        FInposGmpActive = false;
    }
    // SaleLimit fills FFisLimit. If it fails, the dialog closes and the remaining reads are
    // skipped.
    if (!FInposGMP->SaleLimit(FFisLimit)) {
        beklemeSatiri(QStringLiteral("Satış limiti okunamadı.") + QLatin1Char('\n') + FInposGMP->LastError());
        FLog->LogError(QStringLiteral("Satış limiti okunamadı.") + FInposGMP->LastError());
        beklemeBitir(true);
        return;
    }
    // A failed read leaves the dialog open with its reason for the cashier;
    // the link itself stays as the connection left it.
    auto okunamadi = [this](const QString& text) {
        beklemeSatiri(text + QLatin1Char('\n') + FInposGMP->LastError());
        FLog->LogError(text + FInposGMP->LastError());
        beklemeBitir(false);
    };
    QString seri, ip;
    // The reads run in this order, and the first failure ends the connection attempt through
    // okunamadi.
    if (!FInposGMP->LastZDateTime(FLastZDate)) return okunamadi(QStringLiteral("Cihaz son Z zamanı okunamadı. "));
    if (!FInposGMP->EcrDateTime(FEcrDateTime)) return okunamadi(QStringLiteral("Cihaz zamanı okunamadı. "));
    if (!FInposGMP->ActiveDevice(seri)) return okunamadi(QStringLiteral("Cihaz bilgisi okunamadı. "));
    if (!FInposGMP->ActiveDeviceIP(ip)) return okunamadi(QStringLiteral("Cihaz IP adresi okunamadı. "));
    if (!FInposGMP->EcrState(LState)) return okunamadi(QStringLiteral("Cihaz durumu okunamadı. "));
    // The device state picks the follow-up: a login state gets an automatic cashier login, and a
    // required Z report is taken automatically. Other states need nothing more.
    if (LState == TInposEcrStateEnum::InposEcrLogin) {
        if (!FInposGMP->Login()) return okunamadi(QStringLiteral("Inpos otomatik kasiyer girişi yapılamadı. "));
    } else if (LState == TInposEcrStateEnum::InposEcrZReportRequired) {
        beklemeSatiri(QStringLiteral("Inpos zorunlu Z raporu alınması gerekiyor. Otomatik Z raporu alınıyor..."));
        if (!FInposGMP->ZReport())
            return okunamadi(QStringLiteral("Z raporu alınamadı. Lütfen cihaz üzerinden manuel Z raporu alın. "));
    }
    beklemeBitir(true);
}
