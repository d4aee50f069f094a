#pragma once

#include "keyconfig/ProgrammedPins.h"
#include "profile/Profile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

namespace pinkeys {

// The record of every pin the tool programmed, one file per device serial in a folder of the user's
// state ($XDG_STATE_HOME/pinkeys/devices, ~/.local/state/pinkeys/devices without it): a profile of the
// pins as last programmed, each with the report that went out. A change is kept in memory at once and
// written as soon as the event loop is free again (so that a write with its disk sync falls into the
// pause after a pin's report, not before it), and at the latest when the store ends; the file is
// replaced whole (a failed write leaves the old one). GUI thread only.
class PinRecordStore : public QObject, public ProgrammedPins {
    Q_OBJECT
public:
    // `folder` empty: the default folder, read from the environment now.
    explicit PinRecordStore(QString folder = {}, QObject* parent = nullptr);
    // Writes what is not written yet.
    ~PinRecordStore() override;

    static QString defaultFolder();
    const QString& folder() const { return folder_; }
    QString fileOf(const QString& serial) const;

    // The device's pins as recorded, empty with no record. Problems with the record's file (unreadable,
    // not a record) are said in `problems`.
    Profile load(const QString& serial, QStringList* problems = nullptr) const;
    // The report the record holds for a pin, when it holds one.
    std::optional<KeyConfigReport> reportOf(const QString& serial, int pin) const;
    // Writes every changed record now; false when a write failed (writeFailed said why).
    bool flush();

    QString programmed(const SessionDevice& device, const KeyConfigSettings& settings,
                       const KeyConfigReport& report) override;
    QString resent(const SessionDevice& device, const KeyConfigReport& report) override;

signals:
    // A record file could not be written: the path and the reason.
    void writeFailed(const QString& error);

private:
    // One device's record as this process knows it.
    struct Record {
        Profile profile;
        // The report of each pin, in hex, by pin number.
        std::map<int, QString> reports;
        bool changed = false;
    };

    // The record of a serial, read from its file the first time; null when the file cannot be read.
    Record* recordOf(const QString& serial, QStringList* problems = nullptr) const;
    QString keep(const SessionDevice& device, const std::optional<ProfilePin>& pin, const KeyConfigReport& report);
    QString write(const QString& serial, const Record& record);

    QString folder_;
    // Read on first use: a cache of the files, and the changes not written yet.
    mutable std::map<QString, Record> records_;
    QTimer flushTimer_;
};

} // namespace pinkeys
