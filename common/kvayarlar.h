// The PC's own settings file kvayarlar.ini in the current directory: its six
// sections and their keys, read and written one key at a time through
// IniFile (nothing cached; every write is on disk at once).
//
//   KvAyarlar::read("BAGLANTI", "SUNUCU_IP")
//   KvAyarlar::write("GENEL", "POS_YAZICI", name)
//   if (!KvAyarlar::exists()) KvAyarlar::createDefault();
//
// The file holds the database password (DB_SIFRE), so it is created and kept
// readable by its owner only (0600).
#pragma once

#include "common/inifile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace KvAyarlar {

struct Section {
    QString name;
    QStringList keys;
};

// Every section and key in the order the file is created with.
const QList<Section>& layout();

// current directory + "kvayarlar.ini", taken at the moment of the call.
QString path();
IniFile file();
bool exists();

QString read(const QString& section, const QString& key);
bool write(const QString& section, const QString& key, const QString& value);

// Writes a new file with every key of layout() empty but LOCAL_IP of
// BAGLANTI (localIp, LocalIPText() when empty). Does not touch an existing
// file unless overwrite is true. False when it could not be written.
bool createDefault(const QString& localIp = QString(), bool overwrite = false);

} // namespace KvAyarlar
