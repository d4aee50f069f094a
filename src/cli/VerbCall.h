#pragma once

#include "cli/OwnerReply.h"

#include <QCommandLineOption>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCommandLineParser;

namespace pinkeys {

class CommandSession;
struct CommandLineSetup;
struct CommandOptions;
struct Verb;

// One run of a verb in the command's process (Verb::run): its arguments, output, and the way to the
// owner of the devices. Main thread.
class VerbCall {
public:
    // How long a request waits for the running tool's answer unless the verb says otherwise.
    static constexpr int DefaultAskTimeoutMs = 30'000;

    VerbCall(const Verb& verb, QStringList args, CommandSession& session);

    const Verb& verb() const { return verb_; }
    // The arguments after the verb.
    const QStringList& args() const { return args_; }
    const CommandOptions& options() const;
    // What the composition root chose.
    const CommandLineSetup& setup() const;

    // Reads the arguments with `options` into `parser`; false after a usage error was printed (return
    // ExitUsage then). Positional arguments are left to the verb to check.
    bool parse(QCommandLineParser& parser, const QList<QCommandLineOption>& options);
    // Prints a usage error with the hint to --help; returns ExitUsage.
    int usageError(const QString& message);

    // Standard output, as is.
    void print(const QString& text);
    // The --json form of a result: one line of compact JSON, keys sorted.
    void printJson(const QJsonObject& result);
    // "pinkeys VERB: message" on standard error.
    void printError(const QString& message);

    // Has the request served by the owner of the devices: the running tool of this user when one
    // answers on the hand-over socket, else the command's own owner (made once, on first use, with the
    // devices listed). "verb" is set to this verb. Waits for the answer (timeoutMs only for the running
    // tool; -1: as long as it takes).
    OwnerReply ask(QJsonObject request, int timeoutMs = DefaultAskTimeoutMs);
    // Whether ask() went to a running tool (known after the first ask()).
    bool handedOver() const;

    // Ends like most verbs: the error on standard error; on success the result as JSON when `json`,
    // else through printText. Returns the reply's exit code.
    int finish(const OwnerReply& reply, bool json, const std::function<void(const QJsonObject&)>& printText);

private:
    const Verb& verb_;
    QStringList args_;
    CommandSession& session_;
};

} // namespace pinkeys
