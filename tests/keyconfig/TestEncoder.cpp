/*
 * Feeds the key configuration encoder one set of window values per row and checks what comes back:
 * the 64 report bytes, the ordered trace of messages, log lines, send, file and store, and the new
 * text for the HID field. encodes_data builds each row from the start values with a few fields
 * changed; encodes passes it to EncodeKeyConfig and flattens the outcome with EncoderTrace. No
 * window, device or script file is involved, so "send" or "write" in a trace only means that the
 * outcome asks for it. The template report is checked on its own.
 */
#include "EncoderTrace.h"
#include "KeyConfigTests.h"

#include "keyconfig/KeyConfigEncoder.h"

#include <QTest>

using namespace pinkeys;

Q_DECLARE_METATYPE(pinkeys::KeyConfigSettings)

namespace {

// The window's start values, changed by `change`.
template <typename Change> KeyConfigSettings With(Change change) {
    // The start values have pinIndex 2, no trigger and the keyboard page: a row that leaves them
    // alone expects pin byte 03, no trigger bits and slot 2.
    KeyConfigSettings settings;
    change(settings);
    return settings;
}

QByteArray Bytes(const KeyConfigReport& report) {
    // The image is kept in a variable so that its memory lives until QByteArray has copied it.
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size()));
}

// The expected log lines are the Chinese ones, as uiIsChinese is on in the start values; the row
// for the English build spells out its own.
const QString SetKey = QStringLiteral("设置按键值...");
const QString Manual = QStringLiteral("使用手动输入HID键值设置");
const QString SetConsumer = QStringLiteral("设置多媒体值/消费电子...");
const QString Custom = QStringLiteral("使用自定义数据");
const QString Unknown = QStringLiteral("未识别选项！");
const QString SetString = QStringLiteral("设置字符串(多键)类型：");

} // namespace

class TestEncoder : public QObject {
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void templateBytes();
};

// The rows share one frame: byte 0 is 10, byte 1 the pin number or infrared code, byte 2 the
// trigger bits and the kind of setting, and the payload starts at byte 4. For a string, byte 3 is
// the number of keys. ReportBytes fills up to 64 bytes with zeros, so a row also checks that
// nothing follows the bytes it names.
void TestEncoder::encodes_data() {
    QTest::addColumn<KeyConfigSettings>("settings");
    // Empty: the report is not looked at (nothing is sent or stored).
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("trace");
    // Null: edtHID is left as it is.
    QTest::addColumn<QString>("newHid");

    // Common frame
    QTest::newRow("no pin selected") << With([](auto& s) { s.pinIndex = -1; }) << QByteArray()
                                     << QStringList{"message 请选择引脚"} << QString();
    // triggerIndex 1 puts 60 into byte 2 and triggerIndex 2 puts E0 there. pinIndex counts from 0
    // and byte 1 from 1, so index 9 becomes 0A in the next row while the slot stays 9.
    QTest::newRow("falling edge") << With([](auto& s) { s.triggerIndex = 1, s.input = "a"; })
                                  << ReportBytes("10 03 60 08 00 00 04")
                                  << QStringList{"send", SetKey, "store 2"} << "00 00 04 00 00 00 00 00 ";
    QTest::newRow("both edges, pin 10")
        << With([](auto& s) { s.triggerIndex = 2, s.pinIndex = 9, s.input = "a"; })
        << ReportBytes("10 0A E0 08 00 00 04") << QStringList{"send", SetKey, "store 9"}
        << "00 00 04 00 00 00 00 00 ";
    // With the pin selector hidden, the trimmed infrared code takes the place of the pin number
    // and the trigger is dropped: " 1F " gives 1F and byte 2 stays 00. The slot still goes by
    // pinIndex.
    QTest::newRow("infrared code") << With([](auto& s) {
        s.pinSelectorVisible = false, s.irCode = " 1F ", s.triggerIndex = 2, s.input = "a";
    }) << ReportBytes("10 1F 00 08 00 00 04")
                                   << QStringList{"send", SetKey, "store 2"} << "00 00 04 00 00 00 00 00 ";
    // The code is read as hexadecimal and cut to one byte: 1ff becomes FF.
    QTest::newRow("infrared code, low 8 bits")
        << With([](auto& s) { s.pinSelectorVisible = false, s.irCode = "1ff", s.input = "a"; })
        << ReportBytes("10 FF 00 08 00 00 04") << QStringList{"send", SetKey, "store 2"}
        << "00 00 04 00 00 00 00 00 ";
    // The check for a selected pin applies only while the selector is visible, so pinIndex -1
    // passes here and goes unchanged into the store step.
    QTest::newRow("infrared board, no pin selected") << With([](auto& s) {
        s.pinSelectorVisible = false, s.irCode = "20", s.pinIndex = -1, s.pageIndex = 9;
    }) << ReportBytes("10 20 00 08 00 00 40") << QStringList{"store -1"}
                                                     << QString();
    QTest::newRow("infrared code empty")
        << With([](auto& s) { s.pinSelectorVisible = false, s.irCode = " \t"; }) << QByteArray()
        << QStringList{"message 请先按红外遥控确定红外码"} << QString();
    QTest::newRow("infrared code not hex")
        << With([](auto& s) { s.pinSelectorVisible = false, s.irCode = "ZZ", s.input = "a"; }) << QByteArray()
        << QStringList{"error '0xZZ' is not a valid integer value."} << QString();
    // Page 9 leaves the template payload 00 00 40 in the frame and stores it without sending; the
    // typed a plays no part.
    QTest::newRow("batch page stores the frame")
        << With([](auto& s) { s.pageIndex = 9, s.pinIndex = 1, s.triggerIndex = 2, s.input = "a"; })
        << ReportBytes("10 02 E0 08 00 00 40") << QStringList{"store 1"} << QString();

    // Keyboard tab
    QTest::newRow("key A") << With([](auto& s) { s.input = "A"; }) << ReportBytes("10 03 00 08 02 00 04")
                           << QStringList{"send", SetKey, "store 2"} << "02 00 04 00 00 00 00 00 ";
    // The modifier bits add up: Ctrl 01 and Shift 02 make 03. An upper-case letter brings Shift by
    // itself, as in the row before, where A gives 02 with the same key 04. The new HID text lists
    // the first eight payload bytes, each followed by a space.
    QTest::newRow("Ctrl+Shift+a") << With([](auto& s) { s.ctrl = s.shift = true, s.input = "a"; })
                                  << ReportBytes("10 03 00 08 03 00 04")
                                  << QStringList{"send", SetKey, "store 2"} << "03 00 04 00 00 00 00 00 ";
    // Modifiers without a key are a valid setting. Byte 6 must come out as 00, so the 40 that the
    // template has there needs clearing.
    QTest::newRow("Ctrl only") << With([](auto& s) { s.ctrl = true; }) << ReportBytes("10 03 00 08 01")
                               << QStringList{"send", SetKey, "store 2"} << "01 00 00 00 00 00 00 00 ";
    QTest::newRow("all modifiers, special key")
        << With([](auto& s) { s.ctrl = s.shift = s.alt = s.win = true, s.specialKeyIndex = 2; })
        << ReportBytes("10 03 00 08 0F 00 29") << QStringList{"send", SetKey, "store 2"}
        << "0F 00 29 00 00 00 00 00 ";
    // The sources of the key are tried in the order character, special key, function key. Here 1
    // gives 1E and the selected special key, 66 in the next row, is ignored.
    QTest::newRow("character before special key")
        << With([](auto& s) { s.input = "1", s.specialKeyIndex = 9; }) << ReportBytes("10 03 00 08 00 00 1E")
        << QStringList{"send", SetKey, "store 2"} << "00 00 1E 00 00 00 00 00 ";
    QTest::newRow("special key before function key")
        << With([](auto& s) { s.specialKeyIndex = 9, s.functionKeyIndex = 13; })
        << ReportBytes("10 03 00 08 00 00 66") << QStringList{"send", SetKey, "store 2"}
        << "00 00 66 00 00 00 00 00 ";
    QTest::newRow("function key F13")
        << With([](auto& s) { s.functionKeyIndex = 13; }) << ReportBytes("10 03 00 08 00 00 68")
        << QStringList{"send", SetKey, "store 2"} << "00 00 68 00 00 00 00 00 ";
    // A character without a key does not stop the search: the function key with index 1 (3A) is
    // taken instead.
    QTest::newRow("character outside ASCII falls through")
        << With([](auto& s) { s.input = QStringLiteral("中"), s.functionKeyIndex = 1; })
        << ReportBytes("10 03 00 08 00 00 3A") << QStringList{"send", SetKey, "store 2"}
        << "00 00 3A 00 00 00 00 00 ";
    QTest::newRow("English build") << With([](auto& s) { s.input = "a", s.uiIsChinese = false; })
                                   << ReportBytes("10 03 00 08 00 00 04")
                                   << QStringList{"send", "Set Key...", "store 2"}
                                   << "00 00 04 00 00 00 00 00 ";
    // Hand-typed bytes count from eight upwards; seven do nothing at all, with no log line, send
    // or store.
    QTest::newRow("7 hand-typed bytes") << With([](auto& s) { s.hid = "00 00 3A 00 00 00 00"; })
                                        << QByteArray() << QStringList{} << QString();
    QTest::newRow("8 hand-typed bytes")
        << With([](auto& s) { s.hid = " 00 00 3A 00 00 00 00 00 "; }) << ReportBytes("10 03 00 08 00 00 3A")
        << QStringList{Manual, "send", SetKey, "store 2"} << QString();
    QTest::newRow("10 hand-typed bytes") << With([](auto& s) { s.hid = "01 02 03 04 05 06 07 08 09 0A"; })
                                         << ReportBytes("10 03 00 08 01 02 03 04 05 06 07 08 09 0A")
                                         << QStringList{Manual, "send", SetKey, "store 2"} << QString();
    // The payload has 60 bytes, 64 less the 4 of the frame head, so of the 64 typed values the
    // last that fits is 3C (60) and the final four are dropped.
    QString longHid;
    for (int i = 1; i <= 64; ++i)
        longHid += QString::asprintf("%02X ", i);
    QTest::newRow("hand-typed bytes fill the payload")
        << With([&](auto& s) { s.hid = longHid; })
        << ReportBytes("10 03 00 08 0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20"
                       "2122232425262728292A2B2C2D2E2F303132333435363738393A3B3C")
        << QStringList{Manual, "send", SetKey, "store 2"} << QString();
    // "~" has no key, so the encoder falls back on the HID text, which may still show an earlier
    // setting. The bytes then count as manual input, and newHid stays null.
    QTest::newRow("'~' sends the bytes still shown")
        << With([](auto& s) { s.input = "~", s.hid = "02 00 04 00 00 00 00 00 "; })
        << ReportBytes("10 03 00 08 02 00 04") << QStringList{Manual, "send", SetKey, "store 2"} << QString();
    QTest::newRow("trigger bits kept on hand-typed bytes")
        << With([](auto& s) { s.triggerIndex = 1, s.hid = "00 00 3A 00 00 00 00 00"; })
        << ReportBytes("10 03 60 08 00 00 3A") << QStringList{Manual, "send", SetKey, "store 2"} << QString();

    // Multimedia tab
    const auto multimedia = [](int item, const char* custom = "", int trigger = -1) {
        return With([=](auto& s) {
            s.pageIndex = 1, s.consumerIndex = item, s.customConsumer = QString::fromUtf8(custom);
            s.triggerIndex = trigger;
        });
    };
    // Byte 2 is 08 as a whole, so the trigger bits are lost. The item's code goes out low byte
    // first, as the next row shows with 23 02 for 0223.
    QTest::newRow("静音, trigger dropped") << multimedia(0, "", 2) << ReportBytes("10 03 08 08 02 E2 00")
                                           << QStringList{"send", SetConsumer, "store 2"} << QString();
    QTest::newRow("安卓HOME") << multimedia(11) << ReportBytes("10 03 08 08 02 23 02")
                              << QStringList{"send", SetConsumer, "store 2"} << QString();
    QTest::newRow("sleep睡眠") << multimedia(9) << ReportBytes("10 03 08 08 03 02 00")
                               << QStringList{"send", SetConsumer, "store 2"} << QString();
    // An item without a code is logged as unknown but still sent and stored, with the code left at
    // 00 00.
    QTest::newRow("自定义 empty") << multimedia(15) << ReportBytes("10 03 08 08 02 00 00")
                                  << QStringList{Unknown, "send", SetConsumer, "store 2"} << QString();
    QTest::newRow("nothing selected") << multimedia(-1) << ReportBytes("10 03 08 08 02 00 00")
                                      << QStringList{Unknown, "send", SetConsumer, "store 2"} << QString();
    QTest::newRow("custom bytes override")
        << multimedia(0, " 02 CD 00 ") << ReportBytes("10 03 08 08 02 CD 00")
        << QStringList{Custom, "send", SetConsumer, "store 2"} << QString();
    QTest::newRow("custom bytes with 自定义")
        << multimedia(15, "03 01") << ReportBytes("10 03 08 08 03 01 00")
        << QStringList{Unknown, Custom, "send", SetConsumer, "store 2"} << QString();
    QTest::newRow("custom bytes stop at 8")
        << multimedia(0, "01 02 03 04 05 06 07 08 09 0A")
        << ReportBytes("10 03 08 08 01 02 03 04 05 06 07 08")
        << QStringList{Custom, "send", SetConsumer, "store 2"} << QString();
    // Custom bytes overwrite the item's bytes from the front, only as far as they go: 03 replaces
    // the first byte, and EA 00 of the selected item stays.
    QTest::newRow("one custom byte") << multimedia(1, "03") << ReportBytes("10 03 08 08 03 EA 00")
                                     << QStringList{Custom, "send", SetConsumer, "store 2"} << QString();

    // String tab
    const auto keyString = [](const QString& text, int trigger = -1) {
        return With([=](auto& s) { s.pageIndex = 4, s.keyString = text, s.triggerIndex = trigger; });
    };
    // Each key takes one byte, with 80 added for Shift: "@" is Shift and 2, 1F + 80 = 9F, and "+"
    // is 2E + 80 = AE. Byte 3 counts the keys, 08 here. A text that is not empty is sent but not
    // stored.
    QTest::newRow("start text") << keyString("12@ab +;") << ReportBytes("10 03 04 08 1E 1F 9F 04 05 2C AE 33")
                                << QStringList{"字符:1", "字符:2", "字符:@",
                                               "字符:a", "字符:b", "字符: ",
                                               "字符:+", "字符:;", SetString + "12@ab +;",
                                               "send"}
                                << QString();
    QTest::newRow("ab, trigger dropped")
        << keyString("ab", 2) << ReportBytes("10 03 04 02 04 05")
        << QStringList{"字符:a", "字符:b", SetString + "ab", "send"} << QString();
    QTest::newRow("hex escape") << keyString("\\x3D") << ReportBytes("10 03 04 01 3D")
                                << QStringList{"HEX HID:0x3D", SetString + "\\x3D", "send"} << QString();
    // An escape takes at most two digits: 3d is one key code, and the a and b after it are plain
    // characters, three keys in all.
    QTest::newRow("hex escape, then text")
        << keyString("\\x3dab") << ReportBytes("10 03 04 03 3D 04 05")
        << QStringList{"HEX HID:0x3D", "字符:a", "字符:b", SetString + "\\x3dab", "send"} << QString();
    QTest::newRow("one digit at the end")
        << keyString("a\\x3") << ReportBytes("10 03 04 02 04 03")
        << QStringList{"字符:a", "HEX HID:0x03", SetString + "a\\x3", "send"} << QString();
    // The field holds a backslash and an n, which make one key, Enter (28); the log line shows a
    // real line break.
    QTest::newRow("line feed") << keyString("ab\\n") << ReportBytes("10 03 04 03 04 05 28")
                               << QStringList{"字符:a", "字符:b", "字符:\n", SetString + "ab\\n", "send"}
                               << QString();
    QTest::newRow("two line feeds")
        << keyString("a\\n\\nb") << ReportBytes("10 03 04 04 04 28 28 05")
        << QStringList{"字符:a", "字符:\n", "字符:\n", "字符:b", SetString + "a\\n\\nb", "send"} << QString();
    QTest::newRow("no key") << keyString("~") << ReportBytes("10 03 04 01 FF")
                            << QStringList{"字符:~", SetString + "~", "send"} << QString();
    // Only the small x starts an escape, so the backslash (31) is a key of its own here, followed
    // by Shift and x, 1B + 80 = 9B.
    QTest::newRow("capital X is no escape")
        << keyString("\\X1") << ReportBytes("10 03 04 03 31 9B 1E")
        << QStringList{"字符:\\", "字符:X", "字符:1", SetString + "\\X1", "send"} << QString();
    // The characters before the broken escape are already logged when the conversion fails;
    // nothing is sent or stored.
    QTest::newRow("escape at the end")
        << keyString("ab\\x") << QByteArray()
        << QStringList{"字符:a", "字符:b", "error '0x' is not a valid integer value."} << QString();
    QTest::newRow("escape not hex") << keyString("\\xZZ") << QByteArray()
                                    << QStringList{"error '0xZZ' is not a valid integer value."} << QString();
    // An empty text leaves the template payload and, unlike other texts, the trigger bits 60 in
    // the frame; it is stored and not sent.
    QTest::newRow("empty stores the frame")
        << keyString("", 1) << ReportBytes("10 03 60 08 00 00 40") << QStringList{"store 2"} << QString();

    // Mouse tab: buttons send without storing, movements are reduced to -127..127 and rewritten.
    const auto mouse = [](auto change) {
        return With([=](auto& s) {
            s.pageIndex = 2, s.triggerIndex = 2;
            change(s.mouse);
        });
    };
    const QString SetMove = QStringLiteral("设置鼠标移动");
    // A button takes precedence over a movement: the chosen Left adds nothing, and its field is
    // not rewritten. Byte 4 is 08 plus the bit of the button, 08 + 02 = 0A for 右键.
    QTest::newRow("mouse 右键, trigger dropped")
        << mouse([](auto& m) { m.buttonIndex = 3, m.move = MoveChoice::Left; })
        << ReportBytes("10 03 02 04 0A 00 00 00")
        << QStringList{"reset keyboard keys", "send", QStringLiteral("设置鼠标按键")} << QString();
    QTest::newRow("mouse 中键") << mouse([](auto& m) { m.buttonIndex = 2; }) << ReportBytes("10 03 02 04 0C")
                                << QStringList{"reset keyboard keys", "send", QStringLiteral("设置鼠标按键")}
                                << QString();
    QTest::newRow("mouse button outside the group")
        << mouse([](auto& m) { m.buttonIndex = 4; }) << ReportBytes("10 03 02 04 08")
        << QStringList{"reset keyboard keys", "unknow mouse op", "send", QStringLiteral("设置鼠标按键")}
        << QString();
    QTest::newRow("mouse no button, 无 stores unsent")
        << mouse([](auto&) {}) << ReportBytes("10 03 02 04 08 00 00 00") << QStringList{"store 2"}
        << QString();
    // Left sends the negative value, so 10 becomes F6 (-10) in byte 5, and byte 4 gains 10: 08 +
    // 10 = 18. Down adds 20 there instead. These flags go by the chosen direction, not by the sign
    // of the byte: left -5 gives 18 05.
    QTest::newRow("mouse left 10") << mouse([](auto& m) { m.move = MoveChoice::Left; })
                                   << ReportBytes("10 03 02 04 18 F6 00 00")
                                   << QStringList{"edtleft := 10", "send", SetMove + "18 F6 0 0"}
                                   << QString();
    // 200 is reduced to its remainder after division by 128, 72 (48), and the field is rewritten
    // with it. In the next row -200 leaves -72 (B8), while the field gets 72 without the sign.
    QTest::newRow("mouse right 200") << mouse([](auto& m) { m.move = MoveChoice::Right, m.right = "200"; })
                                     << ReportBytes("10 03 02 04 08 48")
                                     << QStringList{"edtright := 72", "send", SetMove + "8 48 0 0"}
                                     << QString();
    QTest::newRow("mouse right -200")
        << mouse([](auto& m) { m.move = MoveChoice::Right, m.right = "-200"; })
        << ReportBytes("10 03 02 04 08 B8") << QStringList{"edtright := 72", "send", SetMove + "8 B8 0 0"}
        << QString();
    QTest::newRow("mouse left -5") << mouse([](auto& m) { m.move = MoveChoice::Left, m.left = "-5"; })
                                   << ReportBytes("10 03 02 04 18 05")
                                   << QStringList{"edtleft := 5", "send", SetMove + "18 5 0 0"} << QString();
    QTest::newRow("mouse up 10") << mouse([](auto& m) { m.move = MoveChoice::Up; })
                                 << ReportBytes("10 03 02 04 08 00 F6")
                                 << QStringList{"edtup := 10", "send", SetMove + "8 0 F6 0"} << QString();
    QTest::newRow("mouse down -5") << mouse([](auto& m) { m.move = MoveChoice::Down, m.down = "-5"; })
                                   << ReportBytes("10 03 02 04 28 00 FB")
                                   << QStringList{"edtdown := 5", "send", SetMove + "28 0 FB 0"} << QString();
    QTest::newRow("mouse wheel down 3")
        << mouse([](auto& m) { m.move = MoveChoice::WheelDown, m.wheelDown = "3"; })
        << ReportBytes("10 03 02 04 08 00 00 FD") << QStringList{"send", SetMove + "8 0 0 FD"} << QString();
    // The wheel value goes out as its low byte, C8 for 200, and its field is not rewritten; only
    // the X and Y movements are reduced.
    QTest::newRow("mouse wheel up 200, not reduced")
        << mouse([](auto& m) { m.move = MoveChoice::WheelUp, m.wheelUp = "200"; })
        << ReportBytes("10 03 02 04 08 00 00 C8") << QStringList{"send", SetMove + "8 0 0 C8"} << QString();
    QTest::newRow("mouse movement 'ab'")
        << mouse([](auto& m) { m.move = MoveChoice::Left, m.left = "ab"; }) << QByteArray()
        << QStringList{QStringLiteral("参数异常")} << QString();
    QTest::newRow("mouse wheel empty")
        << mouse([](auto& m) { m.move = MoveChoice::WheelDown, m.wheelDown = ""; }) << QByteArray()
        << QStringList{QStringLiteral("参数异常")} << QString();
    // No choice at all differs from 无: it sends a report without movement and stores nothing.
    QTest::newRow("mouse no movement chosen")
        << mouse([](auto& m) { m.move = MoveChoice::Unselected; }) << ReportBytes("10 03 02 04 08")
        << QStringList{"send", SetMove + "8 0 0 0"} << QString();

    // Absolute-pointer tab: sends without storing.
    const auto absPointer = [](auto change) {
        return With([=](auto& s) {
            s.pageIndex = 3, s.triggerIndex = 1;
            s.absPointer.screenWidth = "1920", s.absPointer.screenHeight = "1080";
            change(s.absPointer);
        });
    };
    const auto moveTo = [&](const char* x, const char* y, const char* w = "1920", const char* h = "1080") {
        return absPointer(
            [=](auto& a) { a.absolute = true, a.x = x, a.y = y, a.screenWidth = w, a.screenHeight = h; });
    };
    const QString SetAbsolute = QStringLiteral("设置绝对鼠标");
    const QString SetRelative = QStringLiteral("设置相对鼠标");
    // The scale is 4095 / width and the result is truncated: 960 * 4095 / 1920 = 2047.5 becomes
    // 2047 (07FF), sent low byte first as FF 07. Blanks around the numbers are ignored.
    QTest::newRow("move to 960,540 on 1920x1080")
        << moveTo(" 960 ", "540\t", " 1920", "1080 ") << ReportBytes("10 03 02 08 06 00 00 FF 07 FF 07")
        << QStringList{SetAbsolute, "send"} << QString();
    QTest::newRow("move to 1920,1080")
        << moveTo("1920", "1080") << ReportBytes("10 03 02 08 06 00 00 FF 0F FF 0F")
        << QStringList{SetAbsolute, "send"} << QString();
    // In exact arithmetic the right edge would be 4095 (0FFF). The scale 4095 / 1366 held as a
    // float is slightly too small, so the product falls just below that and is cut to 4094 (0FFE);
    // the type of the scale matters.
    QTest::newRow("move to 1366 on 1366, the scale as a float")
        << moveTo("1366", "0", "1366", "768") << ReportBytes("10 03 02 08 06 00 00 FE 0F 00 00")
        << QStringList{SetAbsolute, "send"} << QString();
    // Positions off the screen pass through: -10 * 4095 / 1920 = -21.3 becomes -21 (FFEB), and
    // 2160 on a height of 1080 becomes 8190 (1FFE).
    QTest::newRow("move to -10, not clamped")
        << moveTo("-10", "2160") << ReportBytes("10 03 02 08 06 00 00 EB FF FE 1F")
        << QStringList{SetAbsolute, "send"} << QString();
    // After the 06 for an absolute move come the buttons, the wheel, and X and Y with two bytes
    // each; wheel down 3 is FD (-3).
    QTest::newRow("move with buttons and wheel") << absPointer([](auto& a) {
        a.absolute = true, a.x = "0", a.y = "0", a.buttonIndex = 4, a.wheel = MoveChoice::WheelDown,
        a.wheelDown = "3";
    }) << ReportBytes("10 03 02 08 06 10 FD 00 00 00 00")
                                                 << QStringList{SetAbsolute, "send"} << QString();
    QTest::newRow("screen width empty") << moveTo("960", "540", "") << QByteArray()
                                        << QStringList{"error '' is not a valid integer value."} << QString();
    // The division fails before the log line and the send, so the trace holds the error alone.
    QTest::newRow("screen width 0") << moveTo("960", "540", "0") << QByteArray()
                                    << QStringList{"error Floating point division by zero"} << QString();
    QTest::newRow("screen height 0") << moveTo("960", "540", "1920", " 0") << QByteArray()
                                     << QStringList{"error Floating point division by zero"} << QString();
    QTest::newRow("position 'ab'") << moveTo("960", "ab") << QByteArray()
                                   << QStringList{"error 'ab' is not a valid integer value."} << QString();
    // After the 05 for a relative move come the buttons, the wheel, X and Y with one byte each, so
    // left 10 puts F6 (-10) into byte 7.
    QTest::newRow("relative left 10 with X2")
        << absPointer([](auto& a) { a.buttonIndex = 5, a.move = MoveChoice::Left; })
        << ReportBytes("10 03 02 08 05 20 00 F6 00") << QStringList{"edtabsleft := 10", SetRelative, "send"}
        << QString();
    QTest::newRow("relative down 200, 右键, wheel up 200") << absPointer([](auto& a) {
        a.buttonIndex = 3, a.move = MoveChoice::Down, a.down = "200", a.wheel = MoveChoice::WheelUp,
        a.wheelUp = "200";
    }) << ReportBytes("10 03 02 08 05 02 C8 00 48") << QStringList{"edtabsdown := 72", SetRelative, "send"}
                                                           << QString();
    // An unreadable movement is skipped and the rest is sent; an unreadable wheel value, as in the
    // next row, is an error instead.
    QTest::newRow("relative up 'ab' is left out")
        << absPointer([](auto& a) { a.buttonIndex = 2, a.move = MoveChoice::Up, a.up = "ab"; })
        << ReportBytes("10 03 02 08 05 04 00 00 00") << QStringList{SetRelative, "send"} << QString();
    QTest::newRow("wheel 'ab'") << absPointer([](auto& a) {
        a.wheel = MoveChoice::WheelUp, a.wheelUp = "ab";
    }) << QByteArray() << QStringList{"error 'ab' is not a valid integer value."}
                                << QString();
    QTest::newRow("no button chosen")
        << absPointer([](auto& a) { a.buttonIndex = -1; }) << ReportBytes("10 03 02 08 05 00 00 00 00")
        << QStringList{"unknow mouse op", SetRelative, "send"} << QString();

    // Joystick tab: sends and stores.
    const auto joystick = [](int button, const char* x, const char* y, const char* z) {
        return With([=](auto& s) {
            s.pageIndex = 5, s.triggerIndex = 2;
            s.joystick.buttonIndex = button, s.joystick.x = x, s.joystick.y = y, s.joystick.z = z;
        });
    };
    const QString SetJoy = QStringLiteral("设置JOY：");
    // The buttons are a 16-bit mask sent low byte first: button 9 is bit 8, 0100, so 00 01. After
    // a zero byte follow the axes with one byte each; -1 is FF and an empty field counts as 0.
    QTest::newRow("joystick button 9, X 10, Y -1, Z empty")
        << joystick(9, "10", "-1", "") << ReportBytes("10 03 08 08 04 00 01 00 0A FF 00 00 00")
        << QStringList{SetJoy, "send", "store 2"} << QString();
    QTest::newRow("joystick start values") << joystick(0, "0", "0", "0") << ReportBytes("10 03 08 08 04")
                                           << QStringList{SetJoy, "send", "store 2"} << QString();
    // Button 16 is bit 15, 8000. Both "$" and "0x" mark a hexadecimal number, and 300 (012C) keeps
    // only its low byte 2C.
    QTest::newRow("joystick button 1 and 16 bounds, axes in hexadecimal")
        << joystick(16, " $80 ", "0x7F", "300") << ReportBytes("10 03 08 08 04 00 80 00 80 7F 2C")
        << QStringList{SetJoy, "send", "store 2"} << QString();
    QTest::newRow("joystick axis 'ab'")
        << joystick(1, "1", "ab", "1") << QByteArray()
        << QStringList{"error 'ab' is not a valid integer value."} << QString();

    // PC-operation tab: sends, writes the pin's script file and stores.
    QTest::newRow("PC operation on pin 3")
        << With([](auto& s) { s.pageIndex = 6, s.triggerIndex = 1, s.script = {"无操作 |a|1"}; })
        << ReportBytes("10 03 05 08 00 00 40")
        << QStringList{QStringLiteral("设置电脑操作类型"), "send", "write 3.txt", "store 2"} << QString();
    // The file is named after the decimal value of the code, 1F = 31. As in the row before, the
    // report carries the template payload and nothing of the script, whose lines go into the file;
    // the order is send, write, store.
    QTest::newRow("PC operation, infrared code in decimal")
        << With([](auto& s) { s.pageIndex = 6, s.pinSelectorVisible = false, s.irCode = "1F"; })
        << ReportBytes("10 1F 05 08 00 00 40")
        << QStringList{QStringLiteral("设置电脑操作类型"), "send", "write 31.txt", "store 2"} << QString();
}

void TestEncoder::encodes() {
    QFETCH(KeyConfigSettings, settings);
    QFETCH(QByteArray, report);
    QFETCH(QStringList, trace);
    QFETCH(QString, newHid);

    const KeyConfigOutcome outcome = EncodeKeyConfig(settings);
    QCOMPARE(EncoderTrace(outcome), trace);
    if (!report.isEmpty())
        QCOMPARE(Bytes(outcome.report).toHex(' '), report.toHex(' '));
    QCOMPARE(outcome.newHid.value_or(QString()), newHid);
    // QCOMPARE takes a null and an empty QString as equal, so the comparison above cannot tell a
    // field left alone from one set to an empty text; this one does.
    QCOMPARE(outcome.newHid.has_value(), !newHid.isNull());
    if (outcome.scriptFile)
        QCOMPARE(outcome.scriptLines, settings.script);
}

void TestEncoder::templateBytes() {
    QCOMPARE(Bytes(KeyConfigTemplate()), ReportBytes("10 00 00 08 00 00 40"));
    // A report has to survive the way to its bytes and back without a change.
    QCOMPARE(KeyConfigReport::fromImage(KeyConfigTemplate().image()), KeyConfigTemplate());
}

int RunEncoderTests(int argc, char** argv) {
    TestEncoder test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestEncoder.moc"
