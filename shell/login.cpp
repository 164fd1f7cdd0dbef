/*
 * Builds the frameless login dialog in code and drives the sign-in against Form3 and the current
 * session. Giris runs its checks inside ui::runStepValue in a fixed order: server reachable, shop
 * connected, schema version, user row, then password. Only after all of them pass is the user
 * recorded on Form3, the LOGIN row written, Form3's frame shown and the dialog accepted.
 * eventFilter watches the picture and both edits, turning Enter into moving on or clicking
 * Button1, and using m_pictureClick to tell single picture clicks from double ones. Every way of
 * closing passes through done, which sets giris to "H" whenever Form3 is hidden.
 */
#include "shell/login.h"

#include "common/capitals.h"
#include "common/kvayarlar.h"
#include "common/password_hash.h"
#include "common/remote_support.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/connection_settings.h"
#include "shell/main_queries.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/picture/login_picture.h"
#include "shell/schema_version.h"
#include "shell/shop_data.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// The constructor sets this to the newest dialog, and the destructor clears it only if it still
// points there.
TForm1* Form1 = nullptr;

// By default this runs QDialog::exec, which blocks until the settings dialog closes; Ayarlar
// always calls through this pointer.
int (*TForm1::execSettings)(QDialog&) = [](QDialog& d) { return d.exec(); };

namespace {
const QString kMakerPage = QStringLiteral("https://www.kavrun.com.tr");

// Colours and weights by palette and font, not by style sheets: a style
// sheet puts the whole window under Qt's style-sheet style, which costs the
// start-up more than the rest of the window.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

void setBold(QWidget* w) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QDialog(parent) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kavrun Kullanıcı Giriş"));
    // Because the window has no frame, paintEvent draws the border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    caps::force();

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xEF, 0xFA));
    setPalette(pal);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->setSpacing(18);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(shell::builtLoginPicture()));
    Image1->setToolTip(QStringLiteral("Uzak yardım için tıklayınız.."));
    Image1->setCursor(Qt::PointingHandCursor);
    // Picture clicks are handled in eventFilter.
    Image1->installEventFilter(this);
    outer->addWidget(Image1);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    outer->addLayout(right);

    auto* title = new QLabel(QStringLiteral("Kavrun Kullanıcı Giriş"), this);
    QFont tf(QStringLiteral("Arial"));
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    setTextColour(title, QColor(0x4B, 0x2A, 0x6E));
    right->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto* l1 = new QLabel(QStringLiteral("Kullanıcı:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto* l2 = new QLabel(QStringLiteral("Şifre:"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Both edits take at most 5 characters.
    Edit1->setMaxLength(5);
    Edit1->setPlaceholderText(QStringLiteral("KULLANICI"));
    Edit1->setToolTip(QStringLiteral("KULLANICI"));
    caps::typeInCapitals(Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(5);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setPlaceholderText(QStringLiteral("Şifre"));
    Edit2->setToolTip(QStringLiteral("Şifre"));
    QFont ef(QStringLiteral("Arial"));
    ef.setPixelSize(18);
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setFont(ef);
        e->setMinimumWidth(180);
        // Both edits pass their key presses to eventFilter, which handles Enter.
        e->installEventFilter(this);
    }
    grid->addWidget(l1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    right->addLayout(grid);

    Label3 = new QLabel(QStringLiteral("...."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    setTextColour(Label3, QColor(0xB0, 0x00, 0x20));
    setBold(Label3);
    right->addWidget(Label3);

    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button is auto-default: eventFilter handles Enter in the edits and keyPressEvent
        // drops any other Enter, so Enter never presses a button by itself.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        return b;
    };
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Giriş"));
    {
        QPalette bp = Button1->palette();
        bp.setColor(QPalette::Button, QColor(0x6F, 0x3F, 0x9E));
        bp.setColor(QPalette::ButtonText, Qt::white);
        Button1->setPalette(bp);
        setBold(Button1);
    }
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Ayarlar"));
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("Yardım"));
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("Çıkış"));
    right->addWidget(Button1);
    auto* row = new QHBoxLayout;
    row->addWidget(Button2);
    row->addWidget(Button3);
    row->addWidget(Button4);
    right->addLayout(row);
    right->addStretch(1);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight);
    setTextColour(Label4, QColor(0x6F, 0x3F, 0x9E));
    right->addWidget(Label4);

    connect(Button1, &QPushButton::clicked, this, [this]() { Giris(); });
    connect(Button2, &QPushButton::clicked, this, &TForm1::Ayarlar);
    connect(Button3, &QPushButton::clicked, this,
            []() { Form3->runRemoteSupport(RemoteSupportEntry::LoginHelp); });
    connect(Button4, &QPushButton::clicked, this, [this]() {
        // The running copy, if any, is asked to close; this one ends with the login.
        if (!Form3->singleInstance()->holds()) Form3->singleInstance()->askOtherToClose();
        reject();
    });

    m_pictureClick = new QTimer(this);
    m_pictureClick->setSingleShot(true);
    // A single click waits one double-click interval, so a double click can stop the timer before
    // remote support starts.
    m_pictureClick->setInterval(QApplication::doubleClickInterval());
    connect(m_pictureClick, &QTimer::timeout, this,
            []() { Form3->runRemoteSupport(RemoteSupportEntry::LoginPicture); });

    // FormCreate
    Edit1->setText(Form3->KULLANICI.trimmed());
    Label4->setText("ver: " + QString::number(TForm3::VersionNumber));

    // The dialog is sized to its contents before being centred on the primary screen's free area.
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // When a name is already filled in, the cursor goes straight to the password.
    if (!Edit1->text().isEmpty()) Edit2->setFocus();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The frameless window's 2-pixel border.
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6F, 0x3F, 0x9E));
    const QRect r = rect();
    // bottom() and right() are the last pixel row and column, so starting at bottom()-1 covers the
    // last two. For example, a height of 300 gives rows 298 and 299.
    p.drawRect(QRect(r.left(), r.top(), r.width(), 2));
    p.drawRect(QRect(r.left(), r.bottom() - 1, r.width(), 2));
    p.drawRect(QRect(r.left(), r.top(), 2, r.height()));
    p.drawRect(QRect(r.right() - 1, r.top(), 2, r.height()));
}

void TForm1::done(int r) {
    // Closed before the main window showed: no good login.
    if (!Form3->isVisible()) Form3->giris = QStringLiteral("H");
    QDialog::done(r);
}

bool TForm1::Giris() {
    TForm3& f = *Form3;
    f.waitForAuxiliariesEnded();
    const bool in =
        ui::runStepValue([&] {
            const kv::Session s = shell::currentSession();
            // The connection is closed first so the database name set below takes effect when it
            // connects again.
            s.db->close();
            // giris stays "H" on every failing path below.
            f.giris = QStringLiteral("H");
            s.db->setDatabaseName(f.SUNUCU_IP + ":" + f.DB_ADRES);

            if (!f.CheckServer()) {
                ui::dialogs().information(ui::appTitle(), "Sunucu erişimi Yok: " + f.SUNUCU_IP);
                return false;
            }
            if (!shell::connectShop(3)) {
                reject(); // the start-up then ends the program
                return false;
            }
            // A database of another schema version would fail in the screens:
            // the program does not go on and says what to run.
            const QString versionProblem = shell::schemaVersionProblem(
                shell::schemaVersion(s.db, s.tr), s.db->databaseName());
            if (!versionProblem.isEmpty()) {
                ui::dialogs().error(ui::appTitle(), versionProblem);
                s.db->close();
                reject();
                return false;
            }

            const QString name = Edit1->text();
            // nullopt means there is no KUL row for this name. The password is only ever checked
            // against a stored value.
            const std::optional<QString> stored = shell::storedPassword(*s.db, *s.tr, name);
            if (!stored) {
                ui::dialogs().information(ui::appTitle(), QStringLiteral("Bu isimle bir Kullanıcı Yok..!"));
                return false;
            }
            if (!verifyPassword(Edit2->text(), *stored)) {
                Label3->setText(QStringLiteral("Hatalı Şifre.."));
                // Only the password is cleared; the name stays for another try.
                Edit2->clear();
                return false;
            }

            // The name is written to the settings only when it has changed and the settings exist.
            if (name != f.KULLANICI.trimmed() && KvAyarlar::exists())
                KvAyarlar::write("BAGLANTI", "KULLANICI", name);
            f.KULLANICI = name;
            f.StatusBar1->setPanelText(1, name);
            shell::setLoggedInUser(name);
            f.StatusBar1->setPanelText(3, f.SUNUCU_IP + ":" + f.DB_ADRES);
            f.giris = QStringLiteral("E");
            f.Timer1->start();

            shell::log_yaz(name, QStringLiteral("LOGIN"), QStringLiteral("GİRİŞ YAPILDI"), QString(), QString(),
                           QStringLiteral("KUL"));
            return true;
        }).value_or(false);
    if (!in) return false;
    // Both steps run only after every check inside the step has passed.
    f.showFrame();
    accept();
    return true;
}

void TForm1::Ayarlar() {
    TForm40 settings(this);
    execSettings(settings);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        // A release only starts the timer; remote support runs if no double click stops it within
        // the interval.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_pictureClick->start();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_pictureClick->stop();
            os::processes().shellOpen(kMakerPage);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter in the name field moves to the password, and Enter in the password clicks Button1,
        // which runs Giris.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == Edit1) {
                Edit2->setFocus();
                return true;
            }
            if (watched == Edit2) {
                Button1->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog, and the close goes through done.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // no default button
    QDialog::keyPressEvent(event);
}
