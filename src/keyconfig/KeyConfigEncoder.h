#pragma once

#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

namespace pinkeys {

// The pin configuration that one click on Button1 builds from the window's settings: the common frame
// (template, pin code, trigger mode), then the path of the active page. Pure.
KeyConfigOutcome EncodeKeyConfig(const KeyConfigSettings& settings);

// Bits 5-7 of the entry kind for an item of cbbkbdtype; none selected (-1) is level triggering.
std::uint8_t TriggerBitsOf(int triggerIndex);

} // namespace pinkeys
