/*
 * Checks the text a form shows once its English captions are applied: control captions, radio
 * group items, window title, tab names and accessible names. Qt Test builds a new form before each
 * test function and each data row and deletes it afterwards, so no row sees changes made by
 * another. The clock and the event log belong to the test object and outlive those forms. Chinese
 * strings among the expected values pin down which texts stay untranslated.
 */
#include "UiTests.h"

#include "TestClock.h"
#include "WidgetText.h"
#include "device/EventLog.h"
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using pinkeys::RadioGroup;
using pinkeys::EventLog;
using pinkeys::TestClock;
using pinkeys::TForm1;
using pinkeys::WidgetIndex;
using pinkeys::WidgetItems;
using pinkeys::WidgetText;

namespace {

class TestEnglishCaptions : public QObject {
    Q_OBJECT
    TestClock clock_;
    // Built from clock_, so it must stay declared after it: members are initialised in declaration
    // order.
    EventLog log_{clock_};
    TForm1* form_{};

    // Searches all descendants of the form by Qt object name. The result is null when no child has
    // that name, so check it before use.
    QWidget* control(const char* name) const { return form_->findChild<QWidget*>(QString::fromLatin1(name)); }

private slots:
    // Two steps give the English form: false selects the language, then the second call replaces
    // the captions. Without that call the title would still be TRV530 instead of ZENKO Config.
    void init() {
        form_ = new TForm1(false, log_);
        form_->ApplyEnglishCaptions();
    }
    void cleanup() { delete form_; }

    void rememberedLanguage() {
        QCOMPARE(form_->uiIsChinese(), false);
        TForm1 chinese(true, log_);
        QCOMPARE(chinese.uiIsChinese(), true);
        // The constructor alone keeps the Chinese captions: start-up code applies the English ones.
        TForm1 english(false, log_);
        QCOMPARE(english.windowTitle(), QStringLiteral("TRV530"));
    }

    // Each row tag is itself the object name that captions() looks up, so a mistyped tag fails its
    // row. An empty text means that the group must show no title at all.
    void captions_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Label6") << "Device ID";
        QTest::newRow("btnReadDEVID") << "Read ID";
        QTest::newRow("Label10") << "PIN";
        QTest::newRow("Button1") << "Set";
        QTest::newRow("btnReadKeycode") << "Read";
        QTest::newRow("btnSetdef") << "Set Default";
        QTest::newRow("grpkey") << "";
        QTest::newRow("GroupBox1") << "";
        QTest::newRow("RadioGroup1") << "";
        QTest::newRow("rgmouse") << "Button";
        QTest::newRow("GroupBox3") << "Move";
        QTest::newRow("rbmovenone") << "none";
        QTest::newRow("rbup") << "up";
        QTest::newRow("rbdown") << "down";
        QTest::newRow("rbleft") << "left";
        QTest::newRow("rbright") << "right";
        QTest::newRow("Label1") << "alphanumeric";
        QTest::newRow("Label5") << "HID Code";
        QTest::newRow("cbbPIN") << "3 P15 FootSwitch";
        // Not in the English table: keeps its Chinese text.
        QTest::newRow("btnrestart") << "重启";
        QTest::newRow("rbupwheel") << "上滚";
        QTest::newRow("Label2") << "(多键 )";
    }
    void captions() {
        QFETCH(QString, text);
        QWidget* w = control(QTest::currentDataTag());
        QVERIFY(w);
        QCOMPARE(WidgetText(w), text);
    }

    void items_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("RadioGroup1") << "RadioGroup1"
                                     << QStringList{"none",   "Enter", "ESC",     "Delete",    "Backspace",
                                                    "Insert", "Home",  "End",     "Prtsc",     "Power",
                                                    "Space",  "Tab",   "Page up", "Page down", "Left",
                                                    "Right",  "Up",    "Down"};
        QTest::newRow("rgmm") << "rgmm" << QStringList{"Mute",     "Vol-",      "Vol+",         "Next",
                                                       "Pre",      "Stop",      "Play/Pause",   "Forward",
                                                       "Backward", "sleep睡眠", "POWEROFF关机", "安卓HOME",
                                                       "安卓MENU", "安卓BACK",  "计算器",       "自定义"};
        QTest::newRow("rgmouse") << "rgmouse" << QStringList{"none", "Left", "Middle", "Right"};
    }
    // Comparing whole lists covers count, order and wording, so an item that moved fails just like
    // one with the wrong text.
    void items() {
        QFETCH(QString, group);
        QFETCH(QStringList, items);
        QCOMPARE(WidgetItems(form_->findChild<RadioGroup*>(group)), items);
    }

    void windowAndHiddenControls() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("ZENKO Config"));
        QCOMPARE(form_->rgfn->itemText(0), QStringLiteral("none"));
        QCOMPARE(form_->rgfn->itemText(1), QStringLiteral("F1"));
        // The index counts from 0 and the item texts from 1, so index 2 is the entry that begins
        // with 3.
        QCOMPARE(form_->cbbPIN->currentIndex(), 2);
        QCOMPARE(form_->cbbPIN->itemText(2), QStringLiteral("3 P15 FootSwitch"));
        QCOMPARE(form_->cbbPIN->itemText(3), QStringLiteral("4 P16"));
        // The form is never shown here, so isVisible() would be false for every control.
        // isHidden() tells an explicitly hidden control from one whose window is merely not open.
        QVERIFY(form_->btnDFU->isHidden());
        QVERIFY(form_->cbbIntype->isHidden());

        QTabWidget* tabs = form_->PageControl1;
        QCOMPARE(tabs->count(), 10);
        const QStringList captions{"Keyboard", "MultiMdeia KB", "Mouse",    "绝对坐标鼠标", "String",
                                   "游戏杆",   "PC KM",         "技术支持", "其他设置",     "批量设置"};
        // Runs parallel to captions: tabs 0, 1, 2 and 9 are visible, the other six hidden. The
        // count check above returns on a mismatch, which keeps the loop inside both lists.
        const QList<bool> visible{true, true, true, false, false, false, false, false, false, true};
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->isTabVisible(i), visible[i]);
        }
    }

    void accessibleNamesFollowTheCaptions() {
        QCOMPARE(form_->edtDevid->accessibleName(), QStringLiteral("Device ID"));
        QCOMPARE(form_->cbbPIN->accessibleName(), QStringLiteral("PIN"));
        QCOMPARE(form_->edtInput->accessibleName(), QStringLiteral("alphanumeric"));
        QCOMPARE(form_->edtup->accessibleName(), QStringLiteral("up"));
        // An input takes its name from the caption beside it, so an untranslated caption gives a
        // Chinese accessible name too.
        QCOMPARE(form_->edtupwheel->accessibleName(), QStringLiteral("上滚"));
    }
};

} // namespace

// The forms are widgets, so a QApplication must exist before this is called. The result is the
// number of failed tests, 0 when all pass.
int RunEnglishCaptionsTests(int argc, char** argv) {
    TestEnglishCaptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestEnglishCaptions.moc"
