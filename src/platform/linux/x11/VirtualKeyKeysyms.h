#pragma once

namespace pinkeys {

// The one table between the tool's key vocabulary, the Windows virtual-key codes (0 to 255), and X
// keysyms. Letters map to their lower-case keysyms, the punctuation codes to the US layout's keys.

// The keysym of a virtual-key code; 0 when the code has none.
unsigned long KeysymOfVirtualKey(int virtualKey);
// The virtual-key code of a keysym (of the first entry that has it); 0 when none.
int VirtualKeyOfKeysym(unsigned long keysym);
// The keysym that stands for a character: Latin-1 keysyms for Latin-1 characters, the Unicode keysym
// range for the rest, the function keysyms for Tab, Enter (CR and LF), Backspace and Esc; 0 for
// other control characters.
unsigned long KeysymOfCharacter(char32_t character);

} // namespace pinkeys
