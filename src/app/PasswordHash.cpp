/*
 * Turns a password into one text field and checks a candidate against such a field. Both
 * directions go through DeriveKey, so a check repeats the derivation with the salt and rounds read
 * from the stored text, and hashes made with other round counts stay valid. Parsing is strict and
 * comes first: no key is derived until every field has passed.
 */
#include "app/PasswordHash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>

#include <openssl/evp.h>

namespace pinkeys {
namespace {

constexpr char16_t Scheme[] = u"pbkdf2-sha256";
constexpr int KeyBytes = 32;
constexpr int SaltBytes = 16;

// libcrypto's PBKDF2 costs tens of milliseconds for the rounds of a new hash, several times less than
// Qt's; the result is the same.
QByteArray DeriveKey(const QString& password, const QByteArray& salt, int rounds) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    // The salt goes in as raw bytes, not as its base64 text. A failure gives an empty key, which
    // SameBytes refuses by its length, so CheckPassword then answers Mismatch.
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one, which
    // would make the time depend on the matching prefix.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString HashPassword(const QString& password, const QByteArray& salt, int rounds) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QString::fromUtf16(Scheme), QString::number(rounds), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(DeriveKey(password, salt, rounds).toBase64()));
}

QString HashPassword(const QString& password, int rounds) {
    // The generator fills 32-bit words: 16 / 4 = 4 words give the 16 bytes.
    std::array<quint32, SaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), SaltBytes);
    return HashPassword(password, salt, rounds);
}

PasswordCheck CheckPassword(const QString& candidate, const QString& stored) {
    // Base64 never contains '$', so a whole hash splits into exactly four fields.
    const QStringList fields = stored.split(u'$');
    if (fields.size() != 4 || fields[0] != QString::fromUtf16(Scheme))
        return PasswordCheck::Damaged;
    bool ok = false;
    const int rounds = fields[1].toInt(&ok);
    const auto decode = [](const QString& text) {
        return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decode(fields[2]);
    const auto key = decode(fields[3]);
    if (!ok || rounds < 1 || rounds > MaxPasswordHashRounds || !salt || (*salt).isEmpty() || !key ||
        (*key).size() != KeyBytes)
        return PasswordCheck::Damaged;
    return SameBytes(DeriveKey(candidate, *salt, rounds), *key) ? PasswordCheck::Match
                                                                : PasswordCheck::Mismatch;
}

} // namespace pinkeys
