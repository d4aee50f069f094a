#pragma once

#include "core/IntConversion.h"
#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

namespace pinkeys {

// The paths of the pages of PageControl1. Each gets the report after the common frame and completes
// the outcome.
void EncodeKeyboardTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodeMultimediaTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodeStringTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodeMouseTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodeAbsPointerTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodeJoystickTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);
void EncodePcOperationTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome);

} // namespace pinkeys
