/*
 * Holds the verbs in one table, which sets the order of the help, and finds a verb by comparing
 * names from the top down. The table is static, so pointers to its rows stay good until the
 * program ends.
 */
#include "cli/Verb.h"
#include "cli/verbs/Verbs.h"

#include <QString>

namespace pinkeys {

const std::vector<Verb>& Verbs() {
    // One row per verb, in the order of `pinkeys --help`.
    static const std::vector<Verb> table{
        ListVerb,
        IdentifyVerb,
        SetVerb,
        ApplyVerb,
        ExportVerb,
        CheckVerb,
        RunVerb,
        StopVerb,
        KeysVerb,
        MaintenanceVerb,
        AliasVerb,
        AgentVerb,
        DoctorVerb,
    };
    return table;
}

// The name must match in full and in letter case; an unknown name gives null, which the caller has
// to check.
const Verb* FindVerb(QStringView name) {
    for (const Verb& verb : Verbs()) {
        if (name == QLatin1String(verb.name))
            return &verb;
    }
    return nullptr;
}

} // namespace pinkeys
