// TInposGMP: the program's only path to the fiscal cash register. Loads the
// device library (DLL), connects to one device, keeps its eight departments
// and per-receipt sale limit, offers one Boolean operation per device function
// and registers a whole sale as a fiscal receipt or invoice (PrintReceipt).
// Every operation that can fail returns false and leaves the reason in
// LastError; every step is written to the component's own daily log.
//
// Typical use (the retail till):
//   TInposGMP pos(this);
//   pos.setLogDir(appDir + "/log");
//   pos.setDLL("inposext.dll");            // throws InposDllError when missing
//   pos.setInvoiceAfterPaymentWaitTime(5000);
//   if (!pos.Initialize(1, serial, ip, port)) show(pos.LastError());
//   double limit; pos.SaleLimit(limit); ...
//   TInposGMPReceiptData data{};
//   pos.setReceiptNumberedHandler([&](const TInposGMPReceiptData& d) { return keepNumber(d); });
//   if (!pos.PrintReceipt(receipt, data)) {
//       if (data.Outcome == TInposReceiptOutcome::BookedUnread)
//           keepMark(); // booked or unknown: never send it again before SettleReceipt says
//       show(pos.LastError());
//   }
//
// Pauses and clock readings go through os::clock(), so tests run in virtual time.
#pragma once

#include "fiscal/inpos_library.h"
#include "fiscal/inpos_records.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class TLog;

// ---- public records and enumerations

enum class TInposGMPPaymentType : uint8_t {
    CreditCardPayment = 0,
    CashPayment,
    MealCardPayment,
    CreditPayment,
    NoPayment,
    OpenAccount,
};

enum class TInposGMPUnit : uint8_t {
    Quantity = 0,
    Gram,
    Kilogram,
    Tonne,
    Milliliter,
    Liter,
    Meter,
    Kilometer,
    Portion
};

enum class TInposInvoiceType : uint8_t { Invoice = 0, EInvoice, EArchiveInvoice };

enum class TInposCustomerNoType : uint8_t {
    Id = 0, // personal identity number, 11 characters
    TaxNo,  // tax number, 10 characters
};

struct TInposInvoice {
    TInposInvoiceType InvoiceType = TInposInvoiceType::Invoice;
    TInposCustomerNoType CustomerType = TInposCustomerNoType::Id;
    QString CustomerNo;
    QString InvoiceNo;
    bool DeliveryNote = false;
    quint32 SlipCount = 1;
};

struct TInposGMPReceiptLine {
    QString ProductName;
    double PiecePrice = 0;     // currency units
    double Multiplier = 0;     // quantity
    double DiscountRate = 0;   // percent
    double DiscountAmount = 0; // currency units
    TInposGMPUnit SaleUnit = TInposGMPUnit::Quantity;
    double VATRatio = 0; // percent
    QString VatName;
};

// One sale as handed to PrintReceipt. Cash + Credit + Credit2 (currency units)
// equal the lines' rounded net total.
struct TInposGMPReceipt {
    TInposSaleType SaleType = TInposSaleType::SaleWithReceiptType;
    TInposInvoice InvoiceData;
    double Cash = 0;
    double Credit = 0;
    double Credit2 = 0;
    QString DipNot; // sent to the device as the cashier name
    QList<TInposGMPReceiptLine> Lines;
};

// How a PrintReceipt call left the sale on the device.
// "Not booked" is said only when the device itself has told so (no sale of
// this receipt open and its receipt data unpaid, or a cancel it accepted);
// anything the device did not answer is BookedUnread.
enum class TInposReceiptOutcome : uint8_t {
    NotBooked,    // nothing booked: refused before the start, or started and cancelled
    Booked,       // printed and booked with the amounts sent (PrintReceipt returned true)
    BookedUnread, // booked or unknown: the device could not be asked (or booked other
                  // amounts). PrintReceipt returns false; the caller must not send the
                  // sale again before SettleReceipt has settled it.
};

// What a caller knows of a receipt it has sent (its durable mark): the
// numbers once the device gave them (0 = never read) and the amounts sent.
struct TInposSentReceipt {
    quint32 ReceiptNo = 0;
    quint32 ZNo = 0;
    quint32 Eku = 0;
    quint64 Total = 0, Cash = 0, Credit = 0; // hundredths
    // Sent as an invoice, with the data its end needs (CustomerNo empty: not
    // known, so a paid invoice can be neither ended nor voided from here).
    bool Invoice = false;
    TInposInvoice InvoiceData;
};

// What PrintReceipt returns. DateTime is the device's receipt time read as UTC
// (its wall-clock parts are the device's, not shifted to local time).
struct TInposGMPReceiptData {
    int32_t Eku = 0;
    int32_t ZNo = 0;
    int32_t ReceiptNo = 0;
    QDateTime DateTime;
    double VatAmount = 0;
    double TotalAmount = 0;
    double TotalCash = 0;
    double TotalCredit = 0;
    TInposReceiptOutcome Outcome = TInposReceiptOutcome::NotBooked; // set by every PrintReceipt
};

// One department as read from the device; Multiplier carries its VAT rate × 100.
struct TInposGMPItem {
    quint64 UnitPrice = 0;
    quint32 Multiplier = 0;
    qint32 DiscountRate = 0;
    quint64 DiscountAmount = 0;
    QString Name;
    quint8 Section = 0;
    TInposUnit Unit = TInposUnit::Quantity;
};

struct TInposGMPSaleTotals {
    quint64 TotalAmount = 0;
    quint64 TotalVat = 0;
    quint64 AmountToPay = 0;
    quint64 CashPaymentAmount = 0;
    quint64 CreditCardPaymentAmount = 0;
    quint32 ItemCount = 0;
};

struct TInposGMPSaleReceipt {
    quint32 ReceiptNo = 0;
    quint32 ZNo = 0;
    quint32 EruNo = 0;
    QDateTime DateTime; // UTC
};

// The sale in device units, as PrintReceipt works on it.
struct TInposGMPReceiptLineInternal {
    QString ProductName;
    quint64 PiecePrice = 0;  // hundredths
    quint32 Multiplier = 0;  // quantity × 1000
    qint32 DiscountRate = 0; // percent × 100
    quint64 DiscountAmount = 0;
    TInposUnit SaleUnit = TInposUnit::Quantity;
    qint32 VATRatio = 0; // percent × 100
    QString VatName;
    int Section = 0; // department 1..8 once found
};

struct TInposGMPReceiptInternal {
    TInposSaleType SaleType = TInposSaleType::SaleWithReceiptType;
    quint64 Cash = 0, Credit = 0, Credit2 = 0; // hundredths
    QString DipNot;
    QList<TInposGMPReceiptLineInternal> Lines;
};

class TInposGMP : public QObject {
    Q_OBJECT
public:
    explicit TInposGMP(QObject* AOwner = nullptr);
    ~TInposGMP() override;

    // ---- properties (getter = the property's name, setter = "set" + name)
    bool LogActive() const { return FLogActive; }
    void setLogActive(bool value);
    QString LogDir() const { return FLogDir; }
    void setLogDir(const QString& value); // may throw TLogException for an invalid path
    QString DLL() const { return FDLL; }
    // Loads the device library (name mapping: fiscal/inpos_library.h). Throws
    // InposDllError("DLL file not exists") when the file is missing; the
    // library loaded before then stays in place.
    void setDLL(const QString& value);
    quint32 Timeout() const { return FTimeout; }
    void setTimeout(quint32 ms) { FTimeout = ms; }
    int ConnectionTrials() const { return FConnectionTrialCount; }
    void setConnectionTrials(int value) { FConnectionTrialCount = value; }
    quint32 ReceiptGeneralTimeout() const { return FReceiptGeneralTimeout; }
    void setReceiptGeneralTimeout(quint32 ms) { FReceiptGeneralTimeout = ms; }
    quint32 InvoiceAfterPaymentWaitTime() const { return FInvoiceAfterPaymentWaitTime; }
    void setInvoiceAfterPaymentWaitTime(quint32 ms) { FInvoiceAfterPaymentWaitTime = ms; }
    quint32 PaperOutWaitTimeout() const { return FPaperOutWaitTimeout; }
    void setPaperOutWaitTimeout(quint32 ms) { FPaperOutWaitTimeout = ms; }
    bool Connected() const { return FConnected; }
    bool VatRatioMatch() const { return FVatRatioMatch; }
    void setVatRatioMatch(bool value) { FVatRatioMatch = value; }
    bool VatNameMatch() const { return FVatNameMatch; }
    void setVatNameMatch(bool value) { FVatNameMatch = value; }
    QString LastError() const { return FLastError; }

    // Read-only views for callers and tests.
    const QList<TInposGMPItem>& Departments() const { return FDepartments; }
    quint64 MaxReceiptAmount() const { return FMaxReceiptAmount; }
    TLog* Log() const { return FLog; }
    // Export names the loaded library lacks (such entry points are never called).
    QStringList MissingEntryPoints() const { return FLib.missing(); }

    // ---- operations
    QString Version();
    void SetStatusCallback(TInposCallback CallbackFunction);
    // Connects. When already connected to the same device, answers true at
    // once; connected elsewhere, closes first.
    bool Initialize(quint32 ApplicationNo, const QString& SerialNo, const QString& IPNumber, quint16 Port);
    void Close();
    bool SaleLimit(double& Limit);
    bool LastZDateTime(QDateTime& ZDateTime);
    bool EcrDateTime(QDateTime& EcrDateTime);
    bool ActiveDevice(QString& SerialNo);
    bool ActiveDeviceIP(QString& IPAddress);
    bool Login();
    bool Logout();
    bool SectionData(quint8 Section, TInposGMPItem& Item);
    bool XReport();
    bool ZReport();
    bool EcrState(TInposEcrStateEnum& State);
    bool SaleState(TInposEcrStateEnum& SaleState, TInposGMPSaleTotals& SaleTotals,
                   TInposGMPSaleReceipt& SaleReceipt);
    bool CancelSale();
    bool EndSale(TInposGMPPaymentType PaymentType);
    // Registers one sale as a fiscal receipt or invoice. True: booked with the
    // amounts sent, ReceiptData holds the device's data (Outcome Booked).
    // False: LastError holds the reason. Any failure once the start was asked
    // for is settled with the device (SettleReceipt): a sale still open is
    // cancelled (NotBooked), one that the device booked as sent after all
    // makes the result true, and what the device cannot answer is
    // BookedUnread. A sale left open on the device by an earlier run is
    // cancelled before this one starts.
    bool PrintReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptData& ReceiptData,
                      bool Extended = false);
    // Asks the device what became of a receipt sent earlier (by this or an
    // earlier run of the program): Booked (ended on the device with the
    // amounts sent; Data gets the numbers and amounts), NotBooked (the device
    // says so: no sale of it open, or the open one cancelled now), or
    // BookedUnread (the device did not answer in time, waits for paper, or
    // booked other amounts). A card with the terminal is waited for. A sale
    // open on the device is cancelled only while no card payment is booked
    // on it and it is not paid in full; an invoice paid in full with the
    // amounts sent is ended (end_sale_with_invoice with Sent's invoice data),
    // a receipt paid in full is waited for. LastError keeps its text and,
    // when unknown, says why.
    TInposReceiptOutcome SettleReceipt(const TInposSentReceipt& Sent, TInposGMPReceiptData& Data);
    // The last SettleReceipt (or PrintReceipt) ended unsettled because the
    // device's printer was out of paper: the document is paid and waits.
    bool WaitsForPaper() const { return FWaitsForPaper; }
    // The amounts PrintReceipt sends for a receipt, in hundredths.
    static bool SentAmounts(const TInposGMPReceipt& Receipt, TInposSentReceipt& Sent);
    // Called by PrintReceipt once the new receipt's number is known and
    // before any item or payment reaches the device; false stops the sale
    // (it is cancelled).
    void setReceiptNumberedHandler(std::function<bool(const TInposGMPReceiptData&)> handler) {
        FOnNumbered = std::move(handler);
    }
    // Told what a device wait is waiting for, at each of its pauses (the
    // pauses let the window repaint).
    void setWaitHandler(std::function<void(const QString&)> handler) { FOnWait = std::move(handler); }
    QString SerialNo() const { return FSerialNo; }
    bool ActiveAcquirers(QList<qint32>& IdList);
    bool CheckPrinterPaper();
    bool BlockEcrKeys();
    bool UnblockEcrKeys();
    bool EcrKeyBlockingStatus(qint32& Status);

    // Value rounded to Digits decimals (-19..19), half away from zero, robust
    // against binary representation: 1.005 → 1.01, -2.675 → -2.68.
    static double RoundAmount(double Value, int Digits);

private:
    static void InitPowersOfTen();
    bool Reconnect();
    bool refuseNotConnected(const char* op);
    bool entryMissing(const void* fn, const char* op, const char* exportName);
    bool failed(const char* op, int32_t code);
    void logInfo(const char* op, const QString& text);
    void logError(const char* op, const QString& text);
    const InposEntryPoints& E() const { return FLib.entries(); }

    // receipt flow
    bool CheckReceiptTotalAmountVsLineAmount(const TInposGMPReceipt& Receipt);
    bool CheckInvoiceDetails(const TInposGMPReceipt& Receipt);
    bool CheckReceiptVATandDepartments(TInposGMPReceiptInternal& Receipt);
    bool ConvertReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptInternal& Internal);
    bool CheckDeviceReady();
    bool WaitForPrinterReady();
    // Waits until the device has booked the payments asked for (CardAmount,
    // CashAmount; 0 = none) or, with Sent, until the receipt is closed with
    // exactly the total and payments of Sent.
    bool WaitReceiptData(bool Extended, TInposGMPReceiptData& ReceiptData, quint64 CardAmount, bool Payment,
                         quint64 CashAmount = 0, const TInposGMPReceiptInternal* Sent = nullptr);
    bool ReadReceiptTotals(bool Extended, const TInposSaleReceipt& Query, TInposGMPSaleTotals& Totals);
    bool ClearLeftoverSale(int state);
    bool FinishPaidInvoice(const TInposGMPReceipt& Receipt, const TInposGMPReceiptData& Data);
    void DeviceWait(int ms, const QString& what);

    // sale steps
    bool StartSale();
    bool StartSaleWithInvoice();
    bool SetCashierName(const QString& Name);
    bool AddSaleItem(const TInposGMPReceiptLineInternal& Line);
    bool AddPayment(TInposGMPPaymentType PaymentType, quint64 Amount);
    bool SetSaleType(TInposSaleType SaleType);
    bool EndSaleWithInvoice(const TInposGMPReceipt& Receipt) { return EndSaleWithInvoice(Receipt.InvoiceData); }
    bool EndSaleWithInvoice(const TInposInvoice& Invoice);
    bool ReceiptData(const TInposSaleReceipt& Query, TInposEcrSaleTotals& Totals);
    bool ReceiptDataExt(const TInposSaleReceipt& Query, TInposEcrSaleTotalsExt& Totals);

    TLog* FLog = nullptr;
    QString FLogDir;
    bool FLogActive = true;
    QString FLastError;
    QString FDLL;
    InposLibrary FLib; // module handle and the 35 entry-point pointers
    quint32 FTimeout = 5000;
    int FConnectionTrialCount = 5;
    quint32 FReceiptGeneralTimeout = 300000;
    bool FConnected = false;
    QList<TInposGMPItem> FDepartments;
    bool FVatRatioMatch = true;
    bool FVatNameMatch = true;
    quint64 FMaxReceiptAmount = 0;
    quint32 FInvoiceAfterPaymentWaitTime = 22000;
    quint32 FPaperOutWaitTimeout = 180000;
    quint32 FApplicationNo = 0;
    QString FSerialNo;
    QString FIPNumber;
    quint16 FPort = 0;
    bool FWaitsForPaper = false;
    int32_t FLastCode = 0; // the library's code of the last failed call (failed())
    std::function<bool(const TInposGMPReceiptData&)> FOnNumbered;
    std::function<void(const QString&)> FOnWait;
};
