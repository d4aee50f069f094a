#pragma once

#include <QString>

namespace pinkeys {

// Page indexes of PageControl1; hidden pages keep theirs.
namespace KeyConfigPage {
inline constexpr int Keyboard = 0;
inline constexpr int Multimedia = 1;
inline constexpr int Mouse = 2;
inline constexpr int AbsolutePointer = 3;
inline constexpr int String = 4;
inline constexpr int Joystick = 5;
inline constexpr int PcOperation = 6;
} // namespace KeyConfigPage

// What a click on Button1 reads from the main window, copied at the moment of the click. Indexes are -1
// when nothing is selected.
struct KeyConfigSettings {
    int pinIndex = 2;               // cbbPIN
    bool pinSelectorVisible = true; // false on the infrared board
    int triggerIndex = -1;          // cbbkbdtype
    QString irCode;                 // edtIRcode
    int pageIndex = KeyConfigPage::Keyboard;

    // Keyboard tab
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool win = false;
    QString input;            // edtInput
    int specialKeyIndex = 0;  // RadioGroup1
    int functionKeyIndex = 0; // rgfn
    QString hid;              // edtHID

    // Multimedia tab
    int consumerIndex = 0;  // rgmm
    QString customConsumer; // edtmmhid

    // String tab
    QString keyString = QStringLiteral("12@ab +;"); // edtStr

    bool uiIsChinese = true;
};

} // namespace pinkeys
