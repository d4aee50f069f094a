#pragma once

#include "app/PasswordHash.h"

#include <QString>

namespace pinkeys {

// The setting UnlockPassword: the password that unlocks the main window in run-script mode. Kept in the
// user's settings file only as a salted slow hash (PasswordHash.h); an absent setting means the default
// password. The clear text is never stored, logged or shown. The file is read anew at every check, so a
// password set while the program runs counts from the next check.
class UnlockPassword {
public:
    static constexpr char16_t DefaultPassword[] = u"417205";
    static constexpr char16_t SettingsKey[] = u"UnlockPassword";

    // The settings file: pinkeys/pinkeys.conf in the user's configuration folder ($XDG_CONFIG_HOME,
    // or ~/.config).
    static QString DefaultSettingsFile();

    explicit UnlockPassword(QString settingsFile = DefaultSettingsFile(), int rounds = PasswordHashRounds);

    const QString& settingsFile() const { return settingsFile_; }

    // `candidate` against the setting, as typed (the caller trims it).
    PasswordCheck check(const QString& candidate) const;

    // Stores the hash of `password`, which must not be empty. False with the reason in `error` when the
    // settings file cannot be written. The file is readable by its owner only.
    bool set(const QString& password, QString* error);

private:
    QString settingsFile_;
    int rounds_;
    // The hash of the default password, made at the first check that needs it.
    mutable QString defaultHash_;
};

} // namespace pinkeys
