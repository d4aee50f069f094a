/*
 * Checks the pin slot table: it starts empty, takes a report at a slot index, ignores indices
 * outside 0 to 9 and can be emptied again. Each test builds its own table and compares slots with
 * a default PinSlot, which stands for empty.
 */
#include "KeyConfigTests.h"

#include "keyconfig/PinSlots.h"

#include <QTest>

using namespace pinkeys;

class TestPinSlots : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty();
    void storeReplacesTheSlotWhole();
    void storeOutsideTheTableIsIgnored();
    void clearEmptiesEverySlot();
};

namespace {

// Starts from the template, so two reports differ only in the pin code and the third payload byte.
KeyConfigReport Report(std::uint8_t pinCode, std::uint8_t key) {
    KeyConfigReport report = KeyConfigTemplate();
    report.pinCode = pinCode;
    report.payload[2] = key;
    return report;
}

} // namespace

void TestPinSlots::startsEmpty() {
    const PinSlots pinSlots;
    for (const PinSlot& slot : pinSlots.table())
        QCOMPARE(slot, PinSlot{});
}

void TestPinSlots::storeReplacesTheSlotWhole() {
    PinSlots pinSlots;
    pinSlots.store(2, Report(3, 0x04));
    pinSlots.store(2, Report(3, 0x05));
    // The slot index is one below the pin code: pin 3 lives in slot 2.
    QCOMPARE(pinSlots[2], (PinSlot{2, 64, Report(3, 0x05).image()}));
    QVERIFY(pinSlots[2].filled());
    QVERIFY(!pinSlots[1].filled());
    QVERIFY(!pinSlots[3].filled());
}

void TestPinSlots::storeOutsideTheTableIsIgnored() {
    PinSlots pinSlots;
    // -1 and 10 are the nearest indices outside the table; the loop shows that no other slot took
    // the report instead.
    pinSlots.store(-1, Report(0x20, 0x04));
    pinSlots.store(10, Report(0x20, 0x04));
    for (const PinSlot& slot : pinSlots.table())
        QCOMPARE(slot, PinSlot{});
}

void TestPinSlots::clearEmptiesEverySlot() {
    PinSlots pinSlots;
    pinSlots.store(0, Report(1, 0x04));
    pinSlots.store(9, Report(10, 0x04));
    pinSlots.clear();
    for (const PinSlot& slot : pinSlots.table())
        QCOMPARE(slot, PinSlot{});
}

int RunPinSlotsTests(int argc, char** argv) {
    TestPinSlots test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPinSlots.moc"
