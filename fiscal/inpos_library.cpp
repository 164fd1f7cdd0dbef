/*
 * Maps a DLL name to a Linux shared-object path, opens it with dlopen, and looks up every name in
 * kInposExportNames in order. The found pointers are stored in the matching InposEntryPoints
 * fields. load builds the handle, pointers and missing list in locals and adopts them only after
 * every step has passed, so a throw leaves the object's earlier state untouched. release clears
 * the state and closes the handle, and the destructor calls it, so a loaded library is closed when
 * the object goes away.
 */
#include "fiscal/inpos_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

// Keeps its own QString copy, so message() returns the text as given rather than a conversion back
// from the std::string in what().
InposDllError::InposDllError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

InposLibrary::~InposLibrary() {
    release();
}

QString InposLibrary::resolvePath(const QString& name) {
    QFileInfo info(name);
    // An absolute name keeps its own folder; a relative one starts from the program's folder.
    QString dir = info.isAbsolute() ? info.absolutePath() : QCoreApplication::applicationDirPath();
    if (!info.isAbsolute()) {
        // a relative name may carry sub-folders of the program's folder
        info = QFileInfo(QDir(dir).filePath(name));
        dir = info.absolutePath();
    }
    QString file = info.fileName();
    // Example: "sub/inposext.dll" gives folder <program>/sub and file "inposext.dll". Here
    // left(size - 4) drops ".dll", giving "libinposext.so". The match ignores case, so "INPOS.DLL"
    // becomes "libINPOS.so".
    if (file.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        file = QLatin1String("lib") + file.left(file.size() - 4) + QLatin1String(".so");
    return QDir::cleanPath(QDir(dir).filePath(file));
}

void InposLibrary::load(const QString& name) {
    const QString file = resolvePath(name);
    // The blank-name test looks at the name as given, and the file test looks at the resolved
    // path.
    if (name.trimmed().isEmpty() || !QFileInfo(file).isFile())
        throw InposDllError(QStringLiteral("DLL file not exists"));

    // An absolute path: the loader opens exactly this file, never one found on the library path.
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() can return null, so the message falls back to an empty reason.
        const char* why = dlerror();
        throw InposDllError(QStringLiteral("DLL cannot be loaded: ") +
                            QString::fromLocal8Bit(why ? why : ""));
    }

    InposEntryPoints e;
    QStringList missing;
    void* found[kInposExportCount] = {};
    for (int i = 0; i < kInposExportCount; ++i) {
        dlerror();
        found[i] = dlsym(handle, kInposExportNames[i]);
        // A missing export does not fail the load: its slot stays null and its name goes into
        // missing.
        if (!found[i]) missing << QString::fromLatin1(kInposExportNames[i]);
    }
    int i = 0;
    // Each call hands the next slot, cast to the field's pointer type, to the field it is given.
    // The take calls must therefore follow kInposExportNames exactly; for example, slot 27,
    // "inposext_print_slip", goes to FInposPrinterSlip.
    auto take = [&](auto& field) {
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(found[i++]);
    };
    take(e.FInposVersion);
    take(e.FInposInitialize);
    take(e.FInposSaleLimit);
    take(e.FInposLastZDateTime);
    take(e.FInposEcrDateTime);
    take(e.FInposActiveDevice);
    take(e.FInposActiveDeviceIP);
    take(e.FInposSetEcrStateCallback);
    take(e.FInposClose);
    take(e.FInposLogin);
    take(e.FInposLogout);
    take(e.FInposSectionData);
    take(e.FInposXReport);
    take(e.FInposZReport);
    take(e.FInposEcrState);
    take(e.FInposSaleState);
    take(e.FInposCancelSale);
    take(e.FInposEndSale);
    take(e.FInposStartSale);
    take(e.FInposAddSaleItem);
    take(e.FInposAddPayment);
    take(e.FInposSetSaleType);
    take(e.FInposReceiptDataExt);
    take(e.FInposReceiptData);
    take(e.FInposPrinterAddText);
    take(e.FInposEcrSaleState);
    take(e.FInposActiveAcquirers);
    take(e.FInposPrinterSlip);
    take(e.FInposSetCashierName);
    take(e.FInposCheckPrinterPaper);
    take(e.FInposBlockEcrKeys);
    take(e.FInposUnblockEcrKeys);
    take(e.FInposEcrKeyBlockingStatus);
    take(e.FInposStartSaleWithInvoice);
    take(e.FInposEndSaleWithInvoice);
    // Checks that there are exactly 35 take calls, one for each looked-up export.
    Q_ASSERT(i == kInposExportCount);

    // The new library is in place; only now let go of the one before.
    release();
    // Assigned only after release() has cleared the old state, which would otherwise wipe these
    // new values.
    handle_ = handle;
    path_ = file;
    entries_ = e;
    missing_ = missing;
}

bool InposLibrary::release(QString* error) {
    // With nothing loaded, this does nothing and returns true, so calling it a second time (for
    // example, from the destructor) is harmless.
    if (!handle_) return true;
    void* handle = handle_;
    // The object is emptied before dlclose, so it reports not loaded with null pointers even when
    // dlclose fails.
    handle_ = nullptr;
    entries_ = InposEntryPoints();
    missing_.clear();
    path_.clear();
    if (dlclose(handle) != 0) {
        if (error) {
            // The loader's reason is read only when the caller asked for it.
            const char* why = dlerror();
            *error = QString::fromLocal8Bit(why ? why : "");
        }
        return false;
    }
    return true;
}
