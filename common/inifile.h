// Settings files in the Windows INI shape, read and written the way the
// system's profile functions do it:
//   - sections and keys are found without regard to case;
//   - a missing key (or section, or file) reads as the default, "" unless given;
//   - values are stored as they are (no escaping; spaces and one pair of
//     surrounding quotes are stripped on reading); a line break in a value is
//     written as a space so it can never smuggle in another key;
//   - every write goes to disk at once through a temporary file and a rename,
//     keeping every other line (sections, keys, comments, order) as it was;
//   - nothing is cached: each call opens the file again.
// Encoding: a file that is valid UTF-8 is read as UTF-8, anything else as
// Windows-1254 (the shop PCs' old ANSI files); writing always writes UTF-8
// with the line ends the file already had.
#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

class IniFile {
public:
    explicit IniFile(const QString& path) : m_path(path) {}

    const QString& path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // False when the file could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // The file as it is now, read once, for reading many keys together (the
    // start-up reads some thirty): the same answers as readString gives.
    class Snapshot {
    public:
        QString readString(const QString& section, const QString& key,
                           const QString& defaultValue = QString()) const;

    private:
        friend class IniFile;
        QStringList m_lines;
    };
    Snapshot snapshot() const;

    // Writes whole text (used when creating a file), with the permissions given.
    bool writeText(const QString& text, QFileDevice::Permissions perms);

private:
    QStringList readLines(bool* crlf = nullptr) const;
    bool writeLines(const QStringList& lines, bool crlf);

    QString m_path;
};

// Decoding used for INI and other text files of the shop PCs: UTF-8 when
// valid (a BOM is dropped), Windows-1254 otherwise.
QString decodeShopText(const QByteArray& bytes);
