#pragma once

#include "cli/CommandLine.h"
#include "cli/HandOverClient.h"
#include "cli/LocalOwner.h"

#include <memory>
#include <optional>

namespace pinkeys {

// What the verbs of one command share: the setup, the options before the verb, the way to the running
// tool and, when none runs, the command's own device owner. Main thread.
class CommandSession {
public:
    CommandSession(const CommandLineSetup& setup, CommandOptions options);
    ~CommandSession();

    const CommandLineSetup& setup() const { return setup_; }
    const CommandOptions& options() const { return options_; }

    // Asks the running tool when one answers, else the command's own owner (see VerbCall::ask).
    OwnerReply ask(const Verb& verb, const QJsonObject& request, int timeoutMs);
    // Whether a running tool of this user takes hand-overs; asked once.
    bool toolRuns();
    // The command's own owner, made on first use.
    LocalOwner& localOwner();

private:
    bool connect(HandOverClient& client);

    const CommandLineSetup& setup_;
    CommandOptions options_;
    std::optional<bool> toolRuns_;
    std::unique_ptr<LocalOwner> localOwner_;
};

} // namespace pinkeys
