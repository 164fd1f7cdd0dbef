// Shared fixture of the database tests: a fresh copy of the shop database,
// the program's connection (ib1/ibt1) and helpers to run statements on it.
#pragma once

#include "platform/ib/ib.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QVariantMap>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDb>(TestDb::fresh());
        db().connect(ib1, ibt1);
    }
    void TearDown() override {
        if (ibt1.inTransaction()) ibt1.rollback();
        ib1.close();
        db_.reset();
    }

    TestDb& db() { return *db_; }

    // Runs a statement on the program's connection and commits as the program does.
    void run(const QString& sql, const QVariantMap& params = {}) {
        ib::Query q(&ib1, &ibt1);
        q.setSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it) q.paramByName(it.key()).setValue(it.value());
        q.execSQL();
        ibt1.commitRetaining();
    }

    // Executes a procedure with outputs on the program's connection; returns its outputs.
    QVariantList call(const QString& sql, const QVariantMap& params = {}) {
        ib::Statement s(&ib1, &ibt1);
        s.setSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it) s.paramByName(it.key()).setValue(it.value());
        s.execQuery();
        QVariantList out;
        for (int i = 0; i < s.fieldCount(); ++i) out << s.field(i);
        s.close();
        ibt1.commitRetaining();
        return out;
    }

    double num(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params).toDouble(); }
    int count(const QString& sql, const QVariantMap& params = {}) { return db().scalar(sql, params).toInt(); }

    ib::Database ib1;
    ib::Transaction ibt1;

private:
    std::unique_ptr<TestDb> db_;
};
