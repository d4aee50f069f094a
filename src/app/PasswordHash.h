#pragma once

#include <QByteArray>
#include <QString>

namespace pinkeys {

// Salted, slow password hashes as stored in the settings: "pbkdf2-sha256$ROUNDS$SALT$KEY", SALT and
// KEY in base64, KEY being 32 bytes of PBKDF2-HMAC-SHA256 over the UTF-8 of the password.

// Rounds of new hashes.
inline constexpr int PasswordHashRounds = 100000;
// The most rounds a stored hash may ask for (a damaged value must not stall the program).
inline constexpr int MaxPasswordHashRounds = 10000000;

// The stored form of `password` with the given salt and rounds. Pure.
QString HashPassword(const QString& password, const QByteArray& salt, int rounds);
// As above with 16 random bytes of salt from the system's generator.
QString HashPassword(const QString& password, int rounds = PasswordHashRounds);

enum class PasswordCheck { Match, Mismatch, Damaged };

// Compares `candidate` with a stored hash, in time that does not depend on where the keys differ.
// Damaged: `stored` is no hash of this form (or asks for more than MaxPasswordHashRounds rounds).
PasswordCheck CheckPassword(const QString& candidate, const QString& stored);

} // namespace pinkeys
