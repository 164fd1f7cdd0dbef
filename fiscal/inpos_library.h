// Loading and releasing the fiscal device library and resolving its 35 entry
// points.
//
// File names: the component's DLL property keeps the maker's name
// ("inposext.dll"). A relative name is taken from the program's folder
// (QCoreApplication::applicationDirPath()), never searched on the library
// path; a name ending in ".dll" stands for the Linux library "lib<name>.so" in
// the same folder, so "inposext.dll" loads <program folder>/libinposext.so.
// Any other name (e.g. "libother.so" or an absolute path) is used as it is.
#pragma once

#include "fiscal/inpos_records.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised when the library cannot be loaded: "DLL file not exists" when the
// file is missing, "DLL cannot be loaded: " + the loader's reason otherwise.
class InposDllError : public std::runtime_error {
public:
    explicit InposDllError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// One pointer per entry point, filled when the library is loaded; an entry
// point missing from the library stays null and is never called.
struct InposEntryPoints {
    TInposVersion FInposVersion = nullptr;
    TInposInitialize FInposInitialize = nullptr;
    TInposSaleLimit FInposSaleLimit = nullptr;
    TInposLastZDateTime FInposLastZDateTime = nullptr;
    TInposEcrDateTime FInposEcrDateTime = nullptr;
    TInposActiveDevice FInposActiveDevice = nullptr;
    TInposActiveDeviceIP FInposActiveDeviceIP = nullptr;
    TInposSetEcrStateCallback FInposSetEcrStateCallback = nullptr;
    TInposClose FInposClose = nullptr;
    TInposLogin FInposLogin = nullptr;
    TInposLogout FInposLogout = nullptr;
    TInposSectionData FInposSectionData = nullptr;
    TInposXReport FInposXReport = nullptr;
    TInposZReport FInposZReport = nullptr;
    TInposEcrState FInposEcrState = nullptr;
    TInposSaleState FInposSaleState = nullptr;
    TInposCancelSale FInposCancelSale = nullptr;
    TInposEndSale FInposEndSale = nullptr;
    TInposStartSale FInposStartSale = nullptr;
    TInposAddSaleItem FInposAddSaleItem = nullptr;
    TInposAddPayment FInposAddPayment = nullptr;
    TInposSetSaleType FInposSetSaleType = nullptr;
    TInposReceiptDataExt FInposReceiptDataExt = nullptr;
    TInposReceiptData FInposReceiptData = nullptr;
    TInposPrinterAddText FInposPrinterAddText = nullptr;
    TInposEcrSaleState FInposEcrSaleState = nullptr;
    TInposActiveAcquirers FInposActiveAcquirers = nullptr;
    TInposPrinterSlip FInposPrinterSlip = nullptr;
    TInposSetCashierName FInposSetCashierName = nullptr;
    TInposCheckPrinterPaper FInposCheckPrinterPaper = nullptr;
    TInposBlockEcrKeys FInposBlockEcrKeys = nullptr;
    TInposUnblockEcrKeys FInposUnblockEcrKeys = nullptr;
    TInposEcrKeyBlockingStatus FInposEcrKeyBlockingStatus = nullptr;
    TInposStartSaleWithInvoice FInposStartSaleWithInvoice = nullptr;
    TInposEndSaleWithInvoice FInposEndSaleWithInvoice = nullptr;
};

class InposLibrary {
public:
    InposLibrary() = default;
    ~InposLibrary();
    InposLibrary(const InposLibrary&) = delete;
    InposLibrary& operator=(const InposLibrary&) = delete;

    // The file a DLL name stands for (rules above).
    static QString resolvePath(const QString& name);

    // Loads the library and resolves every entry point in the table's order.
    // Throws InposDllError; on a throw the library loaded before stays as it was.
    void load(const QString& name);
    // Frees the library. False when the loader refused (reason in *error).
    bool release(QString* error = nullptr);

    bool loaded() const { return handle_ != nullptr; }
    QString path() const { return path_; }
    const InposEntryPoints& entries() const { return entries_; }
    // Export names the loaded library lacks.
    QStringList missing() const { return missing_; }
    // Export name of an entry point's pointer field, for messages.
    static const char* exportName(int index) { return kInposExportNames[index]; }

private:
    void* handle_ = nullptr;
    QString path_;
    InposEntryPoints entries_;
    QStringList missing_;
};
