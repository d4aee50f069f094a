/*
 * Checks a typed password against a salted hash in an INI file, and puts a new hash there. Both
 * paths use the same file and key, so what set() stores is what the next check() reads. The
 * default password is hashed only when the file has no entry.
 */
#include "app/UnlockPassword.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace pinkeys {

QString UnlockPassword::DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pinkeys/pinkeys.conf");
}

UnlockPassword::UnlockPassword(QString settingsFile, int rounds)
    : settingsFile_(std::move(settingsFile)), rounds_(rounds) {}

PasswordCheck UnlockPassword::check(const QString& candidate) const {
    const QSettings settings(settingsFile_, QSettings::IniFormat);
    const QString key = QString::fromUtf16(SettingsKey);
    // A settings file that cannot be read never falls back to the default password.
    if (settings.status() != QSettings::NoError)
        return PasswordCheck::Damaged;
    // An entry that is present decides alone: the default password then no longer counts.
    if (settings.contains(key))
        return CheckPassword(candidate, settings.value(key).toString());
    // The slow hash is made once and kept. This const method writes the member without a lock, so
    // checks on one object must not overlap.
    if (defaultHash_.isEmpty())
        defaultHash_ = HashPassword(QString::fromUtf16(DefaultPassword), rounds_);
    return CheckPassword(candidate, defaultHash_);
}

bool UnlockPassword::set(const QString& password, QString* error) {
    if (password.isEmpty()) {
        if (error)
            *error = QStringLiteral("the password is empty");
        return false;
    }
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.setValue(QString::fromUtf16(SettingsKey), HashPassword(password, rounds_));
    // setValue() changes only memory; sync() writes the file, so status() has to be read after it.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(settingsFile_);
        return false;
    }
    QFile::setPermissions(settingsFile_, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace pinkeys
