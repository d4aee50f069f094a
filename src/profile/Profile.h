#pragma once

#include "device/DecodedInputReport.h"
#include "profile/PinAction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pinkeys {

// A profile file: the device it was made for and what each of its pins does. JSON:
//   {"format": "pinkeys-profile", "version": 1,
//    "device": {"serial": "PK-1", "alias": "pedal", "board": "standard"},
//    "pins": [{"pin": 1, "trigger": "level", "action": "key ctrl+shift+f5"},
//             {"pin": 4, "trigger": "falling", "action": "script", "script": ["按下键盘 |x|0"]}]}
// docs/profiles.md describes it.
inline constexpr int ProfileVersion = 1;
inline constexpr int ProfilePinCount = 10;

struct ProfileDevice {
    QString serial;
    QString alias;
    BoardVariant board = BoardVariant::Unknown;
    friend bool operator==(const ProfileDevice&, const ProfileDevice&) = default;
};

struct ProfilePin {
    // 1 to 10.
    int pin = 0;
    // Item of cbbkbdtype: 0 level, 1 falling edge, 2 both edges.
    int trigger = 0;
    // A Script action holds its lines whether they were inline or read from its file.
    PinAction action;
    friend bool operator==(const ProfilePin&, const ProfilePin&) = default;
};

struct Profile {
    ProfileDevice device;
    // In pin order, each pin at most once.
    std::vector<ProfilePin> pins;
    friend bool operator==(const Profile&, const Profile&) = default;

    const ProfilePin* pin(int number) const;
    // Replaces the pin's entry or adds it in pin order.
    void setPin(const ProfilePin& pin);
};

struct ProfileCheck {
    Profile profile;
    // Each problem with its place: "FILE: pin 3, trigger: missing". Empty when the profile is good.
    QStringList problems;
    bool ok() const { return problems.isEmpty(); }
};

// Reads and checks a profile's text; `fileName` names it in the problems, and a "script FILE" action is
// read relative to `folder`. Every problem is reported, not only the first.
ProfileCheck ReadProfile(const QByteArray& json, const QString& fileName, const QString& folder);
// Reads the file (a problem when it cannot be read) and checks it.
ProfileCheck ReadProfileFile(const QString& path);

// The profile as JSON text in the order of the format above, two blanks of indent, a line end at the
// end. Scripts are written inline. `moreFields`, when given, adds fields to a pin's object: JSON text
// such as "\"report\": \"10 01\"", or empty for none. Pure.
QByteArray WriteProfile(const Profile& profile,
                        const std::function<QByteArray(const ProfilePin&)>& moreFields = {});

// The board's profile name: "standard", "pro", "infrared", "unknown".
QString BoardName(BoardVariant board);

// Why `profile` may not go to a device with serial `serial`, empty when it may: a profile made for
// another serial needs `force`.
QString ProfileTargetProblem(const Profile& profile, const QString& serial, bool force);

} // namespace pinkeys
