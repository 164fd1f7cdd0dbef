// Audit-log viewer TIslemLog (global IslemLog): the rows of ISLEM_LOG, newest
// first, and the clearing of the log behind the report password. The
// clearing is executed on the shared transaction and becomes permanent with
// its next commit, like the other work-table clearings.
#pragma once

#include <QWidget>

class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
}

class TIslemLog : public QWidget {
    Q_OBJECT
public:
    explicit TIslemLog(QWidget* parent = nullptr);
    ~TIslemLog() override;

    QWidget* Panel1 = nullptr;
    QPushButton* Button2 = nullptr; // clear the log
    QPushButton* Button3 = nullptr; // close
    ib::Query* ib1 = nullptr;
    data::DataGrid* cxGrid1 = nullptr;

    void openList();
    // Asks the report password; true when the log was cleared.
    bool clearLog();
};

extern TIslemLog* IslemLog;
