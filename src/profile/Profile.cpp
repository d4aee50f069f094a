/*
 * Turns profile JSON into a Profile with a list of problems, and a Profile back into JSON.
 * ReadProfileFile guards the file's kind and size and hands the text to ReadProfile, which runs
 * one Checker over it. A broken head (syntax, format, version) ends the check at once; after that
 * the device and every pin are checked, problems pile up in result_, and only pins without a
 * problem enter the profile. WriteProfile builds its text by hand in a fixed order, in a form the
 * Checker reads back.
 */
#include "profile/Profile.h"

#include "core/ScriptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>

namespace pinkeys {
namespace {

const QString FormatName = QStringLiteral("pinkeys-profile");
constexpr qint64 MaxProfileBytes = 4 * 1024 * 1024;

// Line and column (from 1, in characters) of a byte offset into UTF-8 text.
QString LineAndColumn(const QByteArray& text, int offset) {
    const QByteArray before = text.left(offset);
    const int line = static_cast<int>(before.count('\n')) + 1;
    const QByteArray lastLine = before.mid(before.lastIndexOf('\n') + 1);
    const int column = static_cast<int>(QString::fromUtf8(lastLine).size()) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// JSON has only one number type, held as a double: 2.0 passes as 2, while 2.5 and the text "2" do
// not. The bounds keep the value inside int, as casting a double beyond it is undefined.
std::optional<int> WholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < -1e9 || number > 1e9)
        return std::nullopt;
    return static_cast<int>(number);
}

// Searches through BoardName instead of keeping a second table, so the two cannot disagree; a new
// board must be added to this list to be readable. "unknown" is accepted too, because WriteProfile
// writes it.
std::optional<BoardVariant> BoardOfName(const QString& name) {
    for (BoardVariant board : {BoardVariant::Unknown, BoardVariant::Standard, BoardVariant::Pro, BoardVariant::Infrared}) {
        if (BoardName(board) == name)
            return board;
    }
    return std::nullopt;
}

// Gives the text quoted and escaped. WriteProfile needs this because it joins its output by hand:
// a QJsonObject would sort the fields by name.
QByteArray Json(const QString& text) {
    // A one-element array gives the string's JSON form between "[" and "]".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a the array is ["a"], 5 bytes, and the 3 from index 1 are "a" with its quotes.
    return array.mid(1, array.size() - 2);
}

// Serves one check: result_ gathers the profile and the problems and is never reset, so each text
// needs a new Checker.
class Checker {
public:
    Checker(const QString& fileName, const QString& folder) : file_(fileName), folder_(folder) {}

    ProfileCheck check(const QByteArray& json) {
        QJsonParseError error{};
        // The parser's offset counts bytes, which is why the raw text goes to LineAndColumn with
        // it.
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError) {
            problem({}, QStringLiteral("%1: bad JSON: %2").arg(LineAndColumn(json, error.offset), error.errorString()));
            return result_;
        }
        if (!document.isObject()) {
            problem({}, QStringLiteral("not a pinkeys profile: the file holds no JSON object"));
            return result_;
        }
        const QJsonObject root = document.object();
        if (root.value(QStringLiteral("format")).toString() != FormatName) {
            problem(QStringLiteral("format"), QStringLiteral("not a pinkeys profile (\"%1\" expected)").arg(FormatName));
            return result_;
        }
        const std::optional<int> version = WholeNumber(root.value(QStringLiteral("version")));
        if (!version || *version < 1) {
            problem(QStringLiteral("version"), QStringLiteral("missing or not a version number"));
            return result_;
        }
        // A newer version is refused before its device and pins are looked at, since their meaning
        // may have changed. Raising ProfileVersion keeps lower versions readable, down to 1.
        if (*version > ProfileVersion) {
            problem(QStringLiteral("version"),
                    QStringLiteral("version %1 is newer than this pinkeys reads (up to %2); update pinkeys to use it")
                        .arg(*version)
                        .arg(ProfileVersion));
            return result_;
        }
        checkDevice(root.value(QStringLiteral("device")));
        checkPins(root.value(QStringLiteral("pins")));
        // The file may list pins in any order, but setPin finds its place only in a sorted list.
        // Numbers listed twice were dropped before, so no two entries compare equal.
        std::sort(result_.profile.pins.begin(), result_.profile.pins.end(),
                  [](const ProfilePin& a, const ProfilePin& b) { return a.pin < b.pin; });
        return result_;
    }

private:
    void problem(const QString& place, const QString& reason) {
        // With a place this reads "a.json: pin 3, trigger: missing"; with an empty one the reason
        // follows the file name directly.
        result_.problems << (place.isEmpty() ? file_ : file_ + QStringLiteral(": ") + place) + QStringLiteral(": ") + reason;
    }

    // A bad field is reported and the others are still read; it leaves an empty text or the
    // Unknown board in the profile.
    void checkDevice(const QJsonValue& value) {
        const QString place = QStringLiteral("device");
        if (!value.isObject()) {
            problem(place, QStringLiteral("missing (an object with the serial)"));
            return;
        }
        const QJsonObject device = value.toObject();
        const QJsonValue serial = device.value(QStringLiteral("serial"));
        if (!serial.isString())
            problem(place + QStringLiteral(", serial"), QStringLiteral("missing or not a text"));
        result_.profile.device.serial = serial.toString();
        const QJsonValue alias = device.value(QStringLiteral("alias"));
        // The alias may be left out, but a null counts as present and is reported.
        if (!alias.isUndefined() && !alias.isString())
            problem(place + QStringLiteral(", alias"), QStringLiteral("not a text"));
        result_.profile.device.alias = alias.toString();
        const QJsonValue board = device.value(QStringLiteral("board"));
        if (!board.isUndefined()) {
            const std::optional<BoardVariant> variant = BoardOfName(board.toString());
            if (!variant)
                problem(place + QStringLiteral(", board"), QStringLiteral("unknown board \"%1\" (standard, pro, infrared)")
                                                                .arg(board.toVariant().toString()));
            // Without a board field the default Unknown stays and nothing is reported; only a name
            // that matches no board is a problem.
            result_.profile.device.board = variant.value_or(BoardVariant::Unknown);
        }
    }

    // Entries stand alone: a bad one is reported and left out, and the rest still reach the
    // profile.
    void checkPins(const QJsonValue& value) {
        if (!value.isArray()) {
            problem(QStringLiteral("pins"), QStringLiteral("missing (a list of pins)"));
            return;
        }
        const QJsonArray pins = value.toArray();
        // Holds each valid number met so far, even from an entry dropped for another reason, so a
        // second entry for that pin is still reported as listed twice.
        std::set<int> seen;
        for (qsizetype i = 0; i < pins.size(); ++i) {
            QString place = QStringLiteral("pins[%1]").arg(i);
            if (!pins[i].isObject()) {
                problem(place, QStringLiteral("not an object"));
                continue;
            }
            const QJsonObject entry = pins[i].toObject();
            ProfilePin pin;
            const std::optional<int> number = WholeNumber(entry.value(QStringLiteral("pin")));
            // Kept as a flag instead of leaving at the first problem, so that one pass tells
            // everything wrong with the entry.
            bool good = true;
            if (!number) {
                problem(place + QStringLiteral(", pin"), QStringLiteral("missing or not a number"));
                good = false;
            } else {
                // From here on problems name the pin instead of its index in the list: "pin 4"
                // instead of "pins[2]".
                place = QStringLiteral("pin %1").arg(*number);
                if (*number < 1 || *number > ProfilePinCount) {
                    problem(place, QStringLiteral("no such pin (pins are 1 to %1)").arg(ProfilePinCount));
                    good = false;
                } else if (!seen.insert(*number).second) {
                    problem(place, QStringLiteral("listed twice"));
                    good = false;
                }
                pin.pin = *number;
            }
            const QJsonValue trigger = entry.value(QStringLiteral("trigger"));
            // A trigger that is not a text, such as the number 1, ends up empty like an unknown
            // name; only a missing field gets the message of its own below.
            const std::optional<int> triggerIndex =
                trigger.isString() ? TriggerIndexOfName(trigger.toString()) : std::nullopt;
            if (trigger.isUndefined()) {
                problem(place + QStringLiteral(", trigger"), QStringLiteral("missing (level, falling or both)"));
                good = false;
            } else if (!triggerIndex) {
                problem(place + QStringLiteral(", trigger"),
                        QStringLiteral("unknown trigger \"%1\" (level, falling or both)").arg(trigger.toVariant().toString()));
                good = false;
            }
            pin.trigger = triggerIndex.value_or(0);
            // checkAction stands on the left so that it runs even when `good` is already false;
            // the other way round its problems would be skipped after a bad pin or trigger.
            good = checkAction(entry, place, pin.action) && good;
            if (good)
                result_.profile.pins.push_back(pin);
        }
    }

    // Fills `action` and tells whether it may be used. A problem of form ends the check here,
    // while the script lines at the end are all gone through.
    bool checkAction(const QJsonObject& entry, const QString& place, PinAction& action) {
        const QJsonValue text = entry.value(QStringLiteral("action"));
        if (!text.isString()) {
            problem(place + QStringLiteral(", action"), QStringLiteral("missing or not a text"));
            return false;
        }
        const ActionParse parse = ParsePinAction(text.toString());
        if (!parse.action) {
            problem(place + QStringLiteral(", action"), parse.error);
            return false;
        }
        action = *parse.action;
        const QJsonValue script = entry.value(QStringLiteral("script"));
        // Script lines beside another kind of action are refused, as they would otherwise be
        // dropped without a word.
        if (action.kind != PinAction::Kind::Script) {
            if (!script.isUndefined()) {
                problem(place + QStringLiteral(", script"), QStringLiteral("only a script action has script lines"));
                return false;
            }
            return true;
        }
        if (!action.scriptFile.isEmpty()) {
            if (!script.isUndefined()) {
                problem(place + QStringLiteral(", script"), QStringLiteral("give the lines or a file, not both"));
                return false;
            }
            try {
                // A relative name is looked up from the profile's folder; filePath leaves an
                // absolute one as it is.
                action.script = LoadScriptFile(QDir(folder_).filePath(action.scriptFile)).toList();
            } catch (const FileError& error) {
                // The error text may run over several lines; joining them keeps each problem on
                // one line.
                problem(place + QStringLiteral(", action"),
                        QString::fromUtf8(error.what()).replace(u'\n', QStringLiteral(": ")));
                return false;
            }
        } else {
            if (!script.isArray()) {
                problem(place + QStringLiteral(", script"), QStringLiteral("missing (the script's lines, or \"script FILE\")"));
                return false;
            }
            for (const QJsonValue& line : script.toArray()) {
                if (!line.isString()) {
                    problem(place + QStringLiteral(", script line %1").arg(action.script.size() + 1),
                            QStringLiteral("not a text"));
                    return false;
                }
                action.script << line.toString();
            }
        }
        bool good = true;
        // Lines from a file and inline lines meet here and pass the same check. A script without
        // lines passes.
        for (qsizetype i = 0; i < action.script.size(); ++i) {
            const QString reason = ScriptLineProblem(action.script[i]);
            if (!reason.isEmpty()) {
                problem(place + QStringLiteral(", script line %1").arg(i + 1), reason);
                good = false;
            }
        }
        return good;
    }

    QString file_;
    QString folder_;
    ProfileCheck result_;
};

} // namespace

// Null when the profile has no entry for the pin. The pointer leads into `pins`, so it must not be
// used after the list changes.
const ProfilePin* Profile::pin(int number) const {
    for (const ProfilePin& entry : pins) {
        if (entry.pin == number)
            return &entry;
    }
    return nullptr;
}

void Profile::setPin(const ProfilePin& pin) {
    // Stops at the first entry whose number is not smaller. With pins 1 and 4, setting 4 replaces
    // the entry, setting 3 goes in before 4, and setting 7 finds the end and is appended. This
    // keeps the list sorted and free of doubles, provided it was so before.
    auto at = std::find_if(pins.begin(), pins.end(), [&pin](const ProfilePin& entry) { return entry.pin >= pin.pin; });
    if (at != pins.end() && at->pin == pin.pin)
        *at = pin;
    else
        pins.insert(at, pin);
}

ProfileCheck ReadProfile(const QByteArray& json, const QString& fileName, const QString& folder) {
    return Checker(fileName, folder).check(json);
}

ProfileCheck ReadProfileFile(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    ProfileCheck check;
    // Only something that exists and is not a file, such as a folder, is turned away here. A
    // missing path goes on to open, whose error text gives the reason; its size counts as 0 in the
    // next test.
    if (info.exists() && !info.isFile()) {
        check.problems << QStringLiteral("%1: not a file").arg(path);
        return check;
    }
    if (info.size() > MaxProfileBytes) {
        check.problems << QStringLiteral("%1: too large for a profile").arg(path);
        return check;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        check.problems << QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return check;
    }
    // The file's own folder is the base for script files, so a profile and its scripts can be
    // moved together.
    return ReadProfile(file.read(MaxProfileBytes), path, info.absolutePath());
}

QByteArray WriteProfile(const Profile& profile, const std::function<QByteArray(const ProfilePin&)>& moreFields) {
    QByteArray out = "{\n  \"format\": " + Json(FormatName) + ",\n  \"version\": " +
                     QByteArray::number(ProfileVersion) + ",\n  \"device\": {\"serial\": " +
                     Json(profile.device.serial);
    if (!profile.device.alias.isEmpty())
        out += ", \"alias\": " + Json(profile.device.alias);
    out += ", \"board\": " + Json(BoardName(profile.device.board)) + "},\n  \"pins\": [";
    for (std::size_t i = 0; i < profile.pins.size(); ++i) {
        const ProfilePin& pin = profile.pins[i];
        PinAction action = pin.action;
        // Works on a copy of the action: the lines are written inline below, and the Checker
        // refuses an entry with both a file and lines.
        action.scriptFile.clear();
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"pin\": " + QByteArray::number(pin.pin) + ", \"trigger\": " + Json(TriggerName(pin.trigger)) +
               ", \"action\": " + Json(FormatPinAction(action));
        if (action.kind == PinAction::Kind::Script) {
            out += ", \"script\": [";
            for (qsizetype line = 0; line < action.script.size(); ++line)
                out += (line == 0 ? "\n      " : ",\n      ") + Json(action.script[line]);
            // An empty script closes as [] on the same line; otherwise the bracket gets a line of
            // its own.
            out += action.script.isEmpty() ? "]" : "\n    ]";
        }
        if (moreFields) {
            // The text goes in as it is, without escaping, so the caller must give complete JSON
            // fields; the comma before it is added here.
            const QByteArray more = moreFields(pin);
            if (!more.isEmpty())
                out += ", " + more;
        }
        out += "}";
    }
    out += profile.pins.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

QString BoardName(BoardVariant board) {
    // A value outside the named ones also ends as "unknown", so the result is never empty.
    switch (board) {
    case BoardVariant::Standard:
        return QStringLiteral("standard");
    case BoardVariant::Pro:
        return QStringLiteral("pro");
    case BoardVariant::Infrared:
        return QStringLiteral("infrared");
    case BoardVariant::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// The serials must match exactly, and an empty one in the profile matches only an empty target.
// The text returned is ready to show.
QString ProfileTargetProblem(const Profile& profile, const QString& serial, bool force) {
    if (force || profile.device.serial == serial)
        return {};
    return QStringLiteral("the profile was made for the device with serial \"%1\", not \"%2\"; --force applies it anyway")
        .arg(profile.device.serial, serial);
}

} // namespace pinkeys
