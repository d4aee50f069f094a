/*
 * Compares the fixed 64-byte command reports with their expected bytes. Each row pairs a report
 * with its leading bytes, and templates() fills these up with zeros to the full length, so a stray
 * byte anywhere in a report fails the row. Another slot ties the pin configuration's template to
 * the same table.
 */
#include "DeviceTests.h"

#include "device/CommandTemplates.h"
// Both headers together: the command ids and the pin configuration constants do not clash.
#include "keyconfig/KeyConfigReport.h"

#include <QByteArray>
#include <QTest>

namespace pinkeys {
namespace {

// The size is passed along because reports contain zero bytes, which would end a C string early.
QByteArray Bytes(const OutputReport& report) {
    return QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
}

} // namespace

class TestCommandTemplates : public QObject {
    Q_OBJECT
private slots:
    void templates_data() {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("head"); // every byte after it is 0
        QTest::newRow("key config") << Bytes(CmdKeyConfig) << QByteArray::fromHex("10000008000040");
        QTest::newRow("read keycode") << Bytes(CmdReadKeycode) << QByteArray::fromHex("11000011");
        QTest::newRow("input delay") << Bytes(CmdSetInputDelay) << QByteArray::fromHex("1E00001103");
        // Differs from the input delay only in the fifth byte, 0 here and 03 there.
        QTest::newRow("enter delay") << Bytes(CmdSetEnterDelay) << QByteArray::fromHex("1E000011");
        QTest::newRow("identity") << Bytes(CmdIdentity) << QByteArray::fromHex("22000022");
        QTest::newRow("restart") << Bytes(CmdRestart) << QByteArray::fromHex("25000025");
        QTest::newRow("firmware update") << Bytes(CmdFirmwareUpdate) << QByteArray::fromHex("26000026");
        QTest::newRow("boot") << Bytes(CmdFirmwareUpdateBoot) << QByteArray::fromHex("26000022");
        // Given as text, unlike the other heads: four ampersands, each the byte 0x26.
        QTest::newRow("label double-click") << Bytes(CmdFirmwareUpdateLabel) << QByteArray("&&&&");
        QTest::newRow("clear config") << Bytes(CmdClearConfig) << QByteArray::fromHex("27000011");
        QTest::newRow("led") << Bytes(CmdLed) << QByteArray::fromHex("30070022");
    }
    // The pin configuration starts from the table's template; there is no second one.
    void keyConfigTemplateIsTheTables() {
        QCOMPARE(KeyConfigTemplate().image(), CmdKeyConfig);
        QCOMPARE(KeyConfigCommand, CmdKeyConfig[0]);
        // The same comparison at compile time; it also requires KeyConfigTemplate() and image() to
        // stay constexpr.
        static_assert(KeyConfigTemplate().image() == CmdKeyConfig);
    }
    void templates() {
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, head);
        QCOMPARE(report.size(), 64);
        // A head of 4 bytes gets 60 zeros, one of 7 bytes gets 57.
        QCOMPARE(report, head + QByteArray(64 - head.size(), '\0'));
    }
};

} // namespace pinkeys

int RunCommandTemplatesTests(int argc, char** argv) {
    pinkeys::TestCommandTemplates test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCommandTemplates.moc"
