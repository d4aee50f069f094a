/*
 * Holds in memory, per device serial, the words and the report bytes of each recorded pin, and
 * brings them to disk later. recordOf is the one way in for load, reportOf and keep: it reads a
 * serial's file on first use and answers from records_ afterwards. programmed and resent work out
 * the pin's words and pass them to keep, which changes the record, marks it and starts
 * flushTimer_. flush then writes the marked records.
 */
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

// Two upper-case digits a byte with blanks between: the bytes 0x10, 0x01 become "10 01".
// ReportOfHex reads this form back.
QByteArray ReportHex(const KeyConfigReport& report) {
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size).toHex(' ').toUpper();
}

// fromHex passes over characters that are not hex digits, so damaged text shows only as a wrong
// length. The size check also keeps the copy below within the image.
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
    // Parses the same text as ReadProfile a second time, because the checked profile has no place
    // for the "report" field. Bad JSON or a missing list gives an empty map here, since Qt's JSON
    // getters answer a wrong type with an empty value.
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

// Tells a missing file from an unreadable one: without a file `exists` is false and `error` stays
// untouched, which recordOf takes as a new record; a file that does not open sets `error`.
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
    // One byte carries both the kind and the trigger, so each is masked out before it is compared.
    const int kind = report.entryKind & ~TriggerBits::Mask;
    const int trigger = report.entryKind & TriggerBits::Mask;
    if (kind == EntryKind::Keyboard) {
        pin.trigger = trigger == TriggerBits::FallingEdge ? 1 : trigger == TriggerBits::BothEdges ? 2 : 0;
        pin.action.kind = PinAction::Kind::KeyboardReport;
        pin.action.bytes = QByteArray(reinterpret_cast<const char*>(report.payload.data()), 8);
        return pin;
    }
    if (kind == EntryKind::HidReport) {
        // The payload does not say how many of its 8 bytes count, so zeros at the end are dropped:
        // 05 00 07 00 00 00 00 00 gives 3 bytes, with the inner zero kept. A payload of zeros
        // still gives 1 byte.
        int count = 8;
        while (count > 1 && report.payload[static_cast<std::size_t>(count - 1)] == 0)
            --count;
        pin.action.kind = PinAction::Kind::Hid;
        pin.action.bytes = QByteArray(reinterpret_cast<const char*>(report.payload.data()), count);
        return pin;
    }
    // For any other kind keep gets no pin and removes the entry it had.
    return std::nullopt;
}

bool IsProfilePin(int pinCode) {
    return pinCode >= 1 && pinCode <= ProfilePinCount;
}

} // namespace

PinRecordStore::PinRecordStore(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {
    // With an interval of 0 the timer fires once, when control is back in the event loop, so
    // several changes made before that share one flush.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, &PinRecordStore::flush);
}

PinRecordStore::~PinRecordStore() {
    flush();
}

QString PinRecordStore::defaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only when it is an absolute path; a relative one is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/pinkeys/devices");
}

QString PinRecordStore::fileOf(const QString& serial) const {
    // Any serial gives a plain file name: every byte but letters, digits, "-", ".", "_" and "~" in %XX.
    return folder_ + QStringLiteral("/device-") + QString::fromLatin1(QUrl::toPercentEncoding(serial)) +
           QStringLiteral(".json");
}

// Null means the file exists but could not be opened; a missing file gives an empty record. The
// pointer stays good while other serials are added, because std::map does not move its elements.
PinRecordStore::Record* PinRecordStore::recordOf(const QString& serial, QStringList* problems) const {
    const auto known = records_.find(serial);
    if (known != records_.end())
        return &known->second;
    Record record;
    record.profile.device.serial = serial;
    bool exists = false;
    QString error;
    const QString path = fileOf(serial);
    const QByteArray json = ReadRecordFile(path, &exists, &error);
    if (!error.isEmpty()) {
        // Not kept: a file that cannot be read is not replaced by the little this process knows.
        if (problems != nullptr)
            *problems << error;
        return nullptr;
    }
    if (exists) {
        // Even a check with problems hands over the entries that passed. The problems reach only
        // the call that reads the file; later calls get the cached record and add none.
        ProfileCheck check = ReadProfile(json, path, folder_);
        if (problems != nullptr)
            *problems << check.problems;
        record.profile = check.profile;
        // The asked serial wins over the one in the file, so the record agrees with its key in
        // records_ and its file name.
        record.profile.device.serial = serial;
        record.reports = ReportsOf(json);
    }
    return &(records_[serial] = record);
}

Profile PinRecordStore::load(const QString& serial, QStringList* problems) const {
    if (const Record* record = recordOf(serial, problems))
        return record->profile;
    Profile empty;
    empty.device.serial = serial;
    return empty;
}

std::optional<KeyConfigReport> PinRecordStore::reportOf(const QString& serial, int pin) const {
    const Record* record = recordOf(serial);
    if (record == nullptr)
        return std::nullopt;
    const auto found = record->reports.find(pin);
    if (found == record->reports.end())
        return std::nullopt;
    return ReportOfHex(found->second);
}

// The settings describe the pin best, so they are tried first; the report alone is the fallback
// when they give no action. A trigger index below 0, which means no choice, is recorded as 0.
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
    // A report equal to the recorded one changes nothing. Going on would replace words that came
    // from the settings with the poorer ones PinOfReport can give.
    if (reportOf(device.serial, report.pinCode) == report)
        return {};
    return keep(device, PinOfReport(report), report);
}

// Returns the problems only when there is no record to change; a later failure to write is told
// through writeFailed instead.
QString PinRecordStore::keep(const SessionDevice& device, const std::optional<ProfilePin>& pin,
                             const KeyConfigReport& report) {
    QStringList problems;
    Record* found = recordOf(device.serial, &problems);
    if (found == nullptr)
        return problems.join(u'\n');
    Record& record = *found;
    // A device whose board is not known leaves the recorded board as it was.
    if (device.board != BoardVariant::Unknown)
        record.profile.device.board = device.board;
    if (pin) {
        record.profile.setPin(*pin);
        // The words and the hex change together under the same number, as both callers take the
        // pin number from this report.
        record.reports[pin->pin] = QString::fromLatin1(ReportHex(report));
    } else {
        // What went out has no words: the record no longer knows this pin.
        std::erase_if(record.profile.pins, [&report](const ProfilePin& entry) { return entry.pin == report.pinCode; });
        record.reports.erase(report.pinCode);
    }
    record.changed = true;
    flushTimer_.start();
    return {};
}

bool PinRecordStore::flush() {
    // A direct call also covers what the timer was waiting to do, so the pending shot is dropped.
    flushTimer_.stop();
    bool written = true;
    for (auto& [serial, record] : records_) {
        if (!record.changed)
            continue;
        const QString error = write(serial, record);
        if (!error.isEmpty()) {
            written = false;
            emit writeFailed(error);
        }
        record.changed = false;
    }
    return written;
}

// QSaveFile collects the text in a temporary file and puts it in place only in commit, which also
// fails after an earlier write error. That is why the result of write is not looked at.
QString PinRecordStore::write(const QString& serial, const Record& record) {
    if (!QDir().mkpath(folder_))
        return QStringLiteral("cannot make the folder %1").arg(folder_);
    const QString path = fileOf(serial);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    // Adds each pin's hex as a further "report" field. The profile reader passes over fields it
    // does not know, and ReportsOf picks this one up at the next read.
    file.write(WriteProfile(record.profile, [&record](const ProfilePin& entry) -> QByteArray {
        const auto found = record.reports.find(entry.pin);
        if (found == record.reports.end())
            return {};
        return "\"report\": \"" + found->second.toLatin1() + "\"";
    }));
    if (!file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace pinkeys
