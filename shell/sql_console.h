// SQL console TSqlForm (global SqlForm), opened behind the access code: the
// administrator's SQL on the main connection. "Sorgula" shows a query's rows
// with their count; "Çalıştır" executes any other statement and commits at
// once. A statement the database refuses leaves the screen as it was (the
// grid keeps the last good result).
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ib {
class Query;
class Statement;
}
namespace data {
class DataGrid;
}

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // run as query
    QPushButton* Button2 = nullptr; // run as statement
    data::DataGrid* DBGrid1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr; // rows of the last query
    ib::Query* ib1 = nullptr;

    bool runQuery();
    bool runStatement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildNavigator();
};

extern TSqlForm* SqlForm;
