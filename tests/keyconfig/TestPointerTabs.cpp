// The mouse, absolute-pointer, joystick and PC-operation tabs through the real main window: their
// controls, Button1, the handlers that keep the choices apart, the error box, the pin's script file
// and the batch.
#include "ErrorBoxApplication.h"
#include "KeyConfigRig.h"
#include "KeyConfigTests.h"

#include "platform/AppPaths.h"
#include "ui/ScriptList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace pinkeys;

namespace {

// A point of `box` that none of its children covers: a click there is a click on the box itself.
std::optional<QPoint> BareSpot(const QGroupBox* box) {
    // Scans from the bottom right corner, a little inside the frame, and stops at the first free
    // point. The result depends on where the children lie, so the window should be laid out before
    // the call.
    for (int y = box->height() - 2; y > 0; --y) {
        for (int x = box->width() - 2; x > 0; --x) {
            if (!box->childAt(x, y))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Clicks Button1 and lets the event loop run: an error of the click reaches the error box, and the
// device's answer to a configuration it received is logged ("设置成功").
void ClickButton1(Rig& rig) {
    QTest::mouseClick(rig.form.Button1, Qt::LeftButton);
    Rig::settle();
}

const QString SetOk = QStringLiteral("设置成功");

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row has its
// own folder and an empty error list.
class TestPointerTabs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mouseButtonSendsAndClearsKeySources();
    void movementFieldsAreRewritten_data();
    void movementFieldsAreRewritten();
    void buttonGroupsEmptyTheMovement();
    void clickOnAMovementBoxDropsTheButton();
    void absolutePositionErrorsReachTheErrorBox_data();
    void absolutePositionErrorsReachTheErrorBox();
    void pcOperationWritesThePinScript();
    void unwritableScriptFileAfterTheSend();
    void batchSendsTheStoredKinds();

private:
    // The folder that stands in for the application folder. Replacing the pointer in init deletes
    // the previous folder with its files.
    std::unique_ptr<QTemporaryDir> appDir_;
};

void TestPointerTabs::init() {
    appDir_ = std::make_unique<QTemporaryDir>();
    SetAppDirOverride(appDir_->path());
    // The result is dropped on purpose: errors left from an earlier test must not be counted in
    // this one.
    ErrorBoxApplication::takeErrors();
}

void TestPointerTabs::cleanup() {
    // Without this the override would outlive the test and point into a temporary folder that is
    // about to be deleted.
    SetAppDirOverride({});
}

void TestPointerTabs::mouseButtonSendsAndClearsKeySources() {
    Rig rig;
    TForm1& form = rig.form;
    // A keyboard configuration first, so that slot 2 holds a known report and a later overwrite
    // can be told from no change.
    form.edtInput->setText(QStringLiteral("a"));
    ClickButton1(rig);
    const QByteArray keyReport = Report("10 03 00 08 00 00 04");
    rig.device->clearWrittenReports();
    rig.log.clear();

    form.PageControl1->setCurrentWidget(form.tsmouse);
    // Both key sources are moved off 0 before the mouse button is chosen; otherwise the zeros
    // checked after the send would prove nothing.
    form.RadioGroup1->setItemIndex(3);
    form.rgfn->setItemIndex(5);
    rig.clickItem(form.rgmouse, 3);
    ClickButton1(rig);

    QCOMPARE(rig.written(), QList<QByteArray>{Report("10 03 02 04 0A 00 00 00")});
    QCOMPARE(rig.log, (QStringList{QStringLiteral("设置鼠标按键"), SetOk}));
    QCOMPARE(form.RadioGroup1->itemIndex(), 0);
    QCOMPARE(form.rgfn->itemIndex(), 0);
    // The slot still holds the keyboard report: a mouse button is sent but does not replace what
    // is stored.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.pinSlots[2].report.data()), 64), keyReport);

    // No button and "无": stored unsent.
    rig.clickItem(form.rgmouse, 0);
    // Cleared after the click on the group and before Button1, so the empty lists below speak for
    // Button1 alone.
    rig.device->clearWrittenReports();
    rig.log.clear();
    ClickButton1(rig);
    QVERIFY(rig.written().isEmpty());
    QVERIFY(rig.log.isEmpty());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.pinSlots[2].report.data()), 64),
             Report("10 03 02 04 08 00 00 00"));
}

void TestPointerTabs::movementFieldsAreRewritten_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("log");

    // 200 comes down to 200 - 128 = 72, which the field shows and the report carries as 0x48. The
    // log prints hexadecimal, hence 48 there.
    QTest::newRow("mouse right 200") << "tsmouse"
                                     << "rbright"
                                     << "edtright"
                                     << "200"
                                     << "72" << Report("10 03 02 04 08 48")
                                     << QStringList{"设置鼠标移动8 48 0 0"};
    // The sign is dropped, since the radio button gives the direction: -5 with "up" is sent as 5.
    QTest::newRow("mouse up -5") << "tsmouse"
                                 << "rbup"
                                 << "edtup"
                                 << "-5"
                                 << "5" << Report("10 03 02 04 08 00 05")
                                 << QStringList{"设置鼠标移动8 0 5 0"};
    // Text that is no number stops the mouse tab: one log line, the field left as typed. The empty
    // byte array tells the test to expect no report.
    QTest::newRow("mouse 'ab'") << "tsmouse"
                                << "rbdown"
                                << "edtdown"
                                << "ab"
                                << "ab" << QByteArray() << QStringList{"参数异常"};
    // A step to the left is sent as a negative byte: -72 is 256 - 72 = 184, or 0xB8, while the
    // field shows plain 72.
    QTest::newRow("relative left 200")
        << "tsabsmouse"
        << "rbabsleft"
        << "edtabsleft"
        << "200"
        << "72" << Report("10 03 02 08 05 00 00 B8 00") << QStringList{"设置相对鼠标"};
    // Unlike the mouse tab, this tab does not refuse the text: the movement counts as 0 and the
    // report still goes out.
    QTest::newRow("relative down 'ab'")
        << "tsabsmouse"
        << "rbabsdown"
        << "edtabsdown"
        << "ab"
        << "ab" << Report("10 03 02 08 05 00 00 00 00") << QStringList{"设置相对鼠标"};
}

void TestPointerTabs::movementFieldsAreRewritten() {
    QFETCH(QString, page);
    QFETCH(QString, radio);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, report);
    QFETCH(QStringList, log);
    Rig rig;
    // The rows name widgets by object name. findChild returns null for a name that does not exist,
    // and the next calls would dereference it.
    rig.form.PageControl1->setCurrentWidget(rig.form.findChild<QWidget*>(page));
    rig.form.findChild<QRadioButton*>(radio)->click();
    auto* edit = rig.form.findChild<QLineEdit*>(field);
    edit->clear();
    // Typed key by key, because setText would bypass a validator on the field.
    QTest::keyClicks(edit, typed);
    ClickButton1(rig);

    QCOMPARE(edit->text(), shown);
    QCOMPARE(rig.written(), report.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{report});
    // SetOk is appended only when a report is expected, so rows list just the line written before
    // the device answers.
    QCOMPARE(rig.log, report.isEmpty() ? log : log << SetOk);
    // Holds for every row: a movement is not stored, whether it was sent or refused.
    QVERIFY(!rig.pinSlots[2].filled());
}

// rgmouseClick is the handler of all three button groups, and looks at rgmouse only.
void TestPointerTabs::buttonGroupsEmptyTheMovement() {
    Rig rig;
    TForm1& form = rig.form;
    for (RadioGroup* group : {form.rgmouse, form.rbabsmouse, form.rgJoykey}) {
        // With rgmouse at 0 the movement and the typed key must survive a click in any group; at 1
        // both must go. So item 2 of rgJoykey clears nothing while rgmouse is at 0.
        for (int mouseButton : {0, 1}) {
            // The starting state is set again on every pass, since the pass before may have
            // cleared it.
            form.rgmouse->setItemIndex(mouseButton);
            form.rbleft->setChecked(true);
            form.edtInput->setText(QStringLiteral("a"));
            // In rgmouse itself the item clicked is the one already set, as any other would change
            // the index under test. The other two groups can take any item.
            rig.clickItem(group, group == form.rgmouse ? mouseButton : 2);
            const QString where =
                group->objectName() + QStringLiteral(" with rgmouse at %1").arg(mouseButton);
            QVERIFY2(form.rbmovenone->isChecked() == (mouseButton > 0), qPrintable(where));
            QVERIFY2(form.edtInput->text().isEmpty() == (mouseButton > 0), qPrintable(where));
        }
    }
}

// GroupBox3Click is the handler of both movement boxes; a click on a radio button inside is not a click
// on the box.
void TestPointerTabs::clickOnAMovementBoxDropsTheButton() {
    Rig rig;
    TForm1& form = rig.form;
    // The window has to be on screen first: the boxes get their final size and the clicks land
    // where BareSpot found room.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QWidget* page : {form.tsmouse, form.tsabsmouse}) {
        form.PageControl1->setCurrentWidget(page);
        QGroupBox* box = page == form.tsmouse ? form.GroupBox3 : form.GroupBox4;
        const std::optional<QPoint> bare = BareSpot(box);
        QVERIFY(bare);

        form.rgmouse->setItemIndex(2);
        // First case, no movement chosen: the click on the box must leave the button choice at 2.
        form.rbmovenone->setChecked(true);
        QTest::mouseClick(box, Qt::LeftButton, {}, *bare);
        QCOMPARE(form.rgmouse->itemIndex(), 2);

        // Second case, a movement is chosen in code, which by itself does not touch the button
        // choice.
        form.rbleft->setChecked(true);
        QRadioButton* inner = page == form.tsmouse ? form.rbdown : form.rbabsdown;
        // Aimed at the round indicator near the left edge, since the widget can be wider than the
        // part that reacts to a click.
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(4, inner->height() / 2));
        QVERIFY(inner->isChecked());
        QCOMPARE(form.rgmouse->itemIndex(), 2);

        // Same point as the first click. Only the movement differs now, and this time the button
        // choice falls from 2 to 0.
        QTest::mouseClick(box, Qt::LeftButton, {}, *bare);
        QCOMPARE(form.rgmouse->itemIndex(), 0);
    }
}

void TestPointerTabs::absolutePositionErrorsReachTheErrorBox_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("error");
    // Fails while the text is turned into a number, so the error quotes the text.
    QTest::newRow("width empty") << ""
                                 << "1080"
                                 << "'' is not a valid integer value.";
    // 0 is a valid number, so this row passes the conversion and fails at the division.
    QTest::newRow("width 0") << "0"
                             << "1080"
                             << "Floating point division by zero";
    // The blanks around 0 are accepted: the row reaches the division error, not the conversion
    // error.
    QTest::newRow("height 0") << "1920"
                              << " 0 "
                              << "Floating point division by zero";
    // A null error text marks the row that must succeed.
    QTest::newRow("1920 x 1080") << "1920"
                                 << "1080" << QString();
}

void TestPointerTabs::absolutePositionErrorsReachTheErrorBox() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, error);
    Rig rig;
    TForm1& form = rig.form;
    form.PageControl1->setCurrentWidget(form.tsabsmouse);
    QTest::mouseClick(form.chkabsmove, Qt::LeftButton);
    // If the box were not checked, the tab would send a relative movement and the rows would test
    // the wrong path.
    QVERIFY(form.chkabsmove->isChecked());
    // 960 of 1920 and 540 of 1080 are both one half, so both axes give the same value, 0x07FF,
    // sent low byte first as FF 07.
    form.edtabsx->setText(QStringLiteral("960"));
    form.edtabsy->setText(QStringLiteral("540"));
    form.edtScrW->setText(width);
    form.edtScrH->setText(height);
    ClickButton1(rig);

    if (error.isEmpty()) {
        QCOMPARE(ErrorBoxApplication::takeErrors(), QStringList{});
        QCOMPARE(rig.written(), QList<QByteArray>{Report("10 03 02 08 06 00 00 FF 07 FF 07")});
        QCOMPARE(rig.log, (QStringList{QStringLiteral("设置绝对鼠标"), SetOk}));
    } else {
        QCOMPARE(ErrorBoxApplication::takeErrors(), QStringList{error});
        // The error comes up before anything is sent or logged, so the device keeps its earlier
        // setting.
        QVERIFY(rig.written().isEmpty());
        QVERIFY(rig.log.isEmpty());
    }
    // Checked for failure and success alike: an absolute position is not stored even when it was
    // sent.
    QVERIFY(!rig.pinSlots[2].filled());
}

void TestPointerTabs::pcOperationWritesThePinScript() {
    Rig rig;
    TForm1& form = rig.form;
    // Collects the pins whose script is asked for. The final comparison with a single 3 also shows
    // that programming the pin asked for none.
    std::vector<int> scriptRuns;
    QObject::connect(&rig.session, &DeviceSession::scriptRequested,
                     [&scriptRuns](DeviceSession::Id, int pinCode) { scriptRuns.push_back(pinCode); });
    // An earlier script of the pin is replaced whole.
    QFile old(appDir_->filePath(QStringLiteral("3.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200, 'x'));
    // Closed before Button1, so that the old bytes are on disk and no open handle is in the way of
    // the rewrite.
    old.close();

    form.cbbkbdtype->setCurrentIndex(2);
    form.PageControl1->setCurrentWidget(form.tspc);
    form.ListBox1->addItem(QStringLiteral("打开文件/网址 |C:\\资料\\说明.txt|500"));
    // The expected text is read from the list itself, so items the list already held are covered
    // as well as the added one.
    QStringList lines;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        lines << form.ListBox1->line(i);
    ClickButton1(rig);

    const QByteArray report = Report("10 03 05 08 00 00 40");
    QCOMPARE(rig.written(), QList<QByteArray>{report});
    QCOMPARE(rig.log, (QStringList{QStringLiteral("设置电脑操作类型"), SetOk}));
    QCOMPARE(ErrorBoxApplication::takeErrors(), QStringList{});
    QFile file(appDir_->filePath(QStringLiteral("3.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringEncoder gbk("GBK");
    // Lines are joined with CR LF and the last one ends with it too, all in GBK.
    const QByteArray expected = gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // A character that GBK lacks would be replaced silently, and the comparison would then rest on
    // damaged text.
    QVERIFY(!gbk.hasError());
    QCOMPARE(file.readAll(), expected);
    // Fixed bytes, independent of the encoder: they catch an encoding that is wrong on both sides
    // of the comparison above.
    QVERIFY(expected.contains("\xd7\xca\xc1\xcf")); // "资料" in GBK
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.pinSlots[2].report.data()), 64), report);

    // The device keeps the pin as a PC operation and asks for its script when the pin is pressed.
    rig.device->press(3);
    Rig::settle();
    QCOMPARE(scriptRuns, std::vector<int>{3});
}

void TestPointerTabs::unwritableScriptFileAfterTheSend() {
    Rig rig;
    TForm1& form = rig.form;
    // This subfolder is never created, so creating a file in it fails.
    const QString folder = appDir_->filePath(QStringLiteral("missing"));
    SetAppDirOverride(folder);
    form.PageControl1->setCurrentWidget(form.tspc);
    ClickButton1(rig);

    // The report is sent before the script is written, so the device is already configured and its
    // answer logged when the file fails.
    QCOMPARE(rig.written(), QList<QByteArray>{Report("10 03 05 08 00 00 40")});
    QCOMPARE(rig.log, (QStringList{QStringLiteral("设置电脑操作类型"), SetOk}));
    const QStringList errors = ErrorBoxApplication::takeErrors();
    QCOMPARE(errors.size(), 1);
    // Only the start is compared, as the text after the path may differ between systems.
    QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot create file ") + folder + QStringLiteral("/3.txt")),
             qPrintable(errors[0]));
    // The slot is filled only once the script is written; the error ends the click before that, so
    // the batch would skip this pin.
    QVERIFY(!rig.pinSlots[2].filled());
}

// Which configurations reach the batch: keyboard, multimedia, joystick and PC operation as sent; the
// mouse tab with no button and no movement, the empty string and pages without a path unsent; mouse
// buttons and movements, the absolute pointer and strings not at all.
void TestPointerTabs::batchSendsTheStoredKinds() {
    Rig rig;
    TForm1& form = rig.form;
    // Sets up one pin as a user would. The page is switched before the controls are set, because
    // Button1 works on the current page. The combo box index is one below the pin.
    const auto configure = [&](int pin, QWidget* page, const std::function<void()>& set) {
        form.cbbPIN->setCurrentIndex(pin - 1);
        form.PageControl1->setCurrentWidget(page);
        set();
        ClickButton1(rig);
    };
    configure(1, form.TabSheet1, [&] { form.edtInput->setText(QStringLiteral("a")); });
    // A mouse button is the only setting pin 2 gets, so its slot stays empty and the batch passes
    // over it; pins 5 and 8 are the same case with other kinds.
    configure(2, form.tsmouse, [&] { rig.clickItem(form.rgmouse, 1); });
    configure(3, form.tsmouse, [&] { rig.clickItem(form.rgmouse, 0); });
    // Pin 4 is set three times. The movement and the button that follow are sent but not stored,
    // so the batch still sends this "b", key 0x05.
    configure(4, form.TabSheet1, [&] { form.edtInput->setText(QStringLiteral("b")); });
    configure(4, form.tsmouse, [&] { form.rbleft->click(); });
    configure(4, form.tsmouse, [&] { rig.clickItem(form.rgmouse, 3); });
    configure(5, form.tsabsmouse, [&] { form.rbabsright->click(); });
    configure(6, form.tsjoy, [&] {
        rig.clickItem(form.rgJoykey, 2);
        // A negative axis value travels as a two's complement byte: -2 is 256 - 2 = 254, the FE
        // that ends the report of pin 6.
        form.edtJoyZ->setText(QStringLiteral("-2"));
    });
    configure(7, form.tspc, [] {});
    configure(8, form.TabSheet3, [&] { form.edtStr->setText(QStringLiteral("ab")); });
    // Empty text is stored where "ab" is not, so pin 9 appears in the batch and pin 8 does not.
    configure(9, form.TabSheet3, [&] { form.edtStr->clear(); });
    // Item 0 is the consumer key with selector 2 and value 0x00E2, hence 02 E2 00 at the end of
    // the report, low byte first.
    configure(10, form.tsmk, [&] { rig.clickItem(form.rgmm, 0); });
    QCOMPARE(ErrorBoxApplication::takeErrors(), QStringList{});
    // Drops everything the setup sent, so only the batch is compared.
    rig.device->clearWrittenReports();
    rig.log.clear();

    QTest::mouseClick(form.btnpi, Qt::LeftButton);
    // One pause per slot is enough for the whole batch, however many slots are filled; the clock
    // is the rig's own, so the test does not wait.
    rig.clock.advance(10 * PinBatch::PauseMs);
    QVERIFY(!rig.batch.running());
    QCOMPARE(rig.written(), (QList<QByteArray>{
                                Report("10 01 00 08 00 00 04"),
                                Report("10 03 02 04 08 00 00 00"),
                                Report("10 04 00 08 00 00 05"),
                                Report("10 06 08 08 04 02 00 00 00 00 FE"),
                                Report("10 07 05 08 00 00 40"),
                                Report("10 09 00 08 00 00 40"),
                                Report("10 0A 08 08 02 E2 00"),
                            }));
    // The list is compared whole: one line for each stored pin, in pin order, and none for pins 2,
    // 5 and 8.
    QCOMPARE(rig.log,
             (QStringList{"批量设置引脚1...", "批量设置引脚3...", "批量设置引脚4...", "批量设置引脚6...",
                          "批量设置引脚7...", "批量设置引脚9...", "批量设置引脚10..."}));
}

int RunPointerTabsTests(int argc, char** argv) {
    TestPointerTabs test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPointerTabs.moc"
