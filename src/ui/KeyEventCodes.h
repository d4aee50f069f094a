#pragma once

#include <Qt>

#include <vector>

class QKeyEvent;

namespace pinkeys {

// The virtual-key codes that one key press received by a widget stands for, in ascending order: the
// key's own code; for Shift, Ctrl and Alt also the code of the left or the right key, told apart by the
// native key symbol where the platform gives one (the left key otherwise). Punctuation follows the US
// layout, as the codes do. Empty for keys without a code. Pure.
std::vector<int> VirtualKeysOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey);
std::vector<int> VirtualKeysOf(const QKeyEvent& event);

// The key press puts a character into a one-line edit (also Enter, Backspace, Esc and control
// characters); Tab and Delete do not.
bool TypesCharacter(const QKeyEvent& event);

// Caps Lock was on for this key press (the platform's native modifier state, where it gives one).
bool CapsLockOn(const QKeyEvent& event);

} // namespace pinkeys
