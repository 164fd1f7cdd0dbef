// A C library the program opens the first time it is used, not at its start.
//
// The program's start loads and relocates every library it is linked with
// before main() runs; the print system's, the spreadsheet, zip and barcode
// libraries, OpenSSL's crypto library and the Firebird client bring dozens
// more with them (or are large themselves), none of which the way to the
// login window needs. A file that uses such a library includes
// its headers for the declarations only and reaches the functions through a
// table filled when the library is opened:
//
//   #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   namespace { KV_LAZY_LIBRARY(ZipLib, "zip", 4, ZIP_FUNCTIONS) }
//   ...
//   if (!ZipLib::load()) return false;    // the library is missing
//   zip_t* z = ZipLib::get().zip_open(...);
//
// Each pointer has the type of the declared function, so calls are checked
// as before; a function the table forgets fails to link (the library is not
// linked), never at run time. load() is thread-safe and opens the library
// once; it stays open until the program ends.
#pragma once

#include <QLibrary>
#include <QString>

#define KV_LAZY_STR2(x) #x
#define KV_LAZY_STR(x) KV_LAZY_STR2(x) // after macro expansion (OpenSSL renames some functions by macro)
#define KV_LAZY_POINTER(f) decltype(&::f) f = nullptr;
#define KV_LAZY_RESOLVE(f)                                                                                   \
    ok = ((api.f = reinterpret_cast<decltype(&::f)>(library.resolve(KV_LAZY_STR(f)))) != nullptr) && ok;

// Declares struct Api with one pointer per function of FUNCTIONS,
// `static const Api* load()`: the table, or nullptr when lib<name>.so.<version>
// can not be opened or lacks one of them, and `get()`: *load(). version is
// the number the library's file name ends with, as written (4, 2.11). Use it
// inside an unnamed namespace (each file has a table of its own) or in a
// header shared by the files of one library's users (one table for them all).
#define KV_LAZY_LIBRARY(Api, name, version, FUNCTIONS)                                                       \
    struct Api {                                                                                             \
        FUNCTIONS(KV_LAZY_POINTER)                                                                           \
        static const Api* load() {                                                                           \
            static const Api* const loaded = []() -> const Api* {                                            \
                static QLibrary library(QStringLiteral(name), QStringLiteral(KV_LAZY_STR2(version)));         \
                if (!library.load()) return nullptr;                                                         \
                static Api api;                                                                              \
                bool ok = true;                                                                              \
                FUNCTIONS(KV_LAZY_RESOLVE)                                                                   \
                return ok ? &api : nullptr;                                                                  \
            }();                                                                                             \
            return loaded;                                                                                   \
        }                                                                                                    \
        /* only where load() has been seen to find the library */                                            \
        static const Api& get() { return *load(); }                                                          \
    };
