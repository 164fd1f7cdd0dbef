#include "sales/quick_buttons.h"

#include "common/db_error.h"
#include "common/kvayarlar.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/sale_queries.h"
#include "shell/main_session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace sales {

namespace {

// The buttons' colours: dark text on light lilac with a lilac border,
// lighter under the mouse, white on dark purple while pressed (and, for the
// page buttons, for the page in front), grey when disabled. The buttons paint
// them themselves: a style sheet on each of the panel's 280 buttons put them
// under Qt's style-sheet style, whose first use in a process cost more than
// the rest of the till's first opening.
const QColor kText(0x2b, 0x16, 0x50);
const QColor kFace(0xf3, 0xee, 0xfa);
const QColor kHover(0xe2, 0xd6, 0xf3);
const QColor kDown(0x5b, 0x3a, 0x91);
const QColor kBorder(0x8a, 0x6f, 0xb8);
const QColor kDisabledFace(0xec, 0xec, 0xec);
const QColor kDisabledText(0x9a, 0x9a, 0x9a);

// The face and a one-pixel border over the whole button.
void paintBevel(QWidget* w, const QColor& face) {
    QPainter p(w);
    p.fillRect(w->rect(), face);
    p.setPen(kBorder);
    p.drawRect(w->rect().adjusted(0, 0, -1, -1));
}

// A page button: its title centred, 8 pixels of room beside it and 4 above
// and below inside the border.
class PageButton : public QPushButton {
public:
    explicit PageButton(const QString& text) : QPushButton(text) {}
    QSize sizeHint() const override {
        const QSize t = fontMetrics().size(Qt::TextShowMnemonic, text());
        return {t.width() + 2 * (8 + 1), t.height() + 2 * (4 + 1)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool front = isChecked() || isDown();
        paintBevel(this, front ? kDown : kHover);
        QPainter p(this);
        p.setPen(front ? QColor(Qt::white) : kText);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};

// The page selector: one button per page, in as many rows as the panel's
// width needs, so that every page can be reached by mouse and by touch
// however narrow the panel and however long the titles.
class PageBar : public QWidget {
public:
    explicit PageBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("PageBar"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void addPage(QPushButton* b) {
        b->setParent(this);
        m_buttons << b;
        relayout();
    }
    void relayout() {
        const int h = layoutRows(width(), true);
        if (h != height() || minimumHeight() != h) setFixedHeight(h);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return const_cast<PageBar*>(this)->layoutRows(w, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        relayout();
    }

private:
    // Rows filled left to right; each row's buttons share its whole width.
    int layoutRows(int width, bool place) {
        if (m_buttons.isEmpty() || width <= 0) return 0;
        const int gap = 2;
        int rowH = 0;
        for (QPushButton* b : m_buttons)
            rowH = std::max(rowH, b->sizeHint().height());
        rowH = std::max(rowH, 36); // big enough for a finger
        QList<QList<QPushButton*>> rows(1);
        int used = 0;
        for (QPushButton* b : m_buttons) {
            const int w = std::min(b->sizeHint().width(), width);
            if (!rows.last().isEmpty() && used + gap + w > width) {
                rows.append(QList<QPushButton*>());
                used = 0;
            }
            used += (rows.last().isEmpty() ? 0 : gap) + w;
            rows.last() << b;
        }
        if (place) {
            int y = 0;
            for (const auto& row : rows) {
                int natural = 0;
                for (QPushButton* b : row)
                    natural += std::min(b->sizeHint().width(), width);
                const int spare = std::max(0, width - natural - gap * int(row.size() - 1));
                int x = 0;
                for (int i = 0; i < row.size(); ++i) {
                    int w = std::min(row[i]->sizeHint().width(), width) + spare / int(row.size());
                    if (i == row.size() - 1) w = width - x;
                    row[i]->setGeometry(x, y, w, rowH);
                    x += w + gap;
                }
                y += rowH + gap;
            }
        }
        return int(rows.size()) * rowH + (int(rows.size()) - 1) * gap;
    }

    QList<QPushButton*> m_buttons;
};

// A push button whose caption wraps onto several lines.
class WrapButton : public QPushButton {
public:
    explicit WrapButton(QWidget* parent) : QPushButton(parent) {
        setAttribute(Qt::WA_Hover);
        label_ = new QLabel(this);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignCenter);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        colourText();
        connect(this, &QPushButton::pressed, this, [this] { colourText(); });
        connect(this, &QPushButton::released, this, [this] { colourText(); });
    }
    void setCaption(const QString& text) {
        setText(text);
        label_->setText(text);
    }
    void applyFont(const QFont& f) {
        setFont(f);
        label_->setFont(f);
    }

protected:
    // The bevel without the text: the label draws the caption wrapped.
    void paintEvent(QPaintEvent*) override {
        paintBevel(this, !isEnabled() ? kDisabledFace : isDown() ? kDown : underMouse() ? kHover : kFace);
    }
    void changeEvent(QEvent* e) override {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::EnabledChange) colourText();
    }
    void resizeEvent(QResizeEvent* e) override {
        QPushButton::resizeEvent(e);
        label_->setGeometry(rect().adjusted(3, 2, -3, -2));
    }

private:
    void colourText() {
        QPalette pal = label_->palette();
        pal.setColor(QPalette::WindowText, !isEnabled() ? kDisabledText : isDown() ? QColor(Qt::white) : kText);
        label_->setPalette(pal);
    }
    QLabel* label_;
};

} // namespace

QuickButtons::QuickButtons(QWidget* panel, QLineEdit* edit8, QuickLink link, QObject* parent)
    : QObject(parent ? parent : panel), m_panel(panel), m_link(std::move(link)) {
    Edit8 = edit8;
    if (!Edit8) {
        Edit8 = new QLineEdit(panel);
        Edit8->setObjectName(QStringLiteral("Edit8"));
        Edit8->hide();
    }
    build();
    setPageTitles(readPageTitles());
    if (m_link.till) {
        m_link.till->installEventFilter(this);
        watchFrame();
    }
}

void QuickButtons::build() {
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new PageBar(m_panel);
    m_pageBar = bar;
    layout->addWidget(bar);
    PageControl1 = new QTabWidget(m_panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are chosen with the page buttons above, which wrap onto more rows.
    PageControl1->tabBar()->hide();
    PageControl1->setDocumentMode(true);
    layout->addWidget(PageControl1, 1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int p = 1; p <= Pages; ++p) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(p));
        PageControl1->addTab(page, QStringLiteral("Sayfa%1").arg(p));
        m_pages << page;
        auto* pb = new PageButton(QStringLiteral("Sayfa%1").arg(p));
        pb->setObjectName(QStringLiteral("Sayfa%1Dugmesi").arg(p));
        pb->setCheckable(true);
        pb->setChecked(p == 1);
        pb->setFocusPolicy(Qt::NoFocus);
        group->addButton(pb, p - 1);
        bar->addPage(pb);
        m_pageButtons << pb;
        for (int j = 1; j <= ButtonsPerPage; ++j) {
            auto* b = new WrapButton(page);
            b->setObjectName(QStringLiteral("b%1%2").arg(p).arg(j, 2, 10, QLatin1Char('0')));
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, [this, b]() { press(b); });
            m_buttons << b;
        }
    }
    m_pages.first()->installEventFilter(this);
    connect(group, &QButtonGroup::idClicked, PageControl1, &QTabWidget::setCurrentIndex);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (QPushButton* b = m_pageButtons.value(i)) b->setChecked(true);
    });
}

QPushButton* QuickButtons::pageButton(int page) const {
    return m_pageButtons.value(page - 1);
}

QPushButton* QuickButtons::button(int page, int number) const {
    if (page < 1 || page > Pages || number < 1 || number > ButtonsPerPage) return nullptr;
    return m_buttons.value((page - 1) * ButtonsPerPage + number - 1);
}

QStringList QuickButtons::readPageTitles() {
    QStringList titles;
    const bool file = KvAyarlar::exists();
    for (int i = 1; i <= Pages; ++i)
        titles << (file ? KvAyarlar::read(QStringLiteral("MENU"), QStringLiteral("SAYFA%1").arg(i))
                        : QStringLiteral("Sayfa%1").arg(i));
    return titles;
}

void QuickButtons::setPageTitles(const QStringList& titles) {
    for (int i = 0; i < Pages; ++i) {
        PageControl1->setTabText(i, titles.value(i));
        m_pageButtons[i]->setText(titles.value(i));
    }
    static_cast<PageBar*>(m_pageBar.data())->relayout();
}

QStringList QuickButtons::pageTitles() const {
    QStringList t;
    for (int i = 0; i < Pages; ++i)
        t << PageControl1->tabText(i);
    return t;
}

QWidget* QuickButtons::frameOfTill() const {
    if (!m_link.till) return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_link.till->parentWidget())) return sub;
    return m_link.till;
}

// ---------------------------------------------------------------- toggle

void QuickButtons::rereadSettings() {
    if (!KvAyarlar::exists()) return;
    if (m_link.reloadDeviceSettings) m_link.reloadDeviceSettings();
    setPageTitles(readPageTitles());
}

void QuickButtons::toggle() {
    const QScopedValueRollback<bool> busy(m_toggling, true);
    rereadSettings();
    QWidget* till = m_link.till;
    QWidget* frame = frameOfTill();
    if (till && frame) {
        if (till->width() <= NarrowWidth) {
            frame->showMaximized();
            showPanel();
        } else {
            m_shown = false;
            frame->showNormal();
            frame->resize(frame->width() - till->width() + NarrowWidth, frame->height());
            placePanel();
        }
    }
    load();
}

void QuickButtons::showPanel() {
    m_shown = true;
    placePanel();
    m_panel->show();
    PageControl1->setCurrentIndex(0);
}

void QuickButtons::windowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
    if (m_toggling || !m_link.till) return;
    const bool wasMaximised = oldState & Qt::WindowMaximized;
    const bool maximised = newState & Qt::WindowMaximized;
    const int widthBefore = m_widthBeforeStateChange >= 0 ? m_widthBeforeStateChange : m_link.till->width();
    m_widthBeforeStateChange = -1;
    if (maximised && !wasMaximised) {
        // A maximise request is a toggle first and a maximise after it. From
        // the narrow till that is the panel beside the maximised till; from a
        // till already dragged wider the toggle would narrow and restore it,
        // and the maximise then leaves it maximised without the panel.
        const QScopedValueRollback<bool> busy(m_toggling, true);
        rereadSettings();
        if (widthBefore <= NarrowWidth) {
            showPanel();
        } else {
            m_shown = false;
            placePanel();
        }
        load();
    } else if (wasMaximised && !maximised && m_shown) {
        // Restored (or minimised): the till is back to its narrow width, so
        // the panel leaves the view and the next toggle brings it back.
        m_shown = false;
        placePanel();
    }
}

void QuickButtons::placePanel() {
    if (!m_panel || !m_link.till) return;
    if (m_shown) {
        m_panel->setGeometry(NarrowWidth, 0, std::max(0, m_link.till->width() - NarrowWidth),
                             m_link.till->height());
        m_panel->raise();
    } else {
        m_panel->move(-10000, m_panel->y());
    }
}

// A till inside the main frame changes state through its QMdiSubWindow: the
// event reaches this filter before the subwindow takes its new geometry (the
// width before the change decides, as for the toggle), and the subwindow's
// signal follows once the till has its new size (the loader's font sizes
// depend on it). A till of its own gets the state change on itself.
void QuickButtons::watchFrame() {
    auto* sub = m_link.till ? qobject_cast<QMdiSubWindow*>(m_link.till->parentWidget()) : nullptr;
    if (sub == m_frame) return;
    if (m_frame) {
        m_frame->removeEventFilter(this);
        disconnect(m_frame, nullptr, this, nullptr);
    }
    m_frame = sub;
    if (!sub) return;
    sub->installEventFilter(this);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                windowStateChanged(oldState & ~Qt::WindowActive, newState & ~Qt::WindowActive);
            });
}

bool QuickButtons::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_link.till && m_shown) placePanel();
        if (!m_pages.isEmpty() && watched == m_pages.first()) menu_ayarla();
        break;
    case QEvent::ParentChange:
        if (watched == m_link.till) watchFrame();
        break;
    case QEvent::WindowStateChange:
        if (auto* w = qobject_cast<QWidget*>(watched); w && m_link.till && !m_toggling) {
            // Activation sends this event too; only a change of the maximised flag counts.
            const auto oldState = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const bool maximisedChanges =
                bool(oldState & Qt::WindowMaximized) != bool(w->windowState() & Qt::WindowMaximized);
            if (!maximisedChanges) break;
            if (watched == m_frame && m_frame) {
                m_widthBeforeStateChange = m_link.till->width();
            } else if (watched == m_link.till && m_link.till->isWindow()) {
                // The platform brings the new geometry later; the width is still the one before.
                m_widthBeforeStateChange = m_link.till->width();
                windowStateChanged(oldState, m_link.till->windowState());
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- loader

void QuickButtons::load() {
    const bool wide = m_link.till && m_link.till->width() > 1400;
    QFont tabFont = PageControl1->tabBar()->font();
    tabFont.setPointSize(wide ? 16 : 12);
    PageControl1->tabBar()->setFont(tabFont);
    for (QPushButton* b : m_pageButtons)
        b->setFont(tabFont);
    static_cast<PageBar*>(m_pageBar.data())->relayout();
    for (QPushButton* b : m_buttons) {
        auto* wb = static_cast<WrapButton*>(b);
        QFont bf = QApplication::font();
        bf.setPointSize(wide ? 14 : 12);
        wb->applyFont(bf);
        wb->setCaption(QString());
        wb->setToolTip(QString());
    }
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        for (int p = 1; p <= Pages; ++p) {
            const auto rows = sales::quickButtonsOfPage(*s.db, *s.tr, PageControl1->tabText(p - 1));
            for (const sales::QuickButtonRow& row : rows) {
                bool ok = false;
                const int no = row.button.trimmed().toInt(&ok);
                if (!ok || no < 1 || no > ButtonsPerPage) continue;
                auto* b = static_cast<WrapButton*>(button(p, no));
                b->setCaption(row.name);
                b->setToolTip(row.productId);
            }
        }
    });
    menu_ayarla();
    if (m_link.till) m_link.till->update();
}

void QuickButtons::menu_ayarla() {
    QWidget* first = m_pages.value(0);
    if (!first) return;
    const int w = int(std::ceil(first->width() / 2.0));
    const int h = int(std::ceil(first->height() / 12.0));
    for (int p = 0; p < Pages; ++p) {
        for (int j = 1; j <= ButtonsPerPage; ++j) {
            QPushButton* b = m_buttons[p * ButtonsPerPage + j - 1];
            const int left = (j % 2 == 1) ? 0 : w - 1;
            const int top = (h - 1) * ((j - 1) / 2);
            b->setGeometry(left, top, w, h);
        }
    }
}

// ---------------------------------------------------------------- a press

void QuickButtons::press(QPushButton* b) {
    Edit8->setText(b ? b->toolTip() : QString());
    add();
}

void QuickButtons::add() {
    if (m_link.saleAreaEnabled && !m_link.saleAreaEnabled()) return;
    const QString id = Edit8->text().trimmed();
    ib::Query* h = m_link.header;
    ib::Query* l = m_link.lines;
    if (l && l->active() && !id.isEmpty() && h && h->active() && !h->isEmpty() &&
        h->fieldByName(QStringLiteral("SATAK")).asString() == QLatin1String("A")) {
        m_panel->setEnabled(false);
        if (m_link.beep) m_link.beep();
        const kv::Session s = shell::currentSession();
        ui::runStep([&] {
            l->last();
            bool ok = false;
            const qint64 uid = id.toLongLong(&ok);
            if (ok && sales::productExists(*s.db, *s.tr, uid) && m_link.addProduct)
                m_link.addProduct(uid);
            QCoreApplication::processEvents();
        });
    }
    m_panel->setEnabled(true);
    if (Edit8->text().isEmpty())
        ui::dialogs().information(QStringLiteral("Kavrun"), QStringLiteral("Düğmeye Atama Yapınız"));
    if (m_link.focusBarcode) m_link.focusBarcode();
}

// ---------------------------------------------------------------- the till's panel

QuickButtons* quickButtonsOf(TForm12* till) {
    if (auto* q = till->findChild<QuickButtons*>(QString(), Qt::FindDirectChildrenOnly)) return q;
    QuickLink link;
    link.till = till;
    link.header = till->ib1;
    link.lines = till->ib2;
    link.saleAreaEnabled = [till] { return till->satisAlaniAcik(); };
    link.addProduct = [till](qint64 uid) {
        ib::Query& q = *till->ib22; // the till's scratch dataset
        sales::openSelection(q, sales::productById(uid));
        if (q.recordCount() == 1) till->urunSatiriEkle(q, till->cb1 && till->cb1->isChecked(), false);
        q.close();
    };
    link.focusBarcode = [till] { till->barkodKutusunaOdaklan(); };
    link.beep = [] { QApplication::beep(); };
    link.reloadDeviceSettings = [till] {
        const QString s = QStringLiteral("INPOS");
        till->Serino = KvAyarlar::read(s, QStringLiteral("SERI_NO"));
        till->PcIP = KvAyarlar::read(s, QStringLiteral("PC_IP"));
        till->Port = KvAyarlar::read(s, QStringLiteral("PORTU"));
        till->Durum_Kontrol = KvAyarlar::read(s, QStringLiteral("DURUM"));
    };
    auto* q = new QuickButtons(till->Panel3, till->Edit8, link, till);
    q->setPageTitles(till->sayfaBasliklari);
    return q;
}

} // namespace sales

// ---------------------------------------------------------------- the till's keys

void TForm12::SpeedButton1Click() {
    sales::quickButtonsOf(this)->toggle();
    hizliMenuDugmesiniGuncelle();
    barkodKutusunaOdaklan(); // shown or hidden, the next scan goes into the barcode box
}
void TForm12::Button5Click() {
    sales::quickButtonsOf(this)->load();
}
void TForm12::Button6Click() {
    sales::quickButtonsOf(this)->add();
}
void TForm12::menu_ayarla() {
    sales::quickButtonsOf(this)->menu_ayarla();
}
