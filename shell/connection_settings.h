// Connection settings TForm40 ("Bağlantı Ayarları"), reached from the login:
// the database server, the database path on it and the user offered at the
// login, saved into the settings file; and a ping of the server.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProcess;
class QToolButton;

class TForm40 : public QDialog {
    Q_OBJECT
public:
    explicit TForm40(QWidget* parent = nullptr);
    ~TForm40() override;

    QLineEdit* Edit1 = nullptr;          // server host
    QLineEdit* Edit2 = nullptr;          // database path
    QLineEdit* Edit3 = nullptr;          // user offered at login
    QToolButton* SpeedButton1 = nullptr; // "Kaydet"
    QToolButton* SpeedButton2 = nullptr; // "İptal"
    QToolButton* SpeedButton3 = nullptr; // "Server Ping & Pong"
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* Label1 = nullptr; // "Sunucu IP:"

    void Kaydet();
    // Sends one echo request to the host of Edit1; the lines arrive in Memo2.
    void Ping();
    bool pingRunning() const;

    // The ping's reply as the memo shows it.
    static QString pingAnswerLine(const QString& pingOutput, bool* answered);

signals:
    void pingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pingFailed(const QString& className, const QString& message);
    QProcess* m_ping = nullptr;
};
