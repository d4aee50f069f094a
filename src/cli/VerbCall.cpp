/*
 * Gives a verb its command-line side: parsing its arguments, passing its request on and printing
 * the outcome. Results go to standard output and errors to standard error, so piped output stays
 * free of messages. Requests go through the CommandSession, and finish() turns the reply into
 * output and the exit code for the verb to return.
 */
#include "cli/VerbCall.h"

#include "cli/CommandSession.h"
#include "cli/ExitCode.h"
#include "cli/Verb.h"

#include <QCommandLineParser>
#include <QJsonDocument>

#include <cstdio>

namespace pinkeys {

VerbCall::VerbCall(const Verb& verb, QStringList args, CommandSession& session)
    : verb_(verb), args_(std::move(args)), session_(session) {}

const CommandOptions& VerbCall::options() const {
    return session_.options();
}

const CommandLineSetup& VerbCall::setup() const {
    return session_.setup();
}

bool VerbCall::parse(QCommandLineParser& parser, const QList<QCommandLineOption>& options) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(options);
    // The parser takes the first element for the program's name and skips it; without one the
    // verb's first argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("pinkeys")} + args_)) {
        usageError(parser.errorText());
        return false;
    }
    return true;
}

int VerbCall::usageError(const QString& message) {
    printError(message);
    std::fprintf(stderr, "Try 'pinkeys %s --help' for more information.\n", verb_.name);
    return ExitUsage;
}

void VerbCall::print(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

void VerbCall::printJson(const QJsonObject& result) {
    const QByteArray line = QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
}

void VerbCall::printError(const QString& message) {
    std::fprintf(stderr, "pinkeys %s: %s\n", verb_.name, message.toLocal8Bit().constData());
}

OwnerReply VerbCall::ask(QJsonObject request, int timeoutMs) {
    // Replaces any `verb` already in the request; the hand-over server looks the verb up by this
    // field.
    request.insert(QStringLiteral("verb"), QString::fromLatin1(verb_.name));
    return session_.ask(verb_, request, timeoutMs);
}

bool VerbCall::handedOver() const {
    return session_.toolRuns();
}

int VerbCall::finish(const OwnerReply& reply, bool json,
                     const std::function<void(const QJsonObject&)>& printText) {
    if (!reply.error.isEmpty())
        printError(reply.error);
    // A success prints its JSON even when empty, as {}; a failure prints it only when there is
    // something in it, so exit code 4 with no result leaves standard output empty.
    if (json && (reply.exitCode == ExitDone || !reply.result.isEmpty()))
        printJson(reply.result);
    else if (reply.exitCode == ExitDone && printText)
        printText(reply.result);
    return reply.exitCode;
}

} // namespace pinkeys
