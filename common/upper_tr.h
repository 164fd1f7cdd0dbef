// Turkish upper-casing, letter by letter: ç ğ ı i ö ş ü become Ç Ğ I İ Ö Ş Ü,
// a..z become A..Z, every other character (é, digits, capitals ...) stays.
// Unlike QString::toUpper it never changes the length and never touches
// letters outside the Turkish alphabet.
#pragma once

#include <QChar>
#include <QString>

QChar UpperCaseTr(QChar c);
QString UpperCaseTr(const QString& text);
