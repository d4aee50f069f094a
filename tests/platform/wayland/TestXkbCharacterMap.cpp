// Characters looked up in keymaps compiled by xkbcommon from the installed layouts (us, de, fr and the
// us layout's international variant with dead keys): the keys and modifiers that type them, the dead key
// and the key after it for composed characters, and those no key types; the keys of named keys; and
// where the layout's names come from.
#include "TestXkbCharacterMap.h"

#include "platform/linux/wayland/XkbCharacterMap.h"
#include "platform/linux/wayland/XkbRuleNames.h"

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <QFile>
#include <QTest>

#include <map>

#include <xkbcommon/xkbcommon.h>

using namespace pinkeys;

namespace {

// "Shift+AltGr+KEY_Q KEY_E": the strokes one after the other, "none" for no strokes.
QString Describe(const std::optional<CharacterStrokes>& strokes) {
    // An absent result and an empty list differ here: the first reads "none", while strokes with
    // no entries would give an empty string.
    if (!strokes)
        return QStringLiteral("none");
    QStringList parts;
    for (const KeyStroke& stroke : strokes->strokes) {
        QString text;
        // Shift goes before AltGr whatever order they are pressed in, so an expected string has to
        // name them in that order too, as in "Shift+AltGr+KEY_Q".
        if (stroke.shift)
            text += QStringLiteral("Shift+");
        if (stroke.level3)
            text += QStringLiteral("AltGr+");
        // libevdev returns null for a code it has no name for, so the number stands in and a
        // failed comparison still shows which key was found.
        const char* name = libevdev_event_code_get_name(EV_KEY, stroke.code);
        text += name ? QString::fromLatin1(name) : QString::number(stroke.code);
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// Compiles each pair of layout and variant once and hands out a reference to the cached map.
// std::map does not move its elements and nothing here erases one, so the reference stays good for
// the rest of the run.
const XkbCharacterMap& Compile(const QString& layout, const QString& variant = {}) {
    static std::map<QString, XkbCharacterMap> compiled;
    // The bracket keeps layout and variant apart in the key: "us" with "intl" becomes "us(intl",
    // plain "us" becomes "us(". The emplace below has to build the same key, or the lookup would
    // never hit.
    const auto it = compiled.find(layout + QLatin1Char('(') + variant);
    if (it != compiled.end())
        return it->second;
    XkbRuleNames names;
    names.layout = layout;
    names.variant = variant;
    QString error;
    std::optional<XkbCharacterMap> map = XkbCharacterMap::fromNames(names, "C.UTF-8", &error);
    // There is no map to return a reference to, so a layout that does not compile aborts the whole
    // test program with the error text.
    if (!map)
        qFatal("%s", qPrintable(error));
    return compiled.emplace(layout + QLatin1Char('(') + variant, *map).first->second;
}

} // namespace

void TestXkbCharacterMap::initTestCase() {
    // The layouts come from xkb-data: a test without them would prove nothing.
    QVERIFY2(QFile::exists(QStringLiteral("/usr/share/X11/xkb/symbols/de")), "xkb-data is installed");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/share/X11/locale/en_US.UTF-8/Compose")),
             "the Compose tables (libx11-data) are installed");
}

void TestXkbCharacterMap::charactersBecomeKeys_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("strokes");
    QTest::addColumn<int>("code");
    // The character comes in as a QString because several, such as the euro sign and the Han
    // character, lie outside Latin-1; the other texts are plain ASCII. In the rows below the code
    // holds the key in its low byte, with 0x100 added for Shift and 0x600 for AltGr: Shift+KEY_A
    // is 0x100 + 0x41 = 0x141, AltGr+KEY_Q is 0x600 + 0x51 = 0x651. Rows with two strokes carry
    // 0xE7 whichever keys they use.
    const auto row = [](const char* name, const char* layout, const char* variant, const QString& character,
                        const char* strokes, int code) {
        QTest::newRow(name) << QString::fromLatin1(layout) << QString::fromLatin1(variant) << character
                            << QString::fromLatin1(strokes) << code;
    };
    row("us a", "us", "", "a", "KEY_A", 'A');
    row("us A", "us", "", "A", "Shift+KEY_A", 0x141);
    row("us @", "us", "", "@", "Shift+KEY_2", 0x132);
    row("us LF", "us", "", "\n", "KEY_ENTER", 0x0D);
    row("us tab", "us", "", "\t", "KEY_TAB", 0x09);
    row("us space", "us", "", " ", "KEY_SPACE", 0x20);
    row("us euro", "us", "", QStringLiteral("€"), "none", 0);
    row("us e acute", "us", "", QStringLiteral("é"), "none", 0);
    row("us han", "us", "", QStringLiteral("中"), "none", 0);
    row("us control", "us", "", QString(QChar(1)), "none", 0);
    row("de @", "de", "", "@", "AltGr+KEY_Q", 0x651);
    // Key names follow the position on a US keyboard while the code follows the letter, so on the
    // German layout y is KEY_Z with code 'Y', and z the reverse.
    row("de y", "de", "", "y", "KEY_Z", 'Y');
    row("de z", "de", "", "z", "KEY_Y", 'Z');
    row("de Z", "de", "", "Z", "Shift+KEY_Y", 0x15A);
    row("de euro", "de", "", QStringLiteral("€"), "AltGr+KEY_E", 0x645);
    row("de sharp s", "de", "", QStringLiteral("ß"), "KEY_MINUS", 0xBD);
    row("de braceleft", "de", "", "{", "AltGr+KEY_7", 0x637);
    row("de e acute (dead acute)", "de", "", QStringLiteral("é"), "KEY_EQUAL KEY_E", 0xE7);
    row("de e grave (Shift dead grave)", "de", "", QStringLiteral("è"), "Shift+KEY_EQUAL KEY_E", 0xE7);
    // A dead key followed by space gives the bare accent, which is how the circumflex is reached
    // on a layout where its key is dead.
    row("de circumflex (dead circumflex, space)", "de", "", "^", "KEY_GRAVE KEY_SPACE", 0xE7);
    row("de n tilde (no dead tilde)", "de", "", QStringLiteral("ñ"), "none", 0);
    row("de han", "de", "", QStringLiteral("中"), "none", 0);
    row("fr 1", "fr", "", "1", "Shift+KEY_1", 0x131);
    row("fr a", "fr", "", "a", "KEY_Q", 'A');
    row("fr q", "fr", "", "q", "KEY_A", 'Q');
    row("fr @", "fr", "", "@", "AltGr+KEY_0", 0x630);
    row("fr e acute", "fr", "", QStringLiteral("é"), "KEY_2", 0x32);
    row("fr e circumflex", "fr", "", QStringLiteral("ê"), "KEY_LEFTBRACE KEY_E", 0xE7);
    row("fr e diaeresis", "fr", "", QStringLiteral("ë"), "Shift+KEY_LEFTBRACE KEY_E", 0xE7);
    // The plain apostrophe key is dead in this variant. A direct AltGr stroke has to win over the
    // two strokes of dead key and space.
    row("intl apostrophe (AltGr, not the dead key)", "us", "intl", "'", "AltGr+KEY_APOSTROPHE", 0x6DE);
    row("intl a diaeresis (AltGr)", "us", "intl", QStringLiteral("ä"), "AltGr+KEY_Q", 0x651);
    row("intl e diaeresis (Shift dead diaeresis)", "us", "intl", QStringLiteral("ë"), "Shift+KEY_APOSTROPHE KEY_E",
        0xE7);
    // Also reachable as dead acute and e, so this row pins that one stroke is preferred to a
    // composed pair. The neighbouring rows for e diaeresis and a tilde are the ones that do need
    // the dead key.
    row("intl e acute", "us", "intl", QStringLiteral("é"), "AltGr+KEY_E", 0x645);
    row("intl a tilde", "us", "intl", QStringLiteral("ã"), "Shift+KEY_GRAVE KEY_A", 0xE7);
    row("intl han", "us", "intl", QStringLiteral("中"), "none", 0);
}

void TestXkbCharacterMap::charactersBecomeKeys() {
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, character);
    QFETCH(QString, strokes);
    QFETCH(int, code);
    const XkbCharacterMap& map = Compile(layout, variant);
    // toUcs4 joins a surrogate pair into one code point. Only the first code point is looked up,
    // so a row's character must not be empty and should hold just one.
    const std::optional<CharacterStrokes> found = map.strokesFor(character.toUcs4().front());
    QCOMPARE(Describe(found), strokes);
    // A character without strokes has no code to read, so its rows expect 0 beside "none".
    QCOMPARE(found ? found->code : 0, code);
}

void TestXkbCharacterMap::namedKeysAndModifiers() {
    // Shares the cached map with the rows for "de" above, so the keymap is compiled again only
    // when this test runs on its own.
    const XkbCharacterMap& de = Compile(QStringLiteral("de"));
    QCOMPARE(de.shiftKey(), unsigned(KEY_LEFTSHIFT));
    QCOMPARE(de.level3Key(), unsigned(KEY_RIGHTALT));
    QCOMPARE(de.keyOfVirtualKey(0x79), unsigned(KEY_F10));
    QCOMPARE(de.keyOfVirtualKey(0x0D), unsigned(KEY_ENTER));
    QCOMPARE(de.keyOfVirtualKey(0x10), unsigned(KEY_LEFTSHIFT));
    QCOMPARE(de.keyOfVirtualKey(0x2E), unsigned(KEY_DELETE));
    // A letter's code is its letter, wherever the layout puts it.
    QCOMPARE(de.keyOfVirtualKey('Z'), unsigned(KEY_Y));
    // 0 is the answer for a code that no key has; KEY_RESERVED is 0 as well, so it cannot be
    // mistaken for a real key.
    QCOMPARE(de.keyOfVirtualKey(0x07), 0u);
}

void TestXkbCharacterMap::compositorKeymapAndErrors() {
    XkbRuleNames names;
    names.layout = QStringLiteral("de");
    QString error;
    // The third of the five fields is the layout. The others stay empty, so the unknown layout
    // name alone makes the compilation fail.
    const std::optional<XkbCharacterMap> wrong = XkbCharacterMap::fromNames(
        XkbRuleNames{{}, {}, QStringLiteral("no-such-layout"), {}, {}}, "C.UTF-8", &error);
    QVERIFY(!wrong);
    // The message is compared whole and includes the layout's name, so a change of wording has to
    // be made here as well.
    QCOMPARE(error, QStringLiteral("无法生成键盘布局no-such-layout的键盘映射"));
    QVERIFY(!XkbCharacterMap::fromKeymapText("xkb_keymap { garbage", "C.UTF-8", &error));
    QCOMPARE(error, QStringLiteral("无法读取合成器的键盘映射"));

    // A keymap as a compositor sends it (here the de layout written out by xkbcommon).
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    // The fields are rules, model, layout, variant and options. Null leaves a field to xkbcommon's
    // defaults, and the context flag above keeps XKB_DEFAULT_ variables of the environment from
    // filling them.
    xkb_rule_names rmlvo{nullptr, nullptr, "de", nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The string is allocated for the caller. The QByteArray takes a copy first, so the original
    // can be freed and the keymap released before the text is parsed again.
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const QByteArray keymapText(text);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    const std::optional<XkbCharacterMap> sent = XkbCharacterMap::fromKeymapText(keymapText, "C.UTF-8", &error);
    QVERIFY(sent);
    QCOMPARE(Describe(sent->strokesFor(U'@')), QStringLiteral("AltGr+KEY_Q"));
    // Without a Compose table nothing is composed.
    QCOMPARE(Describe(XkbCharacterMap::fromKeymapText(keymapText, "", &error)->strokesFor(U'é')),
             QStringLiteral("none"));
}

void TestXkbCharacterMap::layoutNamesComeFromTheSession_data() {
    QTest::addColumn<QString>("environmentLayout");
    QTest::addColumn<QString>("environmentVariant");
    QTest::addColumn<QString>("localectl");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("described");
    // Laid out as localectl prints it, with right-aligned labels. The console keymap "de-latin1"
    // stands before the X11 layout "de", so a parser that takes the first keymap-like line fails
    // the rows using it.
    const QString status = QStringLiteral("   System Locale: LANG=de_DE.UTF-8\n"
                                          "       VC Keymap: de-latin1\n"
                                          "      X11 Layout: de\n"
                                          "       X11 Model: pc105\n"
                                          "     X11 Variant: nodeadkeys\n");
    // Layout and variant are taken from one source together: the environment's "fr" brings "bepo"
    // and nothing of the status text is mixed in.
    QTest::newRow("XKB_DEFAULT_LAYOUT wins") << "fr" << "bepo" << status << "fr" << "bepo" << "fr (bepo)";
    // A variant in the environment means nothing without a layout there, so "ignored" must not
    // reach the result.
    QTest::newRow("localectl") << "" << "ignored" << status << "de" << "nodeadkeys" << "de (nodeadkeys)";
    // "n/a" counts as no layout. The names then stay empty, and only the description turns that
    // into "us".
    QTest::newRow("localectl without X11 layout")
        << "" << "" << QStringLiteral("   System Locale: LANG=C\n      X11 Layout: n/a\n") << "" << ""
        << "us";
    QTest::newRow("nothing") << "" << "" << "" << "" << "" << "us";
}

void TestXkbCharacterMap::layoutNamesComeFromTheSession() {
    QFETCH(QString, environmentLayout);
    QFETCH(QString, environmentVariant);
    QFETCH(QString, localectl);
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(QString, described);
    // The sources are filled by hand, so the rows depend neither on the environment of this
    // process nor on the machine's own keyboard settings.
    ConfiguredLayoutSources sources;
    sources.environment.layout = environmentLayout;
    sources.environment.variant = environmentVariant;
    sources.localectlStatus = localectl;
    const XkbRuleNames names = ConfiguredRuleNames(sources);
    QCOMPARE(names.layout, layout);
    QCOMPARE(names.variant, variant);
    QCOMPARE(DescribeRuleNames(names), described);
}
