// A small report designer: the page/band/object tree, a property table of
// the selected object, a live preview and saving to the template file.
//
//   report::DesignerWindow designer(dm1->frxReport2, "report/fis.fr3", this);
//   designer.exec();
//
// It edits the given report in place; "Kaydet" writes it to the template.
#pragma once

#include "platform/report/report.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTreeWidget;

namespace report {

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(Report& report, const QString& templatePath, QWidget* parent = nullptr);

    // Property rows of the table, in order.
    enum Row { Name, Text, X, Y, Width, Height, FontSize, Bold, Visible, Format, RowCount };

    bool selectObject(const QString& name); // false when the report has no such object
    Object* selectedObject() const;
    // Applies a property to the selected object as if typed into the table.
    void setProperty(Row row, const QString& value);
    bool save(); // errors are shown through ui::dialogs()
    void refreshPreview();
    QString templatePath() const { return path_; }

private:
    void buildUi();
    void fillTree();
    void fillProperties();
    void onCellChanged(int row, int column);
    void addMemo();
    void deleteSelected();
    Band* bandOfSelected() const;

    Report& report_;
    QString path_;
    QString selected_;
    bool filling_ = false;
    QTreeWidget* tree_ = nullptr;
    QTableWidget* props_ = nullptr;
    QLabel* preview_ = nullptr;
};

} // namespace report
