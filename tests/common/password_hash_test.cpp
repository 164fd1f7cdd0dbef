/*
 * Tests the stored form of password hashes, which is four '$'-separated parts: scheme name,
 * iteration count (100000 by default), a base64 16-byte salt and a base64 32-byte key.
 * verifyPassword parses that text and recomputes the key. It is checked against a fixed vector
 * with a count of 1, and each malformed stored text must refuse.
 */
#include "common/password_hash.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(PasswordHash, RoundTripAndWrongPassword) {
    const QString stored = hashPassword(QString::fromUtf8("ŞİFRE123"));
    const QStringList parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1], "100000");
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_TRUE(isPasswordHash(stored));

    EXPECT_TRUE(verifyPassword(QString::fromUtf8("ŞİFRE123"), stored));
    EXPECT_FALSE(verifyPassword(QString::fromUtf8("şifre123"), stored));
    EXPECT_FALSE(verifyPassword("", stored));
    // With the same password and count, two calls give different texts, so each hash carries its
    // own salt.
    EXPECT_NE(hashPassword("x", 1000), hashPassword("x", 1000)) << "salted";
}

TEST(PasswordHash, KnownVectorAndMalformedStoredTexts) {
    // PBKDF2-HMAC-SHA256("password", "salt", 1, 32) from RFC 7914's test set.
    const QString known =
        "pbkdf2-sha256$1$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$" +
        QString::fromLatin1(
            QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b")
                .toBase64());
    EXPECT_TRUE(verifyPassword("password", known));
    EXPECT_FALSE(verifyPassword("Password", known));

    // The malformed texts include: empty, no separators, empty parts, a zero or very large count,
    // a salt that is not base64, another scheme, and a key part shorter than the others.
    for (const char* bad :
         {"", "password", "pbkdf2-sha256$", "pbkdf2-sha256$0$c2FsdA==$AAAAAAAAAAAAAAAAAAAAAA==",
          "pbkdf2-sha256$999999999$c2FsdA==$AAAAAAAAAAAAAAAAAAAAAA==",
          "pbkdf2-sha256$10$!!$AAAAAAAAAAAAAAAAAAAAAA==", "md5$1$c2FsdA==$AAAAAAAAAAAAAAAAAAAAAA==",
          "pbkdf2-sha256$10$c2FsdA==$AAAA"}) {
        EXPECT_FALSE(verifyPassword("password", bad)) << bad;
        // Using a bad text as both the password and the stored value shows that a cleartext stored
        // value never verifies, not even against itself.
        EXPECT_FALSE(verifyPassword(bad, bad)) << "a cleartext column never verifies: " << bad;
    }
}
