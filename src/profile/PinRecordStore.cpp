#include "profile/PinRecordStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <map>

namespace pinkeys {
namespace {

constexpr qint64 MaxRecordBytes = 4 * 1024 * 1024;

QByteArray ReportHex(const KeyConfigReport& report) {
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size).toHex(' ').toUpper();
}

std::optional<KeyConfigReport> ReportOfHex(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.size() != KeyConfigReport::Size)
        return std::nullopt;
    KeyConfigReport::Image image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return KeyConfigReport::fromImage(image);
}

// The reports of a record's pins, by pin number.
std::map<int, QString> ReportsOf(const QByteArray& json) {
    std::map<int, QString> reports;
    const QJsonArray pins = QJsonDocument::fromJson(json).object().value(QStringLiteral("pins")).toArray();
    for (const QJsonValue& pin : pins) {
        const QJsonObject entry = pin.toObject();
        const QString report = entry.value(QStringLiteral("report")).toString();
        if (!report.isEmpty())
            reports[entry.value(QStringLiteral("pin")).toInt()] = report;
    }
    return reports;
}

QByteArray ReadRecordFile(const QString& path, bool* exists, QString* error) {
    QFile file(path);
    *exists = file.exists();
    if (!*exists)
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return {};
    }
    return file.read(MaxRecordBytes);
}

// What a report alone tells of its pin, for reports sent again without the settings they came from:
// keyboard and device reports in hex, with the trigger mode of a keyboard entry.
std::optional<ProfilePin> PinOfReport(const KeyConfigReport& report) {
    ProfilePin pin;
    pin.pin = report.pinCode;
    const int kind = report.entryKind & ~TriggerBits::Mask;
    const int trigger = report.entryKind & TriggerBits::Mask;
    if (kind == EntryKind::Keyboard) {
        pin.trigger = trigger == TriggerBits::FallingEdge ? 1 : trigger == TriggerBits::BothEdges ? 2 : 0;
        pin.action.kind = PinAction::Kind::KeyboardReport;
        pin.action.bytes = QByteArray(reinterpret_cast<const char*>(report.payload.data()), 8);
        return pin;
    }
    if (kind == EntryKind::HidReport) {
        int count = 8;
        while (count > 1 && report.payload[static_cast<std::size_t>(count - 1)] == 0)
            --count;
        pin.action.kind = PinAction::Kind::Hid;
        pin.action.bytes = QByteArray(reinterpret_cast<const char*>(report.payload.data()), count);
        return pin;
    }
    return std::nullopt;
}

bool IsProfilePin(int pinCode) {
    return pinCode >= 1 && pinCode <= ProfilePinCount;
}

} // namespace

PinRecordStore::PinRecordStore(QString folder) : folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

QString PinRecordStore::defaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification asks for an absolute path; a relative one is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/pinkeys/devices");
}

QString PinRecordStore::fileOf(const QString& serial) const {
    // Any serial gives a plain file name: every byte but letters, digits, "-", ".", "_" and "~" in %XX.
    return folder_ + QStringLiteral("/device-") + QString::fromLatin1(QUrl::toPercentEncoding(serial)) +
           QStringLiteral(".json");
}

Profile PinRecordStore::load(const QString& serial, QStringList* problems) const {
    bool exists = false;
    QString error;
    const QString path = fileOf(serial);
    const QByteArray json = ReadRecordFile(path, &exists, &error);
    Profile empty;
    empty.device.serial = serial;
    if (!error.isEmpty()) {
        if (problems != nullptr)
            *problems << error;
        return empty;
    }
    if (!exists)
        return empty;
    ProfileCheck check = ReadProfile(json, path, folder_);
    if (problems != nullptr)
        *problems << check.problems;
    check.profile.device.serial = serial;
    return check.profile;
}

std::optional<KeyConfigReport> PinRecordStore::reportOf(const QString& serial, int pin) const {
    bool exists = false;
    QString error;
    const std::map<int, QString> reports = ReportsOf(ReadRecordFile(fileOf(serial), &exists, &error));
    const auto found = reports.find(pin);
    if (found == reports.end())
        return std::nullopt;
    return ReportOfHex(found->second);
}

QString PinRecordStore::programmed(const SessionDevice& device, const KeyConfigSettings& settings,
                                   const KeyConfigReport& report) {
    if (!IsProfilePin(report.pinCode))
        return {};
    std::optional<ProfilePin> pin;
    if (const std::optional<PinAction> action = ActionOfSettings(settings)) {
        pin = ProfilePin{report.pinCode, settings.triggerIndex < 0 ? 0 : settings.triggerIndex, *action};
    } else {
        pin = PinOfReport(report);
    }
    return keep(device, pin, report);
}

QString PinRecordStore::resent(const SessionDevice& device, const KeyConfigReport& report) {
    if (!IsProfilePin(report.pinCode))
        return {};
    if (reportOf(device.serial, report.pinCode) == report)
        return {};
    return keep(device, PinOfReport(report), report);
}

QString PinRecordStore::keep(const SessionDevice& device, const std::optional<ProfilePin>& pin,
                             const KeyConfigReport& report) {
    const QString path = fileOf(device.serial);
    bool exists = false;
    QString error;
    const QByteArray old = ReadRecordFile(path, &exists, &error);
    if (!error.isEmpty())
        return error;
    Profile profile = exists ? ReadProfile(old, path, folder_).profile : Profile{};
    std::map<int, QString> reports = ReportsOf(old);
    profile.device.serial = device.serial;
    if (device.board != BoardVariant::Unknown)
        profile.device.board = device.board;
    if (pin) {
        profile.setPin(*pin);
        reports[pin->pin] = QString::fromLatin1(ReportHex(report));
    } else {
        // What went out has no words: the record no longer knows this pin.
        std::erase_if(profile.pins, [&report](const ProfilePin& entry) { return entry.pin == report.pinCode; });
        reports.erase(report.pinCode);
    }

    if (!QDir().mkpath(folder_))
        return QStringLiteral("cannot make the folder %1").arg(folder_);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    file.write(WriteProfile(profile, [&reports](const ProfilePin& entry) -> QByteArray {
        const auto found = reports.find(entry.pin);
        if (found == reports.end())
            return {};
        return "\"report\": \"" + found->second.toLatin1() + "\"";
    }));
    if (!file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace pinkeys
