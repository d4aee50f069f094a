// "save profile…" and "load profile…" of the main window, driven through the window's context menu,
// the key configuration controls and the file dialogs.
#include "KeyConfigRig.h"
#include "KeyConfigTests.h"

#include "profile/PinRecordStore.h"
#include "profile/ProfileApplier.h"
#include "ui/ProfileBinding.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pinkeys;

namespace {

// Adds the profile parts to the rig. The base is built first, then the members in the order they
// are declared, so record and applier have to stay above profiles, which receives both.
struct ProfileRig : Rig {
    ProfileRig(const QString& stateFolder)
        : record(stateFolder), applier(programmer, session, clock),
          profiles(form, session, eventLog, record, applier, dialogs) {
        // Links the programmer to the record. Without it a pin set with Button1 would leave no
        // trace, and saving would find nothing.
        programmer.setRecord(&record);
    }
    // A right click on the batch page, and a click on the item of the menu it opens.
    void chooseFromContextMenu(const QString& actionName) {
        // A failed QVERIFY inside the lambda returns only from the lambda; this flag lets the
        // outer function fail as well.
        bool chosen = false;
        // Queued before the event is sent, because the open menu runs its own event loop and
        // sendEvent does not return until the menu closes. The timer fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* action = form.findChild<QAction*>(actionName);
            // Finding the action in the window is not enough; it has to be in the menu that is
            // open.
            QVERIFY(action && menu->actions().contains(action));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            chosen = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), form.tspi->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(form.tspi, &event);
        QVERIFY(chosen);
        settle();
    }

    PinRecordStore record;
    ProfileApplier applier;
    ProfileBinding profiles;
};

// The file is closed when the function returns, so its text is complete before a dialog hands out
// the path.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// Serial 0001 is that of the rig's device, so this profile loads without a question. Pin 2 is left
// out, so the pins written are not consecutive.
const QByteArray TwoPins = R"({"format": "pinkeys-profile", "version": 1, "device": {"serial": "0001"},
  "pins": [{"pin": 1, "trigger": "falling", "action": "key ctrl+c"},
           {"pin": 3, "trigger": "level", "action": "consumer mute"}]})";

} // namespace

class TestProfileMenu : public QObject {
    Q_OBJECT
private slots:
    void saveWhatWasProgrammed();
    void loadWritesWithPauses();
    void loadRefusesABadProfile();
    void otherSerialAsksFirst();
};

void TestProfileMenu::saveWhatWasProgrammed() {
    QTemporaryDir dir;
    ProfileRig rig(dir.filePath(QStringLiteral("state")));
    // Nothing programmed yet: said before any file is asked for.
    rig.chooseFromContextMenu(QStringLiteral("actSaveProfile"));
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message), std::vector<QString>{"本工具还没有设置过此设备的引脚"});
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::SaveFile).size(), std::size_t{0});

    // Pin 2, "Z" with falling edge, set with Button1.
    rig.form.cbbPIN->setCurrentIndex(1);
    rig.form.cbbkbdtype->setCurrentIndex(1);
    // A capital letter is saved as its key with shift: "key shift+z".
    QTest::keyClicks(rig.form.edtInput, QStringLiteral("Z"));
    rig.form.Button1->click();
    QCOMPARE(rig.written().size(), 1);

    const QString path = dir.filePath(QStringLiteral("saved.json"));
    // Queued before the menu is used, since the dialog takes its answer while the action runs.
    rig.dialogs.queueFileName(path);
    rig.chooseFromContextMenu(QStringLiteral("actSaveProfile"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Compared byte for byte, so order, indentation and the final line feed are part of the
    // format.
    QCOMPARE(saved.readAll(), QByteArray(R"({
  "format": "pinkeys-profile",
  "version": 1,
  "device": {"serial": "0001", "board": "standard"},
  "pins": [
    {"pin": 2, "trigger": "falling", "action": "key shift+z"}
  ]
}
)"));
    QVERIFY(rig.log.contains(QStringLiteral("配置方案已保存：") + path));
}

void TestProfileMenu::loadWritesWithPauses() {
    QTemporaryDir dir;
    ProfileRig rig(dir.filePath(QStringLiteral("state")));
    rig.dialogs.queueFileName(Write(dir, "two.json", TwoPins));
    rig.chooseFromContextMenu(QStringLiteral("actLoadProfile"));
    // The first pin is written at once, before the clock moves.
    QCOMPARE(rig.written(), QList<QByteArray>{Report("10 01 60 08 01 00 06")});
    // The action stays disabled while pins are being written, so a second load cannot start in
    // between.
    QVERIFY(!rig.profiles.actLoadProfile->isEnabled());
    // 299 ms is one short of the pause and must bring nothing; the next millisecond brings pin 3.
    rig.clock.advance(299);
    QCOMPARE(rig.written().size(), 1);
    rig.clock.advance(1);
    QCOMPARE(rig.written(), (QList<QByteArray>{Report("10 01 60 08 01 00 06"), Report("10 03 08 08 02 E2 00")}));
    // A full pause also follows the last pin; only then is the action enabled again and the end
    // logged.
    rig.clock.advance(300);
    QVERIFY(rig.profiles.actLoadProfile->isEnabled());
    QCOMPARE(rig.log.last(), QStringLiteral("配置方案已写入"));
    // The record now holds the profile.
    const ProfileCheck loaded = ReadProfile(TwoPins, {}, {});
    QCOMPARE(rig.record.load(QStringLiteral("0001")).pins, loaded.profile.pins);
}

void TestProfileMenu::loadRefusesABadProfile() {
    QTemporaryDir dir;
    ProfileRig rig(dir.filePath(QStringLiteral("state")));
    // Pin 1 is valid and comes first, but pin 11 spoils the whole profile: everything is checked
    // before the first write, so pin 1 is not sent either.
    const QString path = Write(dir, "bad.json", R"({"format": "pinkeys-profile", "version": 1, "device": {"serial": "0001"},
  "pins": [{"pin": 1, "trigger": "level", "action": "key a"}, {"pin": 11, "trigger": "level", "action": "key b"}]})");
    rig.dialogs.queueFileName(path);
    rig.chooseFromContextMenu(QStringLiteral("actLoadProfile"));
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message),
             std::vector<QString>{"配置方案有误，未发送任何设置：\n" + path + ": pin 11: no such pin (pins are 1 to 10)"});
    // Longer than three pauses of 300 ms, so a write that was merely delayed would show.
    rig.clock.advance(1000);
    QCOMPARE(rig.written(), QList<QByteArray>{});
}

void TestProfileMenu::otherSerialAsksFirst() {
    QTemporaryDir dir;
    ProfileRig rig(dir.filePath(QStringLiteral("state")));
    QByteArray other = TwoPins;
    // The quotes are part of the match, so only the serial value changes and the pins stay those
    // of TwoPins.
    other.replace("\"0001\"", "\"PK-9\"");
    const QString path = Write(dir, "other.json", other);
    rig.dialogs.queueFileName(path);
    // The answer is no, so nothing may be written.
    rig.dialogs.queueAnswer(false);
    rig.chooseFromContextMenu(QStringLiteral("actLoadProfile"));
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::YesNo),
             std::vector<QString>{"此配置方案是为序列号为“PK-9”的设备制作的，要写入序列号为“0001”的设备吗？"});
    rig.clock.advance(1000);
    QCOMPARE(rig.written(), QList<QByteArray>{});

    // The same file again, now with yes. Name and answer are queued anew for this second load.
    rig.dialogs.queueFileName(path);
    rig.dialogs.queueAnswer(true);
    rig.chooseFromContextMenu(QStringLiteral("actLoadProfile"));
    rig.clock.advance(1000);
    // The refused load wrote nothing, so both reports come from this one.
    QCOMPARE(rig.written().size(), 2);
}

int RunProfileMenuTests(int argc, char** argv) {
    TestProfileMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProfileMenu.moc"
