/*
 * Shows a prepared report one page at a time as an image, with first, previous, next and last
 * buttons, a zoom list, and buttons that print through Report or save a PDF. The constructor
 * builds the widgets, then prepares the report and keeps the result in ready_, then draws. page_
 * and zoom_ are the shared state: showPage and setZoom clamp them and call refresh. refresh
 * redraws the current page from report_.preparedPages() and enables the navigation buttons to
 * match.
 */
#include "platform/report/preview.h"

#include "platform/report/render.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

PreviewDialog::PreviewDialog(Report& report, const QString& printerName, bool printDialog, QWidget* parent)
    : QDialog(parent), report_(report), printerName_(printerName), printDialog_(printDialog) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(report.name.isEmpty() ? QStringLiteral("Önizleme") : QStringLiteral("Önizleme - %1").arg(report.name));
    resize(900, 700);
    // Widgets are built before prepare() and refresh() because refresh writes to the labels and
    // buttons.
    buildUi();
    ready_ = report_.prepare();
    // Drawn even when preparation failed; with no pages refresh shows the report's error text
    // instead of an image.
    refresh();
}

void PreviewDialog::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto tool = [this, bar](const QString& objectName, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(objectName);
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    auto* printButton = new QPushButton(QStringLiteral("Yazdır"), this);
    printButton->setObjectName(QStringLiteral("btnPrint"));
    bar->addWidget(printButton);
    auto* pdfButton = new QPushButton(QStringLiteral("PDF Kaydet"), this);
    pdfButton->setObjectName(QStringLiteral("btnPdf"));
    bar->addWidget(pdfButton);
    bar->addSpacing(12);
    firstButton_ = tool(QStringLiteral("btnFirst"), QStringLiteral("|<"));
    prevButton_ = tool(QStringLiteral("btnPrev"), QStringLiteral("<"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(pageLabel_);
    nextButton_ = tool(QStringLiteral("btnNext"), QStringLiteral(">"));
    lastButton_ = tool(QStringLiteral("btnLast"), QStringLiteral(">|"));
    bar->addSpacing(12);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cmbZoom"));
    for (int z : {50, 75, 100, 150, 200, 300}) zoomBox_->addItem(QStringLiteral("%%1").arg(z), z / 100.0);
    // Index 2 is 100%, matching zoom_'s start of 1.0; it is chosen before the signal is connected,
    // so no extra refresh runs here.
    zoomBox_->setCurrentIndex(2);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    auto* closeButton = new QPushButton(QStringLiteral("Kapat"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    bar->addWidget(closeButton);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget makes the scroll area its owner.
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    scroll_->setWidget(pageView_);
    layout->addWidget(scroll_, 1);

    connect(firstButton_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prevButton_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(lastButton_, &QToolButton::clicked, this, [this] { showPage(report_.pageCount() - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int) { setZoom(zoomBox_->currentData().toDouble()); });
    connect(printButton, &QPushButton::clicked, this, &PreviewDialog::print);
    connect(pdfButton, &QPushButton::clicked, this, &PreviewDialog::savePdf);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PreviewDialog::showPage(int page) {
    // Clamps into the page range; with no pages the upper bound is 0, so page_ stays 0. With 5
    // pages, showPage(7) shows index 4.
    page_ = std::clamp(page, 0, std::max(0, report_.pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(double zoom) {
    // Limits zoom to 10%..800%; the combo offers only 50%..300%, so the wider range matters for
    // direct callers.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void PreviewDialog::refresh() {
    const int count = report_.pageCount();
    pageLabel_->setText(count ? QStringLiteral("Sayfa %1 / %2").arg(page_ + 1).arg(count) : QStringLiteral("Sayfa yok"));
    firstButton_->setEnabled(page_ > 0);
    prevButton_->setEnabled(page_ > 0);
    nextButton_->setEnabled(page_ + 1 < count);
    lastButton_->setEnabled(page_ + 1 < count);
    if (!count) {
        pageView_->setPixmap(QPixmap());
        pageView_->setText(report_.errorText());
        pageView_->adjustSize();
        return;
    }
    // Every refresh renders the page again at zoom_.
    pageView_->setPixmap(QPixmap::fromImage(renderPage(report_.preparedPages()[size_t(page_)], zoom_)));
    pageView_->adjustSize();
}

void PreviewDialog::print() {
    // printDialog_ chooses between the print dialog and printing straight to printerName_.
    const bool ok = printDialog_ ? report_.printWithDialog(this, printerName_) : report_.printTo(printerName_);
    if (ok) {
        ++printed_;
        if (!report_.noticeText().isEmpty())
            ui::dialogs().warning(QStringLiteral("Yazdır"), report_.noticeText());
        emit printed();
        return;
    }
    // A cancelled print dialog leaves errorText() empty, so nothing is shown then.
    if (!report_.errorText().isEmpty()) showError(report_, QStringLiteral("Yazdır"));
}

void PreviewDialog::savePdf() {
    const QString base = report_.name.isEmpty() ? QStringLiteral("rapor") : report_.name;
    const QString path = ui::dialogs().saveFile(QStringLiteral("PDF Kaydet"), QDir::homePath(),
                                                QStringLiteral("PDF (*.pdf)"), base + QStringLiteral(".pdf"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) return;
    if (!report_.exportPdf(path)) ui::dialogs().error(QStringLiteral("PDF Kaydet"), report_.errorText());
}

} // namespace report
