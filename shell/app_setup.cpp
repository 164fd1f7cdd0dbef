#include "shell/app_setup.h"

#include "shell/key_rules.h"

#include "common/trformat.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "shell/picture/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>

#include <dlfcn.h>
#include <future>

namespace shell {

QPalette amethystPalette() {
    const QColor window(0xEE, 0xE8, 0xF4);
    const QColor base(0xFF, 0xFF, 0xFF);
    const QColor alternate(0xF3, 0xEE, 0xF9);
    const QColor button(0xD9, 0xCC, 0xE8);
    const QColor text(0x2A, 0x1A, 0x3A);
    const QColor highlight(0x6F, 0x3F, 0x9E);
    const QColor mid(0xA8, 0x8C, 0xC4);
    const QColor dark(0x4B, 0x2A, 0x6E);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, QColor(0xFB, 0xF8, 0xFF));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, mid);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0xF7, 0xF2, 0xFC));
    p.setColor(QPalette::Midlight, QColor(0xE4, 0xD9, 0xEF));
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Dark, dark);
    p.setColor(QPalette::Shadow, QColor(0x2E, 0x18, 0x45));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::LinkVisited, dark);
    p.setColor(QPalette::Disabled, QPalette::Text, mid);
    p.setColor(QPalette::Disabled, QPalette::WindowText, mid);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mid);
    return p;
}

namespace {

// Fusion, with the focus of a button shown as the keyboard user looks for
// it: Fusion marks a focused button only by a one-pixel outline in the
// highlight colour, and only after a Tab in the same window; on this
// palette that outline is hardly told from the usual one, and on a button
// painted in the highlight colour ("Giriş") not at all. Here every button
// with the focus (push, tool, check and radio buttons) carries a dotted
// frame in the colour of its caption, whichever way the focus came.
class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // A button's focus is drawn with the button, below.
        if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget)) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (!(option->state & State_HasFocus) || !qobject_cast<const QAbstractButton*>(widget)) return;
        QRect r;
        if (element == CE_PushButton)
            r = option->rect.adjusted(4, 4, -4, -4);
        else if (element == CE_CheckBox)
            r = subElementRect(SE_CheckBoxFocusRect, option, widget);
        else if (element == CE_RadioButton)
            r = subElementRect(SE_RadioButtonFocusRect, option, widget);
        else
            return;
        drawButtonFocus(r, option->palette.color(widget->foregroundRole()), painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ToolButton && (option->state & State_HasFocus) && widget)
            drawButtonFocus(option->rect.adjusted(3, 3, -3, -3),
                            option->palette.color(widget->foregroundRole()), painter);
    }

    static void drawButtonFocus(const QRect& rect, const QColor& colour, QPainter* painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        QPen pen(colour, 1, Qt::DotLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QIcon drawnProgramIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = side;
        // A purple tile with a white "K" and a till receipt's zigzag edge.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x6F, 0x3F, 0x9E));
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
        p.setBrush(QColor(0x4B, 0x2A, 0x6E));
        QPainterPath edge;
        edge.moveTo(0, s * 0.82);
        const int teeth = 4;
        for (int i = 0; i < teeth; ++i) {
            edge.lineTo(s * (i + 0.5) / teeth, s * 0.92);
            edge.lineTo(s * (i + 1.0) / teeth, s * 0.82);
        }
        edge.lineTo(s, s);
        edge.lineTo(0, s);
        edge.closeSubpath();
        p.setClipPath([&] {
            QPainterPath r;
            r.addRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
            return r;
        }());
        p.drawPath(edge);
        p.setClipping(false);
        QFont f(QStringLiteral("Arial")); // or its substitute, setupApplication's
        f.setBold(true);
        f.setPixelSize(qMax(10, int(s * 0.66)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s * 0.86), Qt::AlignCenter, QStringLiteral("K"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The icon is drawn (its letter needs the font engine) when a window first
// asks for it, not at the start: on the offscreen platform no window ever
// does. What it shows is the drawn icon's, size for size.
class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return drawn().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KavrunProgramIcon"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }

private:
    const QIcon& drawn() {
        if (m_drawn.isNull()) m_drawn = drawnProgramIcon();
        return m_drawn;
    }
    QIcon m_drawn;
};

} // namespace

QIcon programIcon() {
    return QIcon(new ProgramIconEngine);
}

namespace {
void readFontConfiguration() {
    // Qt's own copy of fontconfig, taken only when it is loaded already.
    void* fc = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!fc) return;
    if (auto init = reinterpret_cast<int (*)()>(::dlsym(fc, "FcInit"))) init();
    ::dlclose(fc);
}
} // namespace

struct FontsAhead::Thread {
    std::promise<bool> go; // true: the application exists; false: give up
    std::future<void> done;
    bool told = false;
};

FontsAhead::FontsAhead() : m_thread(new Thread) {
    m_thread->done = std::async(std::launch::async, [go = m_thread->go.get_future()]() mutable {
        readFontConfiguration();
        if (!go.get()) return;
        QFontDatabase::families();
    });
}

void FontsAhead::start() {
    if (m_thread->told) return;
    m_thread->told = true;
    m_thread->go.set_value(true);
}

FontsAhead::~FontsAhead() {
    if (!m_thread->told) m_thread->go.set_value(false);
    m_thread->done.wait();
    delete m_thread;
}

bool loadQtTranslation(QApplication& app, const QString& folder) {
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_tr"), where)) {
        delete translator;
        programLog().LogWarning(
            QStringLiteral("Qt'nin Türkçe çevirisi (qtbase_tr.qm) %1 klasöründe bulunamadı "
                           "ya da okunamadı; Qt'nin pencereleri İngilizce kalacak "
                           "(Debian paketi qt6-translations-l10n).")
                .arg(where));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void setupApplication(QApplication& app) {
    // Qt does its own scaling per screen; there is no process-wide switch to turn off.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new ProgramStyle(fusion));
    QApplication::setPalette(amethystPalette());
    QApplication::setApplicationName(QStringLiteral("Kavrun"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavrun"));
    QApplication::setWindowIcon(programIcon());
    installKeyRules();

    TrFormat::applyToApplication();
    loadQtTranslation(app);

    useArialOrItsSubstitute();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 9);
    QApplication::setFont(font);
}

} // namespace shell
