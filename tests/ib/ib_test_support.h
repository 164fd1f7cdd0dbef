// Small databases of their own for the Firebird layer's tests.
#pragma once

#include "platform/ib/ib.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace ibtest {

// A fresh embedded database in a private folder, connected with one
// read-committed transaction as the program's data module uses it.
struct TempDb {
    explicit TempDb(const QString& charset = "WIN1254", const QString& lcCtype = "WIN1254") {
        path = dir.path() + "/t.fdb";
        ib::Database::createDatabase(path, "SYSDBA", "", charset);
        db.setDatabaseName(path);
        db.params() << "user_name=SYSDBA"
                    << "lc_ctype=" + lcCtype;
        tr.params() << "read_committed"
                    << "rec_version"
                    << "nowait";
        tr.setDefaultAction(ib::Transaction::EndAction::CommitRetaining);
        tr.setDefaultDatabase(&db);
        db.setDefaultTransaction(&tr);
        db.open();
    }
    // Runs DDL or DML and makes it durable.
    void exec(const QString& sql) {
        db.executeImmediate(sql);
        tr.commitRetaining();
    }
    QTemporaryDir dir;
    QString path;
    ib::Database db;
    ib::Transaction tr;
};

} // namespace ibtest
