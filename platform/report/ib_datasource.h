// A report source over a Firebird dataset (ib::Query). Header-only so the
// engine itself does not depend on the database layer: only code that
// includes this file (the data module, the report screens) links kv_ib.
//
//   report.setDataSource("frxDBDataset1",
//                        std::make_shared<report::IbQueryDataSource>(*dm1->QGlobal));
//
// The query is read as it stands when the report is prepared; the source does
// not open, close or move it.
#pragma once

#include "platform/ib/ib.h"
#include "platform/report/datasource.h"

namespace report {

class IbQueryDataSource : public DataSource {
public:
    explicit IbQueryDataSource(ib::Query& query) : query_(query) {}

    int rowCount() const override { return query_.active() ? query_.recordCount() : 0; }
    QStringList fieldNames() const override { return query_.active() ? query_.fieldNames() : QStringList(); }
    QVariant value(int row, const QString& field) const override {
        if (!query_.active() || row < 0 || row >= query_.recordCount()) return {};
        ib::Field* f = query_.findField(field);
        return f ? query_.rowValue(row, f->index()) : QVariant();
    }
    bool hasField(const QString& field) const override { return query_.active() && query_.findField(field); }

private:
    ib::Query& query_;
};

} // namespace report
