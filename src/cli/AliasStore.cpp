/*
 * Keeps a map from device serial to the name a user gave it and moves that map to and from a JSON
 * file. load() replaces the map with what the file holds, setAlias() changes the map in memory,
 * and save() writes the whole map out, so a lasting change takes these three in that order. A
 * failed load() clears readable_, which save() checks before it touches the disk. CheckAliasName()
 * guards both ways into the map, names read from the file and names set by a caller.
 */
#include "cli/AliasStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace pinkeys {
namespace {

const QString Format = QStringLiteral("pinkeys-aliases");
constexpr int Version = 1;
// An alias file is a few lines; a bigger one is not ours.
constexpr qint64 MaxFileSize = 1 << 20;

} // namespace

AliasStore::AliasStore(QString path) : path_(path.isEmpty() ? DefaultPath() : std::move(path)) {}

QString AliasStore::DefaultPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask; otherwise
    // the file's place would change with the working folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/pinkeys/aliases.json");
}

bool AliasStore::load(QString* error) {
    // Both members are reset before anything can fail, so a second load() keeps no entries of the
    // first and lifts the refusal to save that an earlier failure left behind.
    aliases_.clear();
    readable_ = true;
    QFile file(path_);
    if (!file.exists())
        return true;
    const auto broken = [this, error](const QString& reason) {
        aliases_.clear();
        readable_ = false;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path_, reason);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return broken(file.errorString());
    if (file.size() > MaxFileSize)
        return broken(QStringLiteral("too big for an alias file"));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return broken(parseError.errorString());
    // object() is empty when the top level is an array, so such a file fails the format check
    // below.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != Format)
        return broken(QStringLiteral("not an alias file (\"format\" is not \"%1\")").arg(Format));
    // A higher version is refused; a missing version reads as 0 and passes.
    if (root.value(QStringLiteral("version")).toInt() > Version)
        return broken(QStringLiteral("made by a newer pinkeys (version %1)")
                          .arg(root.value(QStringLiteral("version")).toInt()));
    const QJsonObject aliases = root.value(QStringLiteral("aliases")).toObject();
    // An entry that is not a string or not a valid name is skipped, and the load still succeeds
    // with the others.
    for (auto it = aliases.begin(); it != aliases.end(); ++it) {
        if (it.value().isString() && CheckAliasName(it.value().toString()).isEmpty())
            aliases_[it.key()] = it.value().toString();
    }
    return true;
}

QString AliasStore::aliasOf(const QString& serial) const {
    const auto it = aliases_.find(serial);
    return it == aliases_.end() ? QString() : it->second;
}

QString AliasStore::CheckAliasName(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("an alias needs a character that is not a blank");
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("an alias cannot hold control characters");
    }
    // The whole text must parse for a refusal: "12" and "-3" are numbers, "12a" is a valid alias.
    bool number = false;
    name.toLongLong(&number);
    if (number)
        return QStringLiteral("an alias cannot be a number: a number names a device by its place in the list");
    return {};
}

bool AliasStore::setAlias(const QString& serial, const QString& name, QString* error) {
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (serial.isEmpty())
        return failed(QStringLiteral("the serial is empty"));
    // Removal comes before CheckAliasName(), which would refuse the empty name. Removing an alias
    // that does not exist succeeds too.
    if (name.isEmpty()) {
        aliases_.erase(serial);
        return true;
    }
    if (const QString problem = CheckAliasName(name); !problem.isEmpty())
        return failed(problem);
    // The serial's own entry is left out of the comparison, so a device called "Left" can be
    // renamed "left".
    for (const auto& [otherSerial, otherName] : aliases_) {
        if (otherSerial != serial && otherName.compare(name, Qt::CaseInsensitive) == 0)
            return failed(QStringLiteral("the device %1 is called '%2' already").arg(otherSerial, otherName));
    }
    aliases_[serial] = name;
    return true;
}

bool AliasStore::save(QString* error) const {
    const auto failed = [this, error](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path_, reason);
        return false;
    };
    if (!readable_)
        return failed(QStringLiteral("not written: the file could not be read, and writing would lose it"));
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return failed(QStringLiteral("cannot make the folder"));
    QJsonObject aliases;
    for (const auto& [serial, name] : aliases_)
        aliases.insert(serial, name);
    const QJsonObject root{{QStringLiteral("format"), Format},
                           {QStringLiteral("version"), Version},
                           {QStringLiteral("aliases"), aliases}};
    // The result of write() needs no check here: QSaveFile remembers a write error, and commit()
    // then fails and leaves the old file in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

} // namespace pinkeys
