/*
 * Routes a verb's request either to a running tool or to a device owner inside this process. ask()
 * tries the tool first and falls back to localOwner(); toolRuns_ carries the last connection
 * result between calls and is empty until the first try.
 */
#include "cli/CommandSession.h"

#include "cli/Verb.h"

#include <cstdio>

namespace pinkeys {

CommandSession::CommandSession(const CommandLineSetup& setup, CommandOptions options)
    : setup_(setup), options_(std::move(options)) {}

CommandSession::~CommandSession() = default;

bool CommandSession::connect(HandOverClient& client) {
    const bool connected = client.connect();
    // The notice depends on toolRuns_ being empty, so it is printed at the first try at most.
    if (!toolRuns_ && client.strangerUid() >= 0)
        std::fprintf(stderr,
                     "pinkeys: the hand-over name is held by a process of user %lld, which is told nothing; "
                     "opening the device directly\n",
                     static_cast<long long>(client.strangerUid()));
    toolRuns_ = connected;
    return connected;
}

bool CommandSession::toolRuns() {
    if (!toolRuns_) {
        HandOverClient client(setup_.ownerSocketName, setup_.ownerUserId);
        connect(client);
    }
    return *toolRuns_;
}

OwnerReply CommandSession::ask(const Verb& verb, const QJsonObject& request, int timeoutMs) {
    // Once a connection has failed, later requests go straight to the local owner. After a success
    // the connection is tried anew, so a tool that quit in between is noticed.
    if (!toolRuns_ || *toolRuns_) {
        HandOverClient client(setup_.ownerSocketName, setup_.ownerUserId);
        if (connect(client))
            return client.ask(request, timeoutMs);
    }
    return localOwner().serve(verb, request);
}

LocalOwner& CommandSession::localOwner() {
    if (!localOwner_)
        localOwner_ = std::make_unique<LocalOwner>(setup_, options_);
    return *localOwner_;
}

} // namespace pinkeys
