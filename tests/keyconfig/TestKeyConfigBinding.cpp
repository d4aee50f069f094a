/*
 * Drives the key configuration form through a Rig and checks what reaches the device, the log, the
 * message dialogs and the pin slots. A Button1 click turns the form's state into a report, which
 * is stored in the slot of the selected pin and sent; btnpi then sends the filled slots one after
 * the other with a pause between them. Time in the batch tests is moved by hand through the rig's
 * clock, so the pauses can be checked to the millisecond. Each test builds its own Rig, after init
 * has pointed the application directory at a fresh temporary one.
 */
#include "KeyConfigRig.h"
#include "KeyConfigTests.h"

#include "core/IntConversion.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

using namespace pinkeys;

class TestKeyConfigBinding : public QObject {
    Q_OBJECT
private slots:
    void init();
    void clickPutsTheReportOnTheDevice();
    void messageStopsTheClick_data();
    void messageStopsTheClick();
    void conversionErrorKeepsEarlierLines();
    void keySourcesExcludeEachOther();
    void batchSendsStoredSlotsWithPauses();
    void emptyBatchEndsAtOnce();
    void noWriteWithinTheBatchPauses();
    void typedSelectorTextIsWhatTheClickUses();

private:
    // Held as a member because QTemporaryDir deletes its directory when destroyed, and the
    // directory has to last for the whole test.
    std::unique_ptr<QTemporaryDir> appDir_;
};

// Qt Test calls this before each test function and each data row, so files left by one run are not
// seen by the next.
void TestKeyConfigBinding::init() {
    appDir_ = std::make_unique<QTemporaryDir>();
    SetAppDirOverride(appDir_->path());
}

void TestKeyConfigBinding::clickPutsTheReportOnTheDevice() {
    Rig rig;
    rig.form.cbbkbdtype->setCurrentIndex(1);
    QTest::keyClicks(rig.form.edtInput, QStringLiteral("A"));
    QTest::mouseClick(rig.form.Button1, Qt::LeftButton);

    // The second byte is the pin number and the third follows the cbbkbdtype selection, here 60
    // for index 1. The capital A becomes 02 00 04, a shift modifier and the key code of a, which
    // are also the first bytes shown in edtHID.
    const QByteArray expected = Report("10 03 60 08 02 00 04");
    QCOMPARE(rig.written(), QList<QByteArray>{expected});
    QCOMPARE(rig.form.edtHID->text(), QStringLiteral("02 00 04 00 00 00 00 00 "));
    QCOMPARE(rig.log, QStringList{QStringLiteral("设置按键值...")});
    // Slots count from 0 while the report and the device model count pins from 1, so pin 3 is slot
    // 2 here and configuration 3 below.
    QCOMPARE(rig.pinSlots[2].length, 64);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.pinSlots[2].report.data()), 64), expected);

    Rig::settle();
    QCOMPARE(rig.log, (QStringList{QStringLiteral("设置按键值..."), QStringLiteral("设置成功")}));
    const FirmwareModel::Command* stored = rig.device->model().storedConfiguration(3);
    QVERIFY(stored != nullptr);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(stored->data()), 64), expected);
}

void TestKeyConfigBinding::messageStopsTheClick_data() {
    QTest::addColumn<bool>("infrared");
    QTest::addColumn<QString>("message");
    QTest::newRow("no pin selected") << false << QStringLiteral("请选择引脚");
    QTest::newRow("no infrared code") << true << QStringLiteral("请先按红外遥控确定红外码");
}

void TestKeyConfigBinding::messageStopsTheClick() {
    QFETCH(bool, infrared);
    QFETCH(QString, message);
    Rig rig;
    // Each row breaks one precondition: with the infrared field shown in place of the pin selector
    // a code is required, otherwise a selected pin.
    if (infrared) {
        rig.form.cbbPIN->hide();
        rig.form.edtIRcode->show();
    } else {
        rig.form.cbbPIN->setCurrentIndex(-1);
    }
    rig.form.edtInput->setText(QStringLiteral("a"));
    rig.keyConfig.Button1Click();

    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message), std::vector<QString>{message});
    // The check comes before any effect: the click leaves no report, log line, edtHID text or
    // filled slot behind.
    QVERIFY(rig.written().isEmpty());
    QVERIFY(rig.log.isEmpty());
    QCOMPARE(rig.form.edtHID->text(), QString());
    for (const PinSlot& slot : rig.pinSlots.table())
        QVERIFY(!slot.filled());
}

void TestKeyConfigBinding::conversionErrorKeepsEarlierLines() {
    Rig rig;
    rig.form.PageControl1->setCurrentWidget(rig.form.TabSheet3);
    rig.form.edtStr->setText(QStringLiteral("ab\\x"));
    // The handler is called directly because an exception must not travel through Qt's event
    // delivery, as it would with a simulated mouse click. The text is ab\x: a and b are logged as
    // they are converted, then \x without digits fails as '0x', before a slot is filled or a
    // report sent.
    try {
        rig.keyConfig.Button1Click();
        QFAIL("no conversion error");
    } catch (const ConversionError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'0x' is not a valid integer value."));
    }
    QCOMPARE(rig.log, (QStringList{QStringLiteral("字符:a"), QStringLiteral("字符:b")}));
    QVERIFY(rig.written().isEmpty());
    QVERIFY(!rig.pinSlots[2].filled());
}

void TestKeyConfigBinding::keySourcesExcludeEachOther() {
    Rig rig;
    TForm1& form = rig.form;
    // Values set from code do not trigger the exclusion, so all four sources can hold a value at
    // once before the user action under test.
    const auto setAll = [&] {
        form.edtInput->setText(QStringLiteral("a"));
        form.RadioGroup1->setItemIndex(3);
        form.rgfn->setItemIndex(5);
        form.rgmouse->setItemIndex(2);
    };
    const auto state = [&] {
        return QStringList{form.edtInput->text(), QString::number(form.RadioGroup1->itemIndex()),
                           QString::number(form.rgfn->itemIndex()),
                           QString::number(form.rgmouse->itemIndex())};
    };

    setAll();
    rig.clickItem(form.RadioGroup1, 4);
    QCOMPARE(state(), (QStringList{"", "4", "0", "0"}));
    setAll();
    // Item 0 stands for no choice: clicking it resets its own group and leaves the other sources
    // alone, whereas item 4 above cleared them.
    rig.clickItem(form.RadioGroup1, 0);
    QCOMPARE(state(), (QStringList{"a", "0", "5", "2"}));

    setAll();
    rig.clickItem(form.rgfn, 7);
    QCOMPARE(state(), (QStringList{"", "0", "7", "0"}));
    setAll();
    rig.clickItem(form.rgfn, 0);
    QCOMPARE(state(), (QStringList{"a", "3", "0", "2"}));

    setAll();
    form.edtInput->clear();
    // A cursor key changes no text and so clears nothing. Typing b resets RadioGroup1 and rgfn but
    // leaves rgmouse at 2.
    QTest::keyClick(form.edtInput, Qt::Key_Left);
    QCOMPARE(state(), (QStringList{"", "3", "5", "2"}));
    QTest::keyClicks(form.edtInput, QStringLiteral("b"));
    QCOMPARE(state(), (QStringList{"b", "0", "0", "2"}));
}

void TestKeyConfigBinding::batchSendsStoredSlotsWithPauses() {
    Rig rig;
    TForm1& form = rig.form;
    form.cbbPIN->setCurrentIndex(2);
    form.edtInput->setText(QStringLiteral("a"));
    rig.keyConfig.Button1Click();
    form.edtInput->setText(QStringLiteral("b"));
    // Replaces the a stored for pin 3, so the batch sends key code 05 and not 04.
    rig.keyConfig.Button1Click();
    form.PageControl1->setCurrentWidget(form.tspi);
    form.cbbPIN->setCurrentIndex(4);
    // The selected tab decides the source: the input field still holds b, yet pin 5 gets 40.
    rig.keyConfig.Button1Click();
    rig.device->clearWrittenReports();
    rig.log.clear();

    const QByteArray pin3 = Report("10 03 00 08 00 00 05");
    const QByteArray pin5 = Report("10 05 00 08 00 00 40");
    QTest::mouseClick(form.btnpi, Qt::LeftButton);
    QVERIFY(rig.batch.running());
    QVERIFY(!form.btnpi->isEnabled());
    QCOMPARE(rig.written(), QList<QByteArray>{pin3});
    QCOMPARE(rig.log, QStringList{QStringLiteral("批量设置引脚3...")});

    // A change of the slots and a second start while the batch runs change nothing.
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    // Pin 5 is still selected, so its slot now holds c. The running batch must nevertheless send
    // the 40 it took over at its start.
    form.edtInput->setText(QStringLiteral("c"));
    rig.keyConfig.Button1Click();
    rig.device->clearWrittenReports();
    rig.log.clear();
    // Called directly because the button is disabled during a batch and would swallow a mouse
    // click.
    rig.keyConfig.btnpiClick();
    rig.clock.advance(PinBatch::PauseMs - 1);
    QVERIFY(rig.written().isEmpty());

    rig.clock.advance(1);
    QCOMPARE(rig.written(), QList<QByteArray>{pin5});
    QCOMPARE(rig.log, QStringList{QStringLiteral("批量设置引脚5...")});
    QVERIFY(rig.batch.running());

    // The batch also waits out a pause after its last report and counts as running until then.
    rig.clock.advance(PinBatch::PauseMs);
    QVERIFY(!rig.batch.running());
    QVERIFY(form.btnpi->isEnabled());
    // The click's own report was held back until the batch's last pause was over.
    QCOMPARE(rig.written(), (QList<QByteArray>{pin5, Report("10 05 00 08 00 00 06")}));

    // The next batch sends the slots as they are now.
    rig.device->clearWrittenReports();
    rig.keyConfig.btnpiClick();
    rig.clock.advance(2 * PinBatch::PauseMs);
    QCOMPARE(rig.written(), (QList<QByteArray>{pin3, Report("10 05 00 08 00 00 06")}));
}

void TestKeyConfigBinding::emptyBatchEndsAtOnce() {
    Rig rig;
    rig.keyConfig.btnpiClick();
    QVERIFY(!rig.batch.running());
    QVERIFY(rig.form.btnpi->isEnabled());
    QVERIFY(rig.written().isEmpty());
    QVERIFY(rig.log.isEmpty());
    // With no filled slot, no pause may be scheduled either.
    QCOMPARE(rig.clock.pendingCallbacks(), 0);
}

// Every report the tool writes keeps the batch's pause: a write asked for while the batch runs (Button1,
// btnReadDEVID, a maintenance command) goes out after the pause of the last batch write, in the order
// asked for.
void TestKeyConfigBinding::noWriteWithinTheBatchPauses() {
    Rig rig;
    TForm1& form = rig.form;
    form.show();
    form.cbbPIN->setCurrentIndex(2);
    form.edtInput->setText(QStringLiteral("a"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    form.cbbPIN->setCurrentIndex(4);
    form.edtInput->setText(QStringLiteral("b"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    rig.device->clearWrittenReports();

    // The delays count from clock time 0, at which the batch is started below, so they equal the
    // times at which the writes are asked for.
    rig.clock.after(100, &form, [&form] {
        form.cbbPIN->setCurrentIndex(0);
        form.edtInput->setText(QStringLiteral("c"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    rig.clock.after(150, &form, [&form] { QTest::mouseClick(form.btnReadDEVID, Qt::LeftButton); });
    const QByteArray restart = Report("25 00 00 25");
    rig.clock.after(320, &form, [&rig, &restart] {
        // Goes to the session without passing through the form, so the holding back cannot depend
        // on the form's handlers.
        rig.session.send(reinterpret_cast<const std::uint8_t*>(restart.constData()), 64);
    });
    std::vector<std::pair<int, QByteArray>> writes;
    QTest::mouseClick(form.btnpi, Qt::LeftButton);
    // Steps by 1 ms to give each write its exact time. Pass 0 does not advance, which catches the
    // report sent by the click itself. The size of writes serves as the index of the first new
    // report, so the device's list must not be cleared during the loop.
    for (int now = 0; now <= 1000; ++now) {
        if (now > 0)
            rig.clock.advance(1);
        const QList<QByteArray> written = rig.written();
        for (qsizetype i = static_cast<qsizetype>(writes.size()); i < written.size(); ++i)
            writes.emplace_back(now, written[i]);
    }

    const QByteArray identity = Report("22 00 00 22");
    // The batch's own reports keep their times, 0 and 300. The click at 100 falls into the first
    // pause but does not go out at 300; it waits with the requests from 150 and 320 until the last
    // pause ends at 600, and all three then leave in that order.
    const std::vector<std::pair<int, QByteArray>> expected = {{0, Report("10 03 00 08 00 00 04")},
                                                              {300, Report("10 05 00 08 00 00 05")},
                                                              {600, Report("10 01 00 08 00 00 06")},
                                                              {600, identity},
                                                              {600, restart}};
    QCOMPARE(writes, expected);
    QVERIFY(!rig.batch.running());
    // Without a batch a write goes out at once.
    QTest::mouseClick(form.btnReadDEVID, Qt::LeftButton);
    // The five writes above plus this one, sent without advancing the clock.
    QCOMPARE(rig.written().size(), 6);
}

// What the user typed into the pin and trigger selectors is what Button1 uses: text that names no item
// leaves none selected.
void TestKeyConfigBinding::typedSelectorTextIsWhatTheClickUses() {
    Rig rig;
    TForm1& form = rig.form;
    form.show();
    // Ctrl+A selects the present text so that the typed text replaces it.
    const auto type = [](QComboBox* box, const QString& text) {
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->lineEdit(), text);
    };
    form.edtInput->setText(QStringLiteral("a"));
    type(form.cbbPIN, QStringLiteral("pin 5"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message), std::vector<QString>{"请选择引脚"});
    QVERIFY(rig.written().isEmpty());

    type(form.cbbPIN, QStringLiteral("5 P17"));
    // Index 1 would put 60 into the third byte. The typed text names no item and drops that
    // selection, so the report carries 00.
    form.cbbkbdtype->setCurrentIndex(1);
    type(form.cbbkbdtype, QStringLiteral("double click"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(rig.written(), QList<QByteArray>{Report("10 05 00 08 00 00 04")});
}

int RunControllerTests(int argc, char** argv) {
    TestKeyConfigBinding test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestKeyConfigBinding.moc"
