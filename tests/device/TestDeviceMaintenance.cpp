/*
 * Clicks the maintenance controls of the real main window and checks the exact reports that reach
 * a simulated HID device, along with the lines logged. Each test builds its own Rig, which joins
 * window, binding, maintenance object, session and simulated controller, so a click travels that
 * chain down to the device and an answer comes back up into the log. Device changes and answers
 * are queued, so a test must run Rig::settle() before it looks at anything that depends on them.
 * The main test is table-driven: one row gives the control, the input text, the bytes expected and
 * the text left behind.
 */
#include "DeviceTests.h"

#include "core/LogLine.h"
#include "device/DeviceMaintenance.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "ui/DeviceListBinding.h"
#include "ui/MaintenanceBinding.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

// The main window with its maintenance handlers, shown, and one simulated device selected; the log as
// texts without time stamps.
struct Rig {
    Rig()
        : eventLog(clock), form(true, eventLog), session(controller, eventLog), deviceList(form, session),
          maintenance(session, eventLog), maintenanceBinding(form, maintenance) {
        // The fresh directory holds no .key file, which keeps the tool outside product mode and
        // the raw write and read lines out of the log the tests compare.
        SetAppDirOverride(appDir.path());
        // A line formatted with empty text is nothing but the time stamp, so its length tells how
        // much to cut from the front of each logged line.
        const qsizetype stamp = FormatLogLine(clock.now(), QString()).size();
        QObject::connect(&form, &TForm1::lineLogged,
                         [this, stamp](const QString& line) { log << line.mid(stamp); });
        form.show();
        device = controller.plug();
        settle();
        // Selecting the device has already sent it an identity request and logged its connection;
        // both are dropped so that tests see only what their own actions cause.
        device->clearWrittenReports();
        log.clear();
    }
    ~Rig() { SetAppDirOverride(QString()); }
    static void settle() {
        // Handling one event can queue another, such as the device's answer to a write, so several
        // rounds run instead of one.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The order of the members matters: each object is handed to constructors of members below it,
    // so it has to be built before them and destroyed after them.
    QTemporaryDir appDir;
    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    FakeHidController controller;
    DeviceSession session;
    DeviceListBinding deviceList;
    DeviceMaintenance maintenance;
    MaintenanceBinding maintenanceBinding;
    FakeHidDevice* device = nullptr;
    QStringList log;
};

// The 64 command bytes after the report-ID byte: `head`, then zeros.
QByteArray Command(const char* head) {
    // The head may be at most 64 bytes long; "110A0011" gives 4 bytes and 60 zeros.
    QByteArray bytes = QByteArray::fromHex(head);
    return bytes + QByteArray(64 - bytes.size(), '\0');
}

// Acts on the control as a user does: a click on a button, a double-click on the label. Buttons on
// pages that are never shown are clicked through the button itself.
void Trigger(TForm1& form, const QString& control) {
    if (control == QStringLiteral("Label6")) {
        QTest::mouseDClick(form.Label6, Qt::LeftButton);
        return;
    }
    auto* button = form.findChild<QPushButton*>(control);
    // A failure here is recorded but leaves only this function; the calling test goes on.
    QVERIFY2(button, qPrintable(control));
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();
}

} // namespace

class TestDeviceMaintenance : public QObject {
    Q_OBJECT
private slots:
    void commands_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");   // the edit (or cbbPIN) the handler reads
        QTest::addColumn<QString>("text");    // its text (for cbbPIN the item index)
        QTest::addColumn<QByteArray>("sent"); // empty: nothing is sent
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("answer"); // the device's answer as logged; empty: none

        const QString keyAnswer = QStringLiteral("读取键值成功，重新插入USB生效");
        const QString delayAnswer = QStringLiteral(" 设置成功");
        const QString pin = QStringLiteral("cbbPIN");
        const QString enter = QStringLiteral("edtEnterDelay");
        const QString input = QStringLiteral("edtkeyinputdelay");
        const QString led = QStringLiteral("edtpin");
        auto row = [](const char* name, const QString& control, const QString& field, const QString& text,
                      const QByteArray& sent, const QString& textAfter, const QString& answer) {
            QTest::newRow(name) << control << field << text << sent << textAfter << answer;
        };
        // The pin sent is the item index plus one: index 9 goes out as 0A, index 0 as 01.
        row("read key value, pin 10", "btnReadKeycode", pin, "9", Command("110A0011"), {}, keyAnswer);
        row("read key value, pin 1", "btnReadKeycode", pin, "0", Command("11010011"), {}, keyAnswer);
        // Index -1 clears the selection of the combo box; the handler then neither sends nor logs.
        row("read key value, no pin", "btnReadKeycode", pin, "-1", {}, {}, {});
        row("reboot", "btnReboot", {}, {}, Command("25000025"), {}, {});
        row("restart", "btnrestart", {}, {}, Command("25000025"), {}, {});
        row("clear configuration", "btnSetdef", {}, {}, Command("27000011"), {},
            QStringLiteral("已清空配置，请重新上电"));
        row("firmware update", "btnDFU", {}, {}, Command("26000026"), {}, {});
        row("boot", "Button2", {}, {}, Command("26000022"), {}, {});
        row("label double-click", "Label6", {}, {}, Command("26262626"), {}, {});
        row("LED 12", "Button4", led, "12", Command("300C0022"), "12", {});
        // 300 is 0x12C; only 0x2C fits the one byte of the command, while the edit keeps the text
        // as typed.
        row("LED 300 keeps the low 8 bits", "Button4", led, "300", Command("302C0022"), "300", {});
        row("LED hexadecimal", "Button4", led, "0x1F", Command("301F0022"), "0x1F", {});
        // Blanks around the number are accepted and stay in the edit; 25 arrives as 0x19 in the
        // sixth byte.
        row("enter delay, 25 with blanks", "btnSetEnterDelay", enter, "  25 ", Command("1E0000110019"),
            "  25 ", delayAnswer);
        // Text that is no number sends 0 but puts 10 into the edit, so the value sent and the
        // value shown differ in this row and the next.
        row("enter delay, abc", "btnSetEnterDelay", enter, "abc", Command("1E0000110000"), "10", delayAnswer);
        row("enter delay, empty", "btnSetEnterDelay", enter, "", Command("1E0000110000"), "10", delayAnswer);
        row("enter delay, tab and line end", "btnSetEnterDelay", enter, "\t7\r\n", Command("1E0000110007"),
            "\t7\r\n", delayAnswer);
        // Here the fallback is 3, both sent and shown, and it also replaces 1.5 below. Whole
        // numbers keep their text and send their low byte: 300 gives 2C and -1 gives FF. The $
        // prefix marks hexadecimal.
        row("input delay, empty", "btnsetinputdelay", input, "", Command("1E00001103"), "3", delayAnswer);
        row("input delay, 300", "btnsetinputdelay", input, "300", Command("1E0000112C"), "300", delayAnswer);
        row("input delay, $1F", "btnsetinputdelay", input, "$1F", Command("1E0000111F"), "$1F", delayAnswer);
        row("input delay, -1", "btnsetinputdelay", input, "-1", Command("1E000011FF"), "-1", delayAnswer);
        row("input delay, 1.5", "btnsetinputdelay", input, "1.5", Command("1E00001103"), "3", delayAnswer);
    }
    void commands() {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        QFETCH(QString, textAfter);
        QFETCH(QString, answer);

        Rig rig;
        QLineEdit* edit = field.isEmpty() || field == QStringLiteral("cbbPIN")
                              ? nullptr
                              : rig.form.findChild<QLineEdit*>(field);
        if (field == QStringLiteral("cbbPIN"))
            rig.form.cbbPIN->setCurrentIndex(text.toInt());
        else if (edit)
            edit->setText(text);

        Trigger(rig.form, control);
        Rig::settle();

        // A written report is the report-ID byte 0 followed by the 64 command bytes. Comparing the
        // whole list also catches a second, unwanted write.
        const std::vector<QByteArray> expected =
            sent.isEmpty() ? std::vector<QByteArray>{} : std::vector<QByteArray>{QByteArray(1, '\0') + sent};
        QCOMPARE(rig.device->writtenReports(), expected);
        if (edit)
            QCOMPARE(edit->text(), textAfter);
        // Outside product mode only the device's answer is logged.
        QCOMPARE(rig.log, answer.isEmpty() ? QStringList{} : QStringList{answer});
    }

    void restartTwiceSendsTheSameReportTwice() {
        Rig rig;
        // The write happens inside the click, so the reports can be counted without settle().
        rig.form.btnReboot->click();
        rig.form.btnrestart->click();
        QCOMPARE(rig.device->writtenReports().size(), 2u);
        QCOMPARE(rig.device->writtenReports()[0], rig.device->writtenReports()[1]);
        rig.form.btnTouch->click();
        QCOMPARE(rig.device->writtenReports().size(), 2u);
    }

    // Only the left button's double-click puts the device into firmware-update mode.
    void labelDoubleClickIsTheLeftButtons_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("sends");
        QTest::newRow("left") << Qt::LeftButton << true;
        QTest::newRow("right") << Qt::RightButton << false;
        QTest::newRow("middle") << Qt::MiddleButton << false;
    }
    void labelDoubleClickIsTheLeftButtons() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, sends);
        Rig rig;
        QTest::mouseDClick(rig.form.Label6, button);
        Rig::settle();
        const std::vector<QByteArray> expected =
            sends ? std::vector<QByteArray>{QByteArray(1, '\0') + Command("26262626")}
                  : std::vector<QByteArray>{};
        QCOMPARE(rig.device->writtenReports(), expected);
    }

    void noDeviceSendsNothing() {
        Rig rig;
        // The rebuild that follows the unplugging has to run first, so that the session has no
        // device left when the controls are used.
        rig.controller.unplug(rig.device);
        Rig::settle();
        QTest::mouseDClick(rig.form.Label6, Qt::LeftButton);
        rig.form.btnSetdef->click();
        Rig::settle();
        QVERIFY(rig.log.isEmpty());
    }

    // btnOpenCp starts jstest-gtk from PATH, without a shell; without it one line says what to install.
    void joystickTestProgram() {
        Rig rig;
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // The directory is still empty, so the program cannot be found, and each of the two clicks
        // must log its own line.
        qputenv("PATH", bin.path().toLocal8Bit());

        QTest::mouseClick(rig.form.btnOpenCp, Qt::LeftButton);
        rig.form.btnOpenCp->click();
        QCOMPARE(rig.log,
                 QStringList(2, QStringLiteral("未找到游戏杆测试程序 jstest-gtk，请安装软件包 jstest-gtk")));

        const QString started = bin.filePath(QStringLiteral("started"));
        QFile program(bin.filePath(QStringLiteral("jstest-gtk")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The script writes its argument count to a file whose path is fixed in its text. It needs
        // nothing from PATH: the shell is named in full and echo is built into it.
        program.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(started).toLocal8Bit());
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        rig.log.clear();
        rig.form.btnOpenCp->click();
        // PATH is put back only after the click, because the lookup of the program happens during
        // it.
        qputenv("PATH", path);
        // The program ran with no argument.
        const auto content = [&started] {
            QFile result(started);
            return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
        };
        // The program runs on its own time, so the file may be missing or still empty at first;
        // both read as an empty array and are tried again.
        QTRY_COMPARE(content(), QByteArray("0\n"));
        QVERIFY(rig.log.isEmpty());
        QVERIFY(rig.device->writtenReports().empty());
    }
};

} // namespace pinkeys

// The tests create widgets, so the caller must already have a QApplication. The result is the
// number of failed tests, 0 when all passed.
int RunDeviceMaintenanceTests(int argc, char** argv) {
    pinkeys::TestDeviceMaintenance test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDeviceMaintenance.moc"
