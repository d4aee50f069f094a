// Key names by code with Shift and Caps Lock, and the codes of key presses as a widget receives them.
#include "AutomationTests.h"

#include "automation/KeyNames.h"
#include "ui/KeyEventCodes.h"

#include <QKeyEvent>
#include <QTest>

using namespace pinkeys;

// QtTest calls each slot that has a _data partner once per row of that partner's table;
// charactersAndCapsLock has no table and runs once. The tables cover the two halves of key logging
// separately: from a code to its name, and from a Qt key press to its codes.
class TestKeyNames : public QObject {
    Q_OBJECT
private slots:
    void namesByCode_data();
    void namesByCode();
    void codesOfKeyPresses_data();
    void codesOfKeyPresses();
    void charactersAndCapsLock();
};

// The codes are Windows virtual-key codes in decimal, so 65 is the A key whatever its case, and
// the expected names follow the US layout.
void TestKeyNames::namesByCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("caps");
    QTest::addColumn<QString>("name");
    // For letters Shift and Caps Lock cancel each other: either one alone gives "A", both or
    // neither give "a".
    QTest::newRow("a") << 65 << false << false << "a";
    QTest::newRow("A with Shift") << 65 << true << false << "A";
    QTest::newRow("A with Caps Lock") << 65 << false << true << "A";
    QTest::newRow("a with both") << 65 << true << true << "a";
    QTest::newRow("z") << 90 << false << false << "z";
    QTest::newRow("1") << 49 << false << false << "1";
    QTest::newRow("! ") << 49 << true << false << "!";
    QTest::newRow(")") << 48 << true << false << ")";
    QTest::newRow("( ") << 57 << true << false << "(";
    // Caps Lock acts on letters only: code 50 stays "2" and does not turn into the shifted "@".
    QTest::newRow("Caps Lock leaves digits") << 50 << false << true << "2";
    // Keypad codes differ from those of the main row (97 against 49 for "1") and ignore Shift, so
    // 97 with Shift is still "1", not "!".
    QTest::newRow("keypad 1") << 97 << false << false << "1";
    QTest::newRow("keypad 1 with Shift") << 97 << true << false << "1";
    QTest::newRow("keypad *") << 106 << true << false << "*";
    QTest::newRow("keypad point") << 110 << true << false << ".";
    QTest::newRow(".") << 190 << false << false << ".";
    QTest::newRow(">") << 190 << true << false << ">";
    QTest::newRow("grave") << 192 << false << false << "`";
    QTest::newRow("backslash") << 220 << false << false << "\\";
    QTest::newRow("double quote") << 222 << true << false << "\"";
    QTest::newRow("Enter ends with a line feed") << 13 << false << false << "[Enter]\n";
    QTest::newRow("space is one blank") << 32 << false << false << " ";
    QTest::newRow("F1") << 112 << false << false << "[F1]";
    QTest::newRow("F12") << 123 << true << false << "[F12]";
    QTest::newRow("F13 has no name") << 124 << false << false << "";
    QTest::newRow("left arrow") << 37 << false << false << QStringLiteral("[←]");
    QTest::newRow("menu key") << 93 << false << false << QStringLiteral("右键");
    // The left and right keys differ only in the case of their names, so a comparison that ignores
    // case would mix up 164 and 165.
    QTest::newRow("left Alt") << 164 << false << false << "[Alt]";
    QTest::newRow("right Alt") << 165 << false << false << "[ALT]";
    QTest::newRow("left Win") << 91 << false << false << "[Win]";
    QTest::newRow("right Win") << 92 << false << false << "[WIN]";
    // The side-neutral codes 16 to 18 give an empty name. A right Alt press yields both 18 and
    // 165, so naming each code of the press writes "[ALT]" once.
    QTest::newRow("Shift has no name") << 16 << false << false << "";
    QTest::newRow("Ctrl has no name") << 17 << false << false << "";
    QTest::newRow("Alt has no name") << 18 << false << false << "";
    QTest::newRow("left Shift has no name") << 160 << true << false << "";
    QTest::newRow("right Shift has no name") << 161 << true << false << "";
    QTest::newRow("separator has no name") << 108 << false << false << "";
    QTest::newRow("unused code") << 255 << false << false << "";
}

void TestKeyNames::namesByCode() {
    QFETCH(int, code);
    QFETCH(bool, shift);
    QFETCH(bool, caps);
    QFETCH(QString, name);
    QCOMPARE(KeyNameOf(code, shift, caps), name);
}

// The expected codes are the same virtual-key codes, now in hex. nativeKey holds an X11 keysym,
// with 0 standing for a press that brings none.
void TestKeyNames::codesOfKeyPresses_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("nativeKey");
    QTest::addColumn<QList<int>>("codes");
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << none << 0u << QList<int>{0x41};
    QTest::newRow("digit") << int(Qt::Key_1) << none << 0u << QList<int>{0x31};
    // Qt reports the shifted character as the key, so Key_Exclam has to be traced back to the 1
    // key, 0x31.
    QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0u << QList<int>{0x31};
    // Only the keypad modifier tells this press from the digit above: the same Key_1 gives 0x61
    // instead of 0x31.
    QTest::newRow("keypad digit") << int(Qt::Key_1) << keypad << 0u << QList<int>{0x61};
    QTest::newRow("keypad point") << int(Qt::Key_Period) << keypad << 0u << QList<int>{0x6E};
    QTest::newRow("point") << int(Qt::Key_Period) << none << 0u << QList<int>{0xBE};
    QTest::newRow("question mark") << int(Qt::Key_Question) << none << 0u << QList<int>{0xBF};
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << 0u << QList<int>{0x0D};
    QTest::newRow("F10") << int(Qt::Key_F10) << none << 0u << QList<int>{0x79};
    // A modifier key yields its side-neutral code first, then the sided one. Qt::Key_Shift is the
    // same for both sides, so the keysym decides: 0xFFE1 gives 0xA0, 0xFFE2 gives 0xA1.
    QTest::newRow("left Shift") << int(Qt::Key_Shift) << none << 0xFFE1u << QList<int>{0x10, 0xA0};
    QTest::newRow("right Shift") << int(Qt::Key_Shift) << none << 0xFFE2u << QList<int>{0x10, 0xA1};
    // With no keysym to tell the side, the left one, 0xA2, is expected.
    QTest::newRow("Ctrl without native key") << int(Qt::Key_Control) << none << 0u << QList<int>{0x11, 0xA2};
    QTest::newRow("right Ctrl") << int(Qt::Key_Control) << none << 0xFFE4u << QList<int>{0x11, 0xA3};
    QTest::newRow("right Alt") << int(Qt::Key_Alt) << none << 0xFFEAu << QList<int>{0x12, 0xA5};
    // AltGr counts as left Ctrl plus right Alt, as on Windows, hence four codes with the two
    // neutral ones in front.
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << none << 0u << QList<int>{0x11, 0x12, 0xA2, 0xA5};
    QTest::newRow("unknown key") << int(Qt::Key_LaunchMail) << none << 0u << QList<int>{};
}

void TestKeyNames::codesOfKeyPresses() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, nativeKey);
    QFETCH(QList<int>, codes);
    const std::vector<int> got = VirtualKeysOf(key, Qt::KeyboardModifiers(modifiers), nativeKey);
    // Comparing the lists whole checks the order and number of the codes too; an unknown key must
    // give an empty list.
    QCOMPARE(QList<int>(got.begin(), got.end()), codes);
}

void TestKeyNames::charactersAndCapsLock() {
    const auto press = [](int key, const QString& text, quint32 nativeModifiers = 0) {
        return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, nativeModifiers, text);
    };
    QVERIFY(TypesCharacter(press(Qt::Key_A, "a")));
    QVERIFY(TypesCharacter(press(Qt::Key_Return, "\r")));
    QVERIFY(TypesCharacter(press(Qt::Key_Backspace, "\b")));
    QVERIFY(!TypesCharacter(press(Qt::Key_Shift, "")));
    // Tab and Delete carry text as well, so a check for non-empty text alone would wrongly accept
    // them, while Backspace above has to pass.
    QVERIFY(!TypesCharacter(press(Qt::Key_Tab, "\t")));
    QVERIFY(!TypesCharacter(press(Qt::Key_Delete, "\x7f")));
    QVERIFY(!CapsLockOn(press(Qt::Key_A, "a")));
    // Qt's own modifiers have no Caps Lock flag, so the state comes from the native ones, where
    // 0x2 is the X11 lock bit.
    QVERIFY(CapsLockOn(press(Qt::Key_A, "A", 0x2)));
}

namespace pinkeys {
int RunKeyNamesTests(int argc, char** argv) {
    TestKeyNames test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace pinkeys

#include "TestKeyNames.moc"
