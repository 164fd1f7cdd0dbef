// The preview window: one page at a time with zoom and page navigation, a
// print button and a PDF export.
#pragma once

#include "platform/report/report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Prepares the report; when that fails ready() is false and the report's
    // errorText() says why.
    PreviewDialog(Report& report, const QString& printerName, bool printDialog, QWidget* parent = nullptr);

    bool ready() const { return ready_; }
    int currentPage() const { return page_; } // 0-based
    double zoom() const { return zoom_; }
    // How many times the user printed from the window (the print system
    // took the job each time).
    int printedCount() const { return printed_; }
    void showPage(int page);
    void setZoom(double zoom);

signals:
    void printed();

private:
    void buildUi();
    void refresh();
    void print();
    void savePdf();

    Report& report_;
    QString printerName_;
    bool printDialog_;
    bool ready_ = false;
    int printed_ = 0;
    int page_ = 0;
    double zoom_ = 1.0;

    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* firstButton_ = nullptr;
    QToolButton* prevButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QToolButton* lastButton_ = nullptr;
};

} // namespace report
