/*
 * Dialog for the connection settings: three fields filled from Form3's current values, a save that
 * writes them to the settings file before Form3 takes them, and a ping of the server host. The
 * ping runs the system ping program in a QProcess owned by the dialog without blocking. Its
 * finished or failed-to-start handler writes the outcome into the read-only memo and emits
 * pingFinished, as do the early exits for a bad host or a missing ping program. Clicking the
 * server label fills in localhost through the dialog's event filter.
 */
#include "shell/connection_settings.h"

#include "common/capitals.h"
#include "common/kvayarlar.h"
#include "platform/ui/dialogs.h"
#include "shell/login.h"
#include "shell/mainform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Host names and addresses only: letters, digits, dots, dashes, colons
// (IPv6) and underscores, never starting with a dash (no option smuggling).
bool plausibleHost(const QString& host) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.:\\[\\]][A-Za-z0-9_.:\\-\\[\\]]*$"));
    return !host.isEmpty() && host.size() <= 253 && re.match(host).hasMatch();
}
} // namespace

TForm40::TForm40(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form40"));
    setWindowTitle(QStringLiteral("Bağlantı Ayarları"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Sunucu IP:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    // The dialog's eventFilter catches the mouse release on this label.
    Label1->installEventFilter(this);
    auto* l2 = new QLabel(QStringLiteral("DB Adresi:"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    auto* l3 = new QLabel(QStringLiteral("Aktif Kullanıcı:"), this);
    l3->setObjectName(QStringLiteral("Label3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit1->setMinimumWidth(280);
    // Host names are written in lower case. The database path keeps its
    // letters: paths on this system are case sensitive.
    caps::keepCase(Edit1);
    caps::keepCase(Edit2);
    // Lower-cases what is typed into the host field and puts the cursor back, since setText would
    // move it to the end. textEdited fires only for user edits, so the setText here does not set
    // it off again.
    connect(Edit1, &QLineEdit::textEdited, Edit1, [this](const QString& t) {
        if (t == t.toLower()) return;
        const int pos = Edit1->cursorPosition();
        Edit1->setText(t.toLower());
        Edit1->setCursorPosition(pos);
    });
    caps::typeInCapitals(Edit3);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(l3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    column->addLayout(grid);

    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setMinimumSize(110, 30);
        return b;
    };
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("Kaydet"));
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("İptal"));
    SpeedButton3 = button(QStringLiteral("SpeedButton3"), QStringLiteral("Server Ping && Pong"));
    auto* row = new QHBoxLayout;
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    row->addStretch(1);
    row->addWidget(SpeedButton3);
    column->addLayout(row);

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setMinimumHeight(90);
    column->addWidget(Memo2);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm40::Kaydet);
    connect(SpeedButton2, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm40::Ping);

    // FormCreate
    Edit1->setText(Form3->SUNUCU_IP);
    Edit2->setText(Form3->DB_ADRES);
    Edit3->setText(Form3->KULLANICI);
    Memo2->clear();
}

// A ping still running has its signals to this dialog cut first, so its handlers cannot write to
// the memo of a dialog being destroyed. It is then killed, with a wait of at most one second for
// it to end.
TForm40::~TForm40() {
    if (m_ping) {
        m_ping->disconnect(this);
        m_ping->kill();
        m_ping->waitForFinished(1000);
    }
}

// Does nothing when there is no settings file. The writes stop at the first failure. Form3 and the
// login's user field change only after all three writes succeed, and then the dialog accepts.
void TForm40::Kaydet() {
    if (!KvAyarlar::exists()) return;
    const bool written = KvAyarlar::write("BAGLANTI", "SUNUCU_IP", Edit1->text()) &&
                         KvAyarlar::write("BAGLANTI", "DB_ADRES", Edit2->text()) &&
                         KvAyarlar::write("BAGLANTI", "KULLANICI", Edit3->text());
    if (!written) {
        // The next start would read the old values: the dialog stays open.
        ui::dialogs().error(ui::appTitle(),
                            QStringLiteral("Bağlantı ayarları kaydedilemedi: ") + KvAyarlar::path());
        return;
    }
    Form3->SUNUCU_IP = Edit1->text();
    Form3->DB_ADRES = Edit2->text();
    Form3->KULLANICI = Edit3->text();
    if (Form1) Form1->Edit1->setText(Edit3->text());
    accept();
}

bool TForm40::pingRunning() const {
    return m_ping && m_ping->state() != QProcess::NotRunning;
}

QString TForm40::pingAnswerLine(const QString& pingOutput, bool* answered) {
    static const QRegularExpression re(QStringLiteral("(\\d+) bytes from"));
    const QRegularExpressionMatch m = re.match(pingOutput);
    *answered = m.hasMatch();
    if (!*answered) return QString();
    return "Sunucu Bağlantısı Var.. Sinyal Kalitesi (Max 4) : " + m.captured(1);
}

void TForm40::pingFailed(const QString& className, const QString& message) {
    Memo2->appendPlainText(className + " error raised, with message : " + message);
    Memo2->appendPlainText(QString());
    Memo2->appendPlainText(QStringLiteral("Sunucuya ULAŞILAMIYOR"));
}

// The memo is cleared even when a ping is still running; such a click then does nothing more. The
// host is the text before the first slash, so "srv/3051" pings "srv".
void TForm40::Ping() {
    Memo2->clear();
    if (pingRunning()) return;
    const QString host = Edit1->text().trimmed().section('/', 0, 0);
    if (!plausibleHost(host)) {
        pingFailed(QStringLiteral("EIdInvalidHost"), "Geçersiz sunucu adı: " + host);
        emit pingFinished();
        return;
    }
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (ping.isEmpty()) {
        pingFailed(QStringLiteral("EIdIcmpException"), QStringLiteral("ping programı bulunamadı"));
        emit pingFinished();
        return;
    }
    // Only a finished earlier process can be here, because pingRunning returned above for a
    // running one.
    delete m_ping;
    m_ping = new QProcess(this);
    m_ping->setProcessChannelMode(QProcess::MergedChannels);
    // With merged channels, errors and replies share one buffer. Without an answer line, the last
    // non-empty output line becomes the error text, or "Yanıt yok" when the output is empty.
    connect(m_ping, &QProcess::finished, this, [this]() {
        const QString out = QString::fromLocal8Bit(m_ping->readAll());
        bool answered = false;
        const QString line = pingAnswerLine(out, &answered);
        if (answered) {
            Memo2->appendPlainText(line);
        } else {
            const QString last = out.trimmed().section('\n', -1).trimmed();
            pingFailed(QStringLiteral("EIdSocketError"), last.isEmpty() ? QStringLiteral("Yanıt yok") : last);
        }
        emit pingFinished();
    });
    // Only a failure to start is reported here; other process errors are left to the finished
    // handler.
    connect(m_ping, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        pingFailed(QStringLiteral("EIdIcmpException"), m_ping->errorString());
        emit pingFinished();
    });
    // The host is one argument of its own; no shell is involved.
    m_ping->start(
        ping, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"), host});
}

// Returning true consumes the label's mouse release; every other event goes to the base class.
bool TForm40::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Edit1->setText(QStringLiteral("localhost"));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
