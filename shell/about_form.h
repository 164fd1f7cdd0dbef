// About box TForm31 ("Hakkında", global Form31): the terms of use and the
// privacy statement of the program.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class TForm31 : public QWidget {
    Q_OBJECT
public:
    explicit TForm31(QWidget* parent = nullptr);
    ~TForm31() override;

    QPlainTextEdit* Memo1 = nullptr;

    static QString aboutText();
};

extern TForm31* Form31;
