#pragma once

#include <QString>

#include <map>

namespace pinkeys {

// The names the user gave devices, by USB serial: the file "aliases.json" in $XDG_CONFIG_HOME/pinkeys
// (~/.config/pinkeys without the variable), {"format": "pinkeys-aliases", "version": 1, "aliases":
// {"SERIAL": "NAME", ...}}. Written atomically (a temporary file renamed over the old one), so a reader
// sees the old file or the new one, never half of one. No window, no thread of its own; any thread.
class AliasStore {
public:
    // An empty path means the default file (DefaultPath()).
    explicit AliasStore(QString path = {});

    static QString DefaultPath();
    const QString& path() const { return path_; }

    // Reads the file; a missing file is an empty store. False with a reason for a file that cannot be
    // read or is no alias file (then the store is empty and save() refuses, so nothing is lost).
    bool load(QString* error = nullptr);
    const std::map<QString, QString>& aliases() const { return aliases_; }
    // The alias of `serial`; empty when it has none.
    QString aliasOf(const QString& serial) const;

    // Sets or, with an empty name, removes the alias of `serial`. False with the reason when the name is
    // not one (see CheckAliasName) or another serial has it already (letter case ignored).
    bool setAlias(const QString& serial, const QString& name, QString* error = nullptr);
    // Writes the file atomically, making its folder; false with the reason.
    bool save(QString* error = nullptr) const;

    // Why `name` cannot be an alias; empty when it can: it must have a character that is no blank, no
    // control character, and must not be a number (that names a list index).
    static QString CheckAliasName(const QString& name);

private:
    QString path_;
    std::map<QString, QString> aliases_;
    bool readable_ = true;
};

} // namespace pinkeys
