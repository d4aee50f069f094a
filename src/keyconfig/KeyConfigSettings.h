#pragma once

#include "core/ScriptLines.h"

#include <QString>
#include <QStringList>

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

// The radio button chosen in one of the movement groups (GroupBox3 on the mouse tab; GroupBox4 and
// grpwheel on the absolute-pointer tab). Unselected when none of the group's buttons is checked.
enum class MoveChoice { Unselected, None, Up, Down, Left, Right, WheelUp, WheelDown };

// The mouse tab.
struct MouseTabSettings {
    int buttonIndex = 0;                // rgmouse
    MoveChoice move = MoveChoice::None; // rbmovenone ... rbdownwheel
    QString up = QStringLiteral("10");  // edtup
    QString down = QStringLiteral("10");
    QString left = QStringLiteral("10");
    QString right = QStringLiteral("10");
    QString wheelUp = QStringLiteral("10"); // edtupwheel
    QString wheelDown = QStringLiteral("10");
};

// The absolute-pointer tab.
struct AbsPointerTabSettings {
    int buttonIndex = 0;                // rbabsmouse
    MoveChoice move = MoveChoice::None; // GroupBox4: rbabsmovenone ... rbabsright
    QString up = QStringLiteral("10");  // edtabsup
    QString down = QStringLiteral("10");
    QString left = QStringLiteral("10");
    QString right = QStringLiteral("10");
    MoveChoice wheel = MoveChoice::None;    // grpwheel: rbabsnone, rbAbsUpWheel, rbAbsDownWheel
    QString wheelUp = QStringLiteral("10"); // edtAbsUpWheel
    QString wheelDown = QStringLiteral("10");
    bool absolute = false;           // chkabsmove
    QString x = QStringLiteral("0"); // edtabsx
    QString y = QStringLiteral("0");
    QString screenWidth;  // edtScrW
    QString screenHeight; // edtScrH
};

// The joystick tab.
struct JoystickTabSettings {
    int buttonIndex = 0;             // rgJoykey: 0 "无", n "按钮n"
    QString x = QStringLiteral("0"); // edtJoyX
    QString y = QStringLiteral("0");
    QString z = QStringLiteral("0");
};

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

    MouseTabSettings mouse;
    AbsPointerTabSettings absPointer;
    JoystickTabSettings joystick;
    // PC-operation tab: the lines of ListBox1.
    ScriptLines script;

    bool uiIsChinese = true;
};

} // namespace pinkeys
