#pragma once

#include "device/DecodedInputReport.h"
#include "device/InputReport.h"

namespace pinkeys {

// Decodes one input report by its code (data byte 0): the log lines and window changes it asks for.
// Pure; any content is accepted. The raw product-mode log line is the dispatcher's, not part of this.
DecodedInputReport DecodeInputReport(const InputReport& report, bool uiIsChinese);

} // namespace pinkeys
