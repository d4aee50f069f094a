/*
 * Checks how the device session finds, lists, reserves, reads and writes devices, and what the
 * main window shows of it, using a simulated HID controller. A device change makes the session
 * rebuild its list; the first entry is selected, logged and asked for its identity, and the answer
 * fills the ID edit and adapts the pages to the board. Changes from plugging and reports from a
 * device are queued until Rig::settle() runs, and several tests act before that call on purpose to
 * catch the state in between. Raw write and read lines appear only in product mode, which a marker
 * file in the application directory turns on. That directory is replaced for each test, so the
 * mode never carries over.
 */
#include "DeviceTests.h"

#include "core/LogLine.h"
#include "device/CommandTemplates.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "ui/DeviceListBinding.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pinkeys {
namespace {

// A real main window over the device session and the in-process simulator; the log as texts without
// time stamps.
struct Rig {
    // The language flag goes to both the window and the session; with false the connection line is
    // logged in English. The log is connected before settle() so that lines from the first device
    // change are caught too.
    explicit Rig(bool uiIsChinese = true)
        : eventLog(clock), form(uiIsChinese, eventLog), session(controller, eventLog, uiIsChinese),
          deviceList(form, session) {
        form.show();
        const qsizetype stamp = FormatLogLine(clock.now(), QString()).size();
        QObject::connect(&form, &TForm1::lineLogged,
                         [this, stamp](const QString& line) { log << line.mid(stamp); });
        settle(); // the controller's first device change
    }
    // Runs the queued device changes and report deliveries.
    static void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Settles at once, so the device is listed, selected if it is first, and has answered by the
    // time this returns. Tests that need two devices in place before the list is rebuilt, or a
    // state before the rebuild, call controller.plug() directly.
    FakeHidDevice* plug(FakeHidDeviceConfig config = {}) {
        FakeHidDevice* device = controller.plug(config);
        settle();
        return device;
    }
    // The controller tells of a change of the set of HID devices.
    void deviceChange() { emit controller.deviceChange(); }
    // A mouse click on a DevListBox entry, scrolled into view first as the one-line list needs.
    void clickEntry(int row) {
        QListWidget* list = form.DevListBox;
        list->scrollToItem(list->item(row));
        // An item view takes mouse events on its viewport, and visualItemRect() gives coordinates
        // in that viewport, valid only after the scrolling above.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    void clickReadId() { QTest::mouseClick(form.btnReadDEVID, Qt::LeftButton); }

    // The pin codes of the device's requests to run a pin's script go to `runs`.
    void recordRuns(std::vector<int>& runs) {
        // The vector is captured by reference, so it must still exist whenever a device can
        // request a script.
        QObject::connect(&session, &DeviceSession::scriptRequested,
                         [&runs](DeviceSession::Id, int pin) { runs.push_back(pin); });
    }

    // Declaration order is construction order: an object has to stand above the members whose
    // constructors take it.
    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    FakeHidController controller;
    DeviceSession session;
    DeviceListBinding deviceList;
    QStringList log;
};

// The size counts the report-ID byte. Four command bytes at size 65 become the ID byte, the four
// bytes and 60 zeros; at size 64 one zero fewer.
QByteArray Wire(QByteArray head, int size) {
    head.prepend('\0');
    return head + QByteArray(size - head.size(), '\0');
}

QString Hex(const QByteArray& bytes) {
    QString out;
    // Without the cast a byte such as AB could be sign-extended and print as FFFFFFAB. The blank
    // after each byte, the last one included, is part of the logged format.
    for (char b : bytes)
        out += QString::asprintf("%02X ", static_cast<unsigned char>(b));
    return out;
}

// The defaults describe a device the tool lists and can use; a test changes only the property it
// is about.
FakeHidDeviceConfig Config(int outputLength = 65, bool access = true, std::uint16_t vendor = 0x5131) {
    FakeHidDeviceConfig config;
    config.outputReportLength = outputLength;
    config.readWriteAccess = access;
    config.vendorId = vendor;
    return config;
}

} // namespace

class TestDeviceSession : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so a .key file made by one of them is gone
    // for the next.
    void init() {
        appDir = std::make_unique<QTemporaryDir>();
        SetAppDirOverride(appDir->path());
    }
    void cleanup() {
        // The override is lifted before the directory it points to is deleted.
        SetAppDirOverride(QString());
        appDir.reset();
    }

    void noDevice() {
        Rig rig;
        Rig::settle();
        // Leftover text shows that a click on the read button clears the edit even when there is
        // no device to ask.
        rig.form.edtDevid->setText(QStringLiteral("7"));
        rig.clickReadId();
        rig.session.send(CmdRestart.data(), 64);
        QCOMPARE(rig.form.edtDevid->text(), QString());
        QCOMPARE(rig.form.DevListBox->count(), 0);
        QCOMPARE(rig.log, QStringList{});
    }

    void oneDeviceInProductMode() {
        // The marker must exist before the device is plugged in, or the raw line of the identity
        // request would be missing.
        enableProductMode();
        Rig rig;
        FakeHidDeviceConfig config;
        // The angle brackets in the serial number must come through to the list entry as plain
        // characters.
        config.firmware.serial = QStringLiteral("A<b>7");
        config.firmware.deviceId = 513;
        FakeHidDevice* device = rig.plug(config);

        QCOMPARE(rig.form.DevListBox->count(), 1);
        QCOMPARE(rig.form.DevListBox->item(0)->text(), QStringLiteral("Device VID=5131 PID=2019  SID:A<b>7"));
        QCOMPARE(rig.form.DevListBox->currentRow(), 0);
        QVERIFY(device->isReserved());
        QVERIFY(device->hasReader());
        QCOMPARE(device->writtenReports(),
                 std::vector<QByteArray>{Wire(QByteArray::fromHex("22000022"), 65)});
        // The report ID stands in the head of the line, and the 64 bytes after it follow: four of
        // the command and 60 zeros.
        QCOMPARE(rig.log.mid(0, 3), (QStringList{"检测到设备已连接", "VID=5131 PID=2019 ",
                                                 "W 00  " + Hex(QByteArray::fromHex("22000022")) +
                                                     QString("00 ").repeated(60)}));
        // The identity answer from the simulator, raw line first.
        QVERIFY(rig.log.value(3).startsWith("R 00  22 00 00 00 01 02 00 00 "));
        // The ID takes four bytes, lowest first: 01 02 00 00 is 1 + 2 * 256 = 513.
        QCOMPARE(rig.log.value(4), QStringLiteral("01 02 00 00"));
        QCOMPARE(rig.form.edtDevid->text(), QStringLiteral("513"));
    }

    void nothingLoggedOutsideProductMode() {
        Rig rig(false);
        rig.plug();
        rig.session.send(CmdRestart.data(), 64);
        Rig::settle();
        QCOMPARE(rig.log.mid(0, 2), (QStringList{"Device Connected...", "VID=5131 PID=2019 "}));
        for (const QString& line : rig.log)
            QVERIFY2(!line.startsWith("W ") && !line.startsWith("R "), qPrintable(line));
        // The answer is still decoded outside product mode; only its raw line is left out.
        QCOMPARE(rig.form.edtDevid->text(), QStringLiteral("1"));
    }

    void twoDevicesSelectTheFirst() {
        Rig rig;
        // Both are plugged in before the queued changes run, so this uses the controller and not
        // the settling helper.
        FakeHidDevice* first = rig.controller.plug();
        FakeHidDevice* second = rig.controller.plug();
        Rig::settle();
        rig.log.clear();
        first->clearWrittenReports();
        // Emitted directly, the signal rebuilds the list within this call. No settle() follows, so
        // the counts below cover this one rebuild and no answers.
        rig.deviceChange();
        QCOMPARE(rig.form.DevListBox->count(), 2);
        QCOMPARE(rig.form.DevListBox->currentRow(), 0);
        // The connection line comes once for each listed device, the VID line only for the one
        // selected.
        QCOMPARE(rig.log.count("检测到设备已连接"), 2);
        QCOMPARE(rig.log.count("VID=5131 PID=2019 "), 1);
        QCOMPARE(first->writtenReports().size(), 1u);
        QCOMPARE(second->writtenReports().size(), 0u);
        // Every listed device is read, the current one or not.
        QVERIFY(first->hasReader());
        QVERIFY(second->hasReader());

        // A hand-picked entry takes the writes.
        rig.clickEntry(1);
        QCOMPARE(rig.log.count("VID=5131 PID=2019 "), 2);
        rig.session.send(CmdRestart.data(), 64);
        // The one report is the restart command: picking an entry by hand does not send an
        // identity request.
        QCOMPARE(second->writtenReports().size(), 1u);
        QCOMPARE(first->writtenReports().size(), 1u);
        QVERIFY(second->hasReader());
    }

    // The current entry changed by the user logs its device once, whatever the input; a click on the
    // entry that is current already logs it again.
    void userSelectionLogsTheDevice_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("keyboard") << "keyboard";
    }
    void userSelectionLogsTheDevice() {
        QFETCH(QString, input);
        Rig rig;
        FakeHidDevice* first = rig.controller.plug();
        // The different report length makes the two devices distinguishable: a request built for
        // the second one is 64 bytes long.
        FakeHidDevice* second = rig.controller.plug(Config(64));
        Rig::settle();
        first->clearWrittenReports();
        rig.log.clear();

        if (input == "mouse") {
            rig.clickEntry(1);
        } else {
            // Key_Down moves the current entry from 0 to 1, so the list needs the focus and a
            // current first entry.
            rig.form.DevListBox->setFocus();
            QTest::keyClick(rig.form.DevListBox, Qt::Key_Down);
        }
        QCOMPARE(rig.form.DevListBox->currentRow(), 1);
        QCOMPARE(rig.log, QStringList{"VID=5131 PID=2019 "});
        rig.clickReadId();
        QCOMPARE(second->writtenReports(),
                 std::vector<QByteArray>{Wire(QByteArray::fromHex("22000022"), 64)});
        QVERIFY(first->writtenReports().empty());

        rig.clickEntry(1);
        QCOMPARE(rig.log.count("VID=5131 PID=2019 "), 2);
        QTest::keyClick(rig.form.DevListBox, Qt::Key_Down); // already the last entry: no change
        QCOMPARE(rig.log.count("VID=5131 PID=2019 "), 2);
        QTest::keyClick(rig.form.DevListBox, Qt::Key_Up);
        QCOMPARE(rig.form.DevListBox->currentRow(), 0);
        QCOMPARE(rig.log.count("VID=5131 PID=2019 "), 3);
    }

    // A device keeps the dispatcher while it stays plugged in, also when another device takes entry 0
    // at a later rebuild: its PC-operation pins go on running their scripts.
    void boundDeviceKeepsItsReaderThroughRebuilds() {
        Rig rig;
        std::vector<int> runs;
        rig.recordRuns(runs);
        FakeHidDevice* first = rig.plug();
        QVERIFY(first->hasReader());

        // Inserted at position 0, the new device comes ahead of the bound one and takes over the
        // selection.
        FakeHidDevice* second = rig.controller.plugAt(0);
        Rig::settle();
        QCOMPARE(rig.form.DevListBox->count(), 2);
        QCOMPARE(rig.form.DevListBox->currentRow(), 0);
        QVERIFY(second->hasReader());
        QVERIFY(first->hasReader());
        // Injected bytes start with the report ID: 00, then 24 for a script request, then the pin,
        // here 3.
        first->inject(QByteArray::fromHex("002403"));
        second->inject(QByteArray::fromHex("002405"));
        Rig::settle();
        QCOMPARE(runs, (std::vector<int>{3, 5}));

        // An unrelated device comes and the newer one goes: the first still answers.
        rig.plug(Config(65, true, 0x046D));
        // The second device is the selected one, so its removal also moves the selection back to
        // the first.
        rig.controller.unplug(second);
        Rig::settle();
        QCOMPARE(rig.form.DevListBox->count(), 1);
        QVERIFY(first->hasReader());
        first->inject(QByteArray::fromHex("002407"));
        Rig::settle();
        QCOMPARE(runs, (std::vector<int>{3, 5, 7}));
    }

    void unrelatedDeviceRebuildsTheList() {
        Rig rig;
        FakeHidDevice* device = rig.plug();
        QCOMPARE(rig.form.edtDevid->text(), QStringLiteral("1"));
        rig.log.clear();
        device->clearWrittenReports();

        // The other vendor ID keeps this device off the list, yet its arrival triggers a full
        // rebuild: the listed device is logged and asked for its identity again.
        FakeHidDevice* mouse = rig.plug(Config(65, true, 0x046D));
        QCOMPARE(rig.form.DevListBox->count(), 1);
        QCOMPARE(rig.log.mid(0, 2), (QStringList{"检测到设备已连接", "VID=5131 PID=2019 "}));
        QCOMPARE(device->writtenReports().size(), 1u);
        QVERIFY(device->hasReader());
        QVERIFY(!mouse->isReserved());
        QCOMPARE(rig.form.edtDevid->text(), QStringLiteral("1"));

        // Emitted without settling, to see the edit between the new request and its answer.
        rig.deviceChange();
        QCOMPARE(rig.form.edtDevid->text(), QString()); // until the answer arrives
        Rig::settle();
        QCOMPARE(rig.form.edtDevid->text(), QStringLiteral("1"));

        rig.controller.unplug(device);
        Rig::settle();
        QCOMPARE(rig.form.DevListBox->count(), 0);
        QCOMPARE(rig.form.edtDevid->text(), QString());
    }

    void filter_data() {
        QTest::addColumn<int>("outputLength");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<bool>("listed");
        // These rows fix the limits: the output report needs at least 64 bytes and the vendor ID
        // must be 5131.
        QTest::newRow("63-byte output report") << 63 << 0x5131 << false;
        QTest::newRow("no output report") << 0 << 0x5131 << false;
        QTest::newRow("other vendor") << 65 << 0x5132 << false;
        QTest::newRow("64-byte output report") << 64 << 0x5131 << true;
    }
    void filter() {
        QFETCH(int, outputLength);
        QFETCH(int, vendor);
        QFETCH(bool, listed);
        Rig rig;
        FakeHidDevice* device = rig.plug(Config(outputLength, true, static_cast<std::uint16_t>(vendor)));
        QCOMPARE(rig.form.DevListBox->count(), listed ? 1 : 0);
        // A device that is filtered out is left alone altogether: not reserved and not written to.
        QCOMPARE(device->isReserved(), listed);
        QCOMPARE(device->writtenReports().size(), listed ? 1u : 0u);
    }

    void reservationFailure() {
        enableProductMode();
        Rig rig;
        FakeHidDevice* device = rig.controller.plug();
        // The reservation is taken before the queued device change runs, so the session finds the
        // device already in use when it builds the list.
        QVERIFY(rig.controller.checkOut(0) != nullptr); // reserved by someone else
        Rig::settle();
        QCOMPARE(rig.form.DevListBox->count(), 1);
        QCOMPARE(rig.log, QStringList{"检测到设备已连接"});
        // The entry stays listed, but neither a click nor a command reaches the device. In product
        // mode a write would log a line, so the unchanged log shows that none was tried.
        rig.clickEntry(0);
        rig.session.send(CmdRestart.data(), 64);
        QCOMPARE(rig.log, QStringList{"检测到设备已连接"});
        QCOMPARE(device->writtenReports().size(), 0u);
        rig.controller.checkIn(device);
    }

    void noReadWriteAccess() {
        Rig rig;
        FakeHidDevice* device = rig.controller.plug(Config(65, false));
        rig.controller.plug(Config(65, false));
        Rig::settle();
        rig.deviceChange();
        QCOMPARE(rig.form.DevListBox->count(), 2);
        QVERIFY(!device->hasReader());
        // Two devices and a further rebuild still give a single hint, placed right after the first
        // connection line.
        QCOMPARE(rig.log.count("无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备"), 1);
        QCOMPARE(rig.log.indexOf("无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备"), 1);
    }

    // The write goes out at the device's output report length; a longer report is padded with zeros.
    void writeLength_data() {
        QTest::addColumn<int>("outputLength");
        QTest::newRow("64") << 64;
        QTest::newRow("65") << 65;
        QTest::newRow("80") << 80;
    }
    void writeLength() {
        QFETCH(int, outputLength);
        Rig rig;
        FakeHidDevice* device = rig.plug(Config(outputLength));
        device->clearWrittenReports();
        rig.log.clear();
        // The marker is created only now, after the device was bound, and the write below is still
        // logged raw: the mode is not fixed at start.
        enableProductMode();
        const std::uint8_t bytes[] = {0x11, 0xAB, 0x00, 0x11};
        rig.session.send(bytes, 4);
        // The four bytes sent are filled up to the device's length: with the ID byte in front, 59
        // zeros follow at 64, 60 at 65 and 75 at 80.
        const QByteArray wire = Wire(QByteArray::fromHex("11AB0011"), outputLength);
        QCOMPARE(device->writtenReports(), std::vector<QByteArray>{wire});
        QCOMPARE(rig.log.value(0), "W 00  " + Hex(wire.mid(1)));
    }

    void failedWriteLogsOnlyTheHead() {
        Rig rig;
        FakeHidDevice* device = rig.plug();
        // Without settle() the session still holds the device, so the next write goes to one that
        // is gone and fails.
        rig.controller.unplug(device); // still reserved until the rebuild runs
        rig.log.clear();
        enableProductMode();
        rig.session.send(CmdRestart.data(), 64);
        // The head of the line is logged even so; the bytes are missing because the write did not
        // succeed.
        QCOMPARE(rig.log, QStringList{"W 00  "});
        Rig::settle();
    }

    void proBoard() {
        Rig rig;
        FakeHidDeviceConfig config;
        config.firmware.board = BoardKind::Pro;
        // The simulator's identity answer names the board, and it has been handled when plug()
        // returns, so the pages are already adapted.
        rig.plug(config);
        QTabWidget* tabs = rig.form.PageControl1;
        QVERIFY(rig.log.contains("pro"));
        QVERIFY(tabs->isTabVisible(tabs->indexOf(rig.form.tsjoy)));
        QVERIFY(tabs->isTabVisible(tabs->indexOf(rig.form.tsabsmouse)));
        QVERIFY(tabs->isTabVisible(tabs->indexOf(rig.form.tspc)));
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(rig.form.tsmouse)));
    }

    void infraredBoard() {
        Rig rig;
        FakeHidDeviceConfig config;
        config.firmware.board = BoardKind::Infrared;
        rig.plug(config);
        QTabWidget* tabs = rig.form.PageControl1;
        QVERIFY(rig.log.contains("红外版"));
        // isHidden() tells whether the control itself was hidden; isVisible() would also be false
        // for a control on a page that is not in front.
        QVERIFY(rig.form.cbbPIN->isHidden());
        QVERIFY(rig.form.Label10->isHidden());
        QVERIFY(rig.form.cbbkbdtype->isHidden());
        QVERIFY(!rig.form.btnSetdef->isHidden());
        QVERIFY(!rig.form.edtIRcode->isHidden());
        QVERIFY(!rig.form.Label18->isHidden());
        for (QWidget* page : {rig.form.tsjoy, rig.form.tsabsmouse, rig.form.tspc, rig.form.TabSheet3})
            QVERIFY(!tabs->isTabVisible(tabs->indexOf(page)));
        // Hiding a page leaves it in the tab widget, so indexes go on counting the hidden ones.
        QCOMPARE(tabs->indexOf(rig.form.tspi), 9);
    }

    void deviceEventsReachTheWindow() {
        Rig rig;
        FakeHidDevice* device = rig.plug();
        std::vector<int> runs;
        rig.log.clear();
        device->press(9);
        device->inject(device->model().infraredCode(1, 2, 0xC3, 4));
        device->inject(device->model().log(QStringLiteral("boot ok")));
        Rig::settle();
        // A request that nobody listens for is lost, not kept: after recordRuns() the list holds
        // only the one 3 injected later.
        device->inject(QByteArray::fromHex("002403")); // no callback yet: nothing happens
        Rig::settle();
        rig.recordRuns(runs);
        device->inject(QByteArray::fromHex("002403"));
        Rig::settle();
        QCOMPARE(rig.log, (QStringList{"按键第9路按下", "检测到红外遥控按键01 02 C3 04  ", "ULOG:boot ok"}));
        // Pin 9 selects index 8, since the items count from 0. Of the four infrared bytes, the
        // third one, C3, goes into the edit.
        QCOMPARE(rig.form.cbbPIN->currentIndex(), 8);
        QCOMPARE(rig.form.edtIRcode->text(), QStringLiteral("C3"));
        QCOMPARE(runs, std::vector<int>{3});
    }

    // The raw line shows every byte received, also past 64 and for reports the decoder ignores.
    void rawLog() {
        enableProductMode();
        Rig rig;
        rig.plug();
        QStringList log;
        // This list keeps whole lines with their time stamps, which is why the checks below
        // compare only the ends, from the colon after the stamp.
        QObject::connect(&rig.form, &TForm1::lineLogged, [&log](const QString& line) { log << line; });
        const DeviceSession::Id device = rig.session.devices().at(0).id;
        QByteArray data(70, '\x5A');
        data[0] = '\x01';
        // Calling the handler directly allows report IDs and lengths the simulated device would
        // not produce here: 70 bytes are logged as 01 and 69 times 5A.
        rig.session.handleInputReport(device, 0x07, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                      70);
        // Without data the length of 5 must not be used for reading; only the head with the report
        // ID is logged.
        rig.session.handleInputReport(device, 0xFE, nullptr, 5);
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].endsWith(": R 07  01 " + QString("5A ").repeated(69)));
        QVERIFY(log[1].endsWith(": R FE  "));
    }

private:
    void enableProductMode() {
        // The file's existence is what counts, so it is created empty and closed when this
        // function returns.
        QFile marker(appDir->filePath(".key"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<QTemporaryDir> appDir;
};

} // namespace pinkeys

// Like any widget test this needs a QApplication made by the caller; the number of failed tests is
// returned.
int RunDeviceSessionTests(int argc, char** argv) {
    pinkeys::TestDeviceSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDeviceSession.moc"
