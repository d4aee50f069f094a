// pinkeys list: the connected devices.
#include "cli/AliasStore.h"
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace pinkeys {
namespace {

// Lists the devices of the owner's session as a table or as JSON. Run sends an empty request,
// Serve answers with an array of device objects and the kind of the owner, and PrintTable lays the
// array out in columns. The aliases are loaded anew for each request and matched by serial.
void Serve(OwnerCall& call) {
    AliasStore aliases;
    aliases.load();
    QJsonArray devices;
    const DeviceOwner& owner = call.owner();
    // An owner without a session is no error here: the array stays empty and the call still
    // succeeds.
    if (owner.session != nullptr) {
        // The position in the session's list is handed on as the device's index, so it can change
        // when the list does.
        for (std::size_t i = 0; i < owner.session->devices().size(); ++i)
            devices.append(DeviceJson(owner, int(i), aliases.aliasOf(owner.session->devices()[i].serial)));
    }
    call.succeed({{QStringLiteral("devices"), devices}, {QStringLiteral("owner"), owner.kind}});
}

QString Cell(const QJsonValue& value) {
    // Null, a missing key and an empty string all become "-", so a row has no blank cell. Index 0
    // is not caught by this, as its text is "0".
    if (value.isNull() || value.isUndefined() || value.toVariant().toString().isEmpty())
        return QStringLiteral("-");
    return value.toVariant().toString();
}

void PrintTable(VerbCall& call, const QJsonObject& result) {
    const QJsonArray devices = result.value(QStringLiteral("devices")).toArray();
    if (devices.isEmpty()) {
        // Goes out as an error message, and no table header is printed.
        call.printError(QStringLiteral("no device is connected"));
        return;
    }
    // The keys stand in the same order as the headings below; a new column needs an entry in both
    // lists.
    const QStringList fields{QStringLiteral("index"), QStringLiteral("serial"), QStringLiteral("alias"),
                             QStringLiteral("board"), QStringLiteral("access"), QStringLiteral("node")};
    // The header is the first row, so its words count towards the column widths too.
    QList<QStringList> rows{{QStringLiteral("INDEX"), QStringLiteral("SERIAL"), QStringLiteral("ALIAS"),
                             QStringLiteral("BOARD"), QStringLiteral("ACCESS"), QStringLiteral("NODE")}};
    for (const QJsonValue& device : devices) {
        QStringList row;
        for (const QString& field : fields)
            row << Cell(device.toObject().value(field));
        rows << row;
    }
    // One width for each field. The rows have exactly as many cells as there are fields, which
    // keeps the index below in range.
    QList<qsizetype> widths(fields.size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        // Cells are padded to the column width plus two spaces, except the last, so lines have no
        // trailing blanks. With INDEX as the widest cell the column takes 5 + 2 = 7 characters,
        // and "0" is followed by six spaces.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        text += line + QLatin1Char('\n');
    }
    call.print(text);
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    if (!parser.positionalArguments().isEmpty())
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // The request is empty because the list covers all devices of the owner and needs no choice.
    return call.finish(call.ask({}), parser.isSet(json),
                       [&call](const QJsonObject& result) { PrintTable(call, result); });
}

} // namespace

const Verb ListVerb{
    "list", "List the connected devices: index, serial, alias, board, access, node.",
    "list [--json]\n"
    "\n"
    "Lists the connected devices, one a line: the index, the USB serial, the alias (pinkeys alias), the\n"
    "board (standard, pro or infrared; '-' until the device told it), the access (ok, no-permission,\n"
    "busy) and the node (/dev/hidrawN, or the simulator's socket). When pinkeys runs, its list is shown.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"devices\": [{\"index\", \"serial\", \"alias\", \"board\", \"node\",\n"
    "          \"access\"}, ...], \"owner\": \"window\", \"agent\" or \"command\"}.\n",
    Run, Serve};

} // namespace pinkeys
