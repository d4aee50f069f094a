#pragma once

#include "cli/Verb.h"

namespace pinkeys {

// The verbs, each defined in its own file of this folder; VerbTable.cpp lists them.
extern const Verb ListVerb;
extern const Verb IdentifyVerb;
extern const Verb RunVerb;
extern const Verb StopVerb;
extern const Verb KeysVerb;
extern const Verb MaintenanceVerb;
extern const Verb AliasVerb;
extern const Verb AgentVerb;
extern const Verb DoctorVerb;
extern const Verb SetVerb;
extern const Verb ApplyVerb;
extern const Verb ExportVerb;
extern const Verb CheckVerb;

} // namespace pinkeys
