/*
 * Upper-cases text one UTF-16 unit at a time. ASCII letters shift down by 32, except i, which
 * becomes dotted İ; six other Turkish lower-case letters map to their capitals, and every other
 * unit passes through unchanged.
 */
#include "common/upper_tr.h"

QChar UpperCaseTr(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return u == u'i' ? QChar(u'İ') : QChar(char16_t(u - 32));
    switch (u) {
    case u'ç':
        return QChar(u'Ç');
    case u'ğ':
        return QChar(u'Ğ');
    case u'ı':
        return QChar(u'I');
    case u'ö':
        return QChar(u'Ö');
    case u'ş':
        return QChar(u'Ş');
    case u'ü':
        return QChar(u'Ü');
    default:
        return c;
    }
}

QString UpperCaseTr(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = UpperCaseTr(c);
    return out;
}
