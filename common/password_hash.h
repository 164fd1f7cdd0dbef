// Password storage for the users table: PBKDF2-HMAC-SHA256 with a random
// 16-byte salt, 100000 iterations and a 32-byte result, stored as text
//   pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>
// verifyPassword compares in constant time; a stored text of another shape
// (or a cleartext password) never verifies.
#pragma once

#include <QString>

QString hashPassword(const QString& plain);
bool verifyPassword(const QString& plain, const QString& stored);
// Same, with a chosen iteration count (tests, seeding tools).
QString hashPassword(const QString& plain, int iterations);
// True when stored has the shape hashPassword writes.
bool isPasswordHash(const QString& stored);
