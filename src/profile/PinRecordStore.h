#pragma once

#include "keyconfig/ProgrammedPins.h"
#include "profile/Profile.h"

#include <QString>

#include <optional>

namespace pinkeys {

// The record of every pin the tool programmed, one file per device serial in a folder of the user's
// state ($XDG_STATE_HOME/pinkeys/devices, ~/.local/state/pinkeys/devices without it): a profile of the
// pins as last programmed, each with the report that went out. Every change replaces the file whole
// (a failed write leaves the old one). GUI thread only.
class PinRecordStore : public ProgrammedPins {
public:
    // `folder` empty: the default folder, read from the environment now.
    explicit PinRecordStore(QString folder = {});

    static QString defaultFolder();
    const QString& folder() const { return folder_; }
    QString fileOf(const QString& serial) const;

    // The device's pins as recorded, empty with no record. Problems with the record's file (unreadable,
    // not a record) are said in `problems`.
    Profile load(const QString& serial, QStringList* problems = nullptr) const;
    // The report the record holds for a pin, when it holds one.
    std::optional<KeyConfigReport> reportOf(const QString& serial, int pin) const;

    QString programmed(const SessionDevice& device, const KeyConfigSettings& settings,
                       const KeyConfigReport& report) override;
    QString resent(const SessionDevice& device, const KeyConfigReport& report) override;

private:
    QString keep(const SessionDevice& device, const std::optional<ProfilePin>& pin, const KeyConfigReport& report);

    QString folder_;
};

} // namespace pinkeys
