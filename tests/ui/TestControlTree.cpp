/*
 * Checks the main window against tables of what it should contain: each control's class, page,
 * caption and visibility, list entries, limits, colours, accessible names and page sizes. Most
 * cases share one window built in initTestCase() and never shown; a data row's tag is the object
 * name by which the case finds its control. The exception is the page size test, which builds and
 * shows a window per build and language, because it clicks through the tabs and needs real
 * layouts. Expected captions are the Chinese ones, so the shared cases rely on the application's
 * language being Chinese.
 */
#include "UiTests.h"

#include "TestClock.h"
#include "WidgetText.h"
#include "device/EventLog.h"
#include "i18n/UiLanguage.h"
#include "ui/ScriptList.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using pinkeys::EventLog;
using pinkeys::TestClock;
using pinkeys::TForm1;
using pinkeys::UiLanguage;
using pinkeys::WidgetIndex;
using pinkeys::WidgetItems;
using pinkeys::WidgetText;

namespace {

// One expected control. The name is both its object name and the tag of its test row, so it must
// be unique in the table. The kind is the exact class name with its namespace, as in
// pinkeys::RadioGroup; a subclass would not match.
struct ControlRow {
    const char* name;
    const char* kind;
    const char* page; // "" outside the tab set
    const char* text;
    // The control's own hidden flag. A control on a page whose tab is not shown still has false
    // here, as edtJoyX on tsjoy does.
    bool hidden;
};

// The window's controls as the user finds them before start-up code runs.
const ControlRow Controls[] = {
    {"DevListBox", "QListWidget", "", "", false},
    {"Label6", "QLabel", "", "设备ID：", false},
    {"edtDevid", "QLineEdit", "", "", false},
    {"btnReadDEVID", "QPushButton", "", "读取设备编号", false},
    {"btnrestart", "QPushButton", "", "重启", false},
    {"btnDFU", "QPushButton", "", "固件升级", true},
    {"Image1", "QLabel", "", "", true},
    {"Label10", "QLabel", "", "引脚", false},
    {"cbbPIN", "QComboBox", "", "3 P15", false},
    {"cbbIntype", "QComboBox", "", "下降沿", true},
    {"cbbkbdtype", "QComboBox", "", "键盘模式", false},
    {"Label18", "QLabel", "", "红外码(按遥控器输入) ", true},
    {"edtIRcode", "QLineEdit", "", "", true},
    {"Button1", "QPushButton", "", "设置键值", false},
    {"btnReadKeycode", "QPushButton", "", "读取键值", true},
    {"btnSetdef", "QPushButton", "", "清空配置", true},
    {"btnReboot", "QPushButton", "", "重启", false},
    {"PageControl1", "QTabWidget", "", "", false},
    {"Memo1", "QPlainTextEdit", "", "", false},

    {"grpkey", "QGroupBox", "TabSheet1", "按键设置（支持所有按键）", false},
    {"Label1", "QLabel", "TabSheet1", "数字/字母/符号", false},
    {"edtInput", "QLineEdit", "TabSheet1", "", false},
    {"Label7", "QLabel", "TabSheet1", "+  ", false},
    {"GroupBox1", "QGroupBox", "TabSheet1", "组合键", false},
    {"chkCtrl", "QCheckBox", "TabSheet1", "Ctrl", false},
    {"chkAlt", "QCheckBox", "TabSheet1", "Alt", false},
    {"chkShift", "QCheckBox", "TabSheet1", "Shift", false},
    {"chkWin", "QCheckBox", "TabSheet1", "WIN", false},
    {"RadioGroup1", "pinkeys::RadioGroup", "TabSheet1", "特殊按键", false},
    {"rgfn", "pinkeys::RadioGroup", "TabSheet1", "Fn", false},
    {"Label5", "QLabel", "TabSheet1", "按键HID码", false},
    {"edtHID", "QLineEdit", "TabSheet1", "", false},

    {"rgmm", "pinkeys::RadioGroup", "tsmk", "", false},
    {"edtmmhid", "QLineEdit", "tsmk", "", false},
    {"Label16", "QLabel", "tsmk", "自定义", false},
    {"Label17", "QLabel", "tsmk", "Label17", false},

    {"rgmouse", "pinkeys::RadioGroup", "tsmouse", "按键", false},
    {"GroupBox3", "QGroupBox", "tsmouse", "移动", false},
    {"rbmovenone", "QRadioButton", "tsmouse", "无", false},
    {"rbup", "QRadioButton", "tsmouse", "上移", false},
    {"rbdown", "QRadioButton", "tsmouse", "下移", false},
    {"rbleft", "QRadioButton", "tsmouse", "左移", false},
    {"rbright", "QRadioButton", "tsmouse", "右移", false},
    {"rbupwheel", "QRadioButton", "tsmouse", "上滚", false},
    {"rbdownwheel", "QRadioButton", "tsmouse", "下滚", false},
    {"edtup", "QLineEdit", "tsmouse", "10", false},
    {"edtdown", "QLineEdit", "tsmouse", "10", false},
    {"edtleft", "QLineEdit", "tsmouse", "10", false},
    {"edtright", "QLineEdit", "tsmouse", "10", false},
    {"edtupwheel", "QLineEdit", "tsmouse", "10", false},
    {"edtdownwheel", "QLineEdit", "tsmouse", "10", false},

    {"rbabsmouse", "pinkeys::RadioGroup", "tsabsmouse", "按键", false},
    {"GroupBox4", "QGroupBox", "tsabsmouse", "相对移动", false},
    {"rbabsmovenone", "QRadioButton", "tsabsmouse", "无", false},
    {"rbabsup", "QRadioButton", "tsabsmouse", "上移", false},
    {"rbabsdown", "QRadioButton", "tsabsmouse", "下移", false},
    {"rbabsleft", "QRadioButton", "tsabsmouse", "左移", false},
    {"rbabsright", "QRadioButton", "tsabsmouse", "右移", false},
    {"edtabsup", "QLineEdit", "tsabsmouse", "10", false},
    {"edtabsdown", "QLineEdit", "tsabsmouse", "10", false},
    {"edtabsleft", "QLineEdit", "tsabsmouse", "10", false},
    {"edtabsright", "QLineEdit", "tsabsmouse", "10", false},
    {"grpwheel", "QGroupBox", "tsabsmouse", "滚轮", false},
    {"rbabsnone", "QRadioButton", "tsabsmouse", "无", false},
    {"rbAbsUpWheel", "QRadioButton", "tsabsmouse", "上滚", false},
    {"rbAbsDownWheel", "QRadioButton", "tsabsmouse", "下滚", false},
    {"edtAbsUpWheel", "QLineEdit", "tsabsmouse", "10", false},
    {"edtAbsDownWheel", "QLineEdit", "tsabsmouse", "10", false},
    {"grpabsmove", "QGroupBox", "tsabsmouse", "绝对坐标", false},
    {"chkabsmove", "QCheckBox", "tsabsmouse", "移动到", false},
    {"edtabsx", "QLineEdit", "tsabsmouse", "0", false},
    {"edtabsy", "QLineEdit", "tsabsmouse", "0", false},
    {"btnGetXY", "QPushButton", "tsabsmouse", "点选", false},
    {"Label19", "QLabel", "tsabsmouse", "屏幕分辨率 ", false},
    {"edtScrW", "QLineEdit", "tsabsmouse", "", false},
    {"Label20", "QLabel", "tsabsmouse", "* ", false},
    {"edtScrH", "QLineEdit", "tsabsmouse", "", false},

    {"edtStr", "QLineEdit", "TabSheet3", "12@ab +;", false},
    {"Label2", "QLabel", "TabSheet3", "(多键 )", false},
    {"Label14", "QLabel", "TabSheet3", " \\n表示回车符 ", false},
    {"Label15", "QLabel", "TabSheet3", " \\x表示十六进制HID码， 如F4写成\\x3D", false},
    {"Label24", "QLabel", "TabSheet3", "回车前加延时(单位0.1秒)   ", false},
    {"edtEnterDelay", "QLineEdit", "TabSheet3", "10", false},
    {"btnSetEnterDelay", "QPushButton", "TabSheet3", "设置", false},

    {"rgJoykey", "pinkeys::RadioGroup", "tsjoy", "按键", false},
    {"Label21", "QLabel", "tsjoy", "X", false},
    {"Label22", "QLabel", "tsjoy", "Y", false},
    {"Label23", "QLabel", "tsjoy", "Z", false},
    {"edtJoyX", "QLineEdit", "tsjoy", "0", false},
    {"edtJoyY", "QLineEdit", "tsjoy", "0", false},
    {"edtJoyZ", "QLineEdit", "tsjoy", "0", false},
    {"btnOpenCp", "QPushButton", "tsjoy", "打开控制面板游戏控制器测试  ", false},
    {"btnTouch", "QPushButton", "tsjoy", "btnTouch", true},

    {"Label8", "QLabel", "tspc", "此页功能使用的是软件模拟 需本软件运行配合", false},
    {"GroupBox2", "QGroupBox", "tspc", "添加操作 (*复杂操作建议自行写脚本或程序然后运行调用)", false},
    {"Label3", "QLabel", "tspc", "电脑操作", false},
    {"cbbOp", "QComboBox", "tspc", "鼠标点击坐标", false},
    {"Label4", "QLabel", "tspc", "参数", false},
    {"edtpara", "QLineEdit", "tspc", "0,0", false},
    {"Label11", "QLabel", "tspc", "延时 ", false},
    {"edtDelay", "QLineEdit", "tspc", "1000", false},
    {"Label12", "QLabel", "tspc", "毫秒", false},
    {"Button3", "QPushButton", "tspc", "添加", false},
    {"ListBox1", "pinkeys::ScriptList", "tspc", "", false},
    {"btnload", "QPushButton", "tspc", "文件加载", false},
    {"btnsavesc", "QPushButton", "tspc", "另存文件", false},
    {"btnClr", "QPushButton", "tspc", "清空所有", false},
    {"btndel", "QPushButton", "tspc", "删除操作", false},
    {"btnRun", "QPushButton", "tspc", "演示执行", false},
    {"ProgressBar1", "QProgressBar", "tspc", "", false},

    {"Label13", "QLabel", "tsabout", "键盘鼠标解决方案", false},
    {"Memo2", "QPlainTextEdit", "tsabout", "此设备内含鼠标键盘芯片，通过GPIO输入引脚触发模拟键盘按下", false},
    {"Button2", "QPushButton", "tsabout", "boot", true},
    {"Button4", "QPushButton", "tsabout", "LED", true},
    {"edtpin", "QLineEdit", "tsabout", "7", true},

    {"edtkeyinputdelay", "QLineEdit", "tsother", "0", false},
    {"btnsetinputdelay", "QPushButton", "tsother", "设置N秒内不响应按键", false},

    {"Label25", "QLabel", "tspi", "请先单独设置每个引脚，然后再点批量设置", false},
    {"btnpi", "QPushButton", "tspi", "批量设置", false},
};

// Puts one item before a numbered run, so the list has count + 1 entries: ("无", "F", 24) gives 无,
// F1, ... F24, 25 in all, and the number of an F key equals its index.
QStringList Numbered(const QString& first, const QString& prefix, int count) {
    QStringList items{first};
    for (int i = 1; i <= count; ++i)
        items << prefix + QString::number(i);
    return items;
}

// Qt Test runs the private slots in the order of their declaration and calls a slot's _data
// partner first to fill its rows. A failed check leaves only the current row or case, so later
// ones still run on the shared window.
class TestControlTree : public QObject {
    Q_OBJECT
    TestClock clock_;
    // Built from clock_, so it has to be declared after it: members are initialised in the order
    // of declaration.
    EventLog log_{clock_};
    TForm1* form_{};

    // Searches all levels below the window, so controls inside group boxes and pages are found
    // too. Null when no widget has the name.
    QWidget* control(const QString& name) const { return form_->findChild<QWidget*>(name); }

private slots:
    // The cases only read the window, so they share one.
    void initTestCase() { form_ = new TForm1(true, log_); }
    // Runs while log_ and clock_ still exist, so the window goes before the log it was given.
    void cleanupTestCase() { delete form_; }

    void window() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("TRV530"));
        QCOMPARE(form_->size(), QSize(540, 610));
        // A larger minimum would make the window grow past 540 x 610 as soon as a layout enforces
        // it.
        QVERIFY(form_->minimumWidth() <= 540 && form_->minimumHeight() <= 610);
        QCOMPARE(form_->uiIsChinese(), true);
    }

    void controls_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        // The table's strings are UTF-8 bytes, so the captions go through fromUtf8(); a Latin-1
        // conversion would garble the Chinese ones.
        for (const ControlRow& row : Controls)
            QTest::newRow(row.name) << QString::fromUtf8(row.kind) << QString::fromUtf8(row.page)
                                    << QString::fromUtf8(row.text) << row.hidden;
    }
    void controls() {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        QFETCH(QString, text);
        QFETCH(bool, hidden);
        // The tag set by newRow() comes back here as the name to look for, so a renamed control
        // fails at the lookup with its name in the message.
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        QWidget* w = control(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
        QCOMPARE(WidgetText(w), text);
        // isHidden() and not !isVisible(): the window is not shown, so isVisible() would be false
        // for every control, whereas isHidden() tells only whether the control itself was hidden.
        QCOMPARE(w->isHidden(), hidden);
        if (page.isEmpty()) {
            // isAncestorOf() counts a widget as its own ancestor, so the tab set needs the
            // exception for its own row.
            QVERIFY(w == form_->PageControl1 || !form_->PageControl1->isAncestorOf(w));
        } else {
            QWidget* pageWidget = control(page);
            // An ancestor at any depth will do: chkCtrl passes for TabSheet1 even if it sits in a
            // group box on that page.
            QVERIFY(pageWidget && pageWidget->isAncestorOf(w));
        }
    }

    // Every public control member points at the control of its own name.
    void membersAreNamed() {
        const QList<QWidget*> members{form_->DevListBox,  form_->cbbPIN,         form_->Memo1,
                                      form_->RadioGroup1, form_->rbAbsDownWheel, form_->ListBox1,
                                      form_->edtpin,      form_->btnpi};
        // A search by the member's own name must lead back to the same object. It fails for an
        // unnamed control, or when another control of that name is found first.
        for (QWidget* w : members)
            QCOMPARE(control(w->objectName()), w);
        // The loop alone would pass if two members were swapped, as each would still find itself.
        // These two lines tie a member to a literal name.
        QCOMPARE(form_->cbbPIN->objectName(), QStringLiteral("cbbPIN"));
        QCOMPARE(form_->rbAbsDownWheel->objectName(), QStringLiteral("rbAbsDownWheel"));
    }

    // The index counts from 0, with -1 for nothing selected. For cbbPIN 2 is "3 P15", the text the
    // controls table expects to see in the box.
    void items_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("index");
        QTest::newRow("cbbPIN") << QStringList{"1 P32", "2 P14", "3 P15", "4 P16", "5 P17",
                                               "6 P31", "7 P30", "8 P11", "9 P33", "10 P34"}
                                << 2;
        QTest::newRow("cbbIntype") << QStringList{"低电平", "高电平", "上升沿", "下降沿", "上下边沿", "禁用"}
                                   << 3;
        QTest::newRow("cbbkbdtype") << QStringList{"低电平触发（支持连按）", "下降沿触发 （单次点动）",
                                                   "上下边沿触发（开关型）"}
                                    << -1;
        // No item is selected although the box starts with the text 鼠标点击坐标, which is the name of
        // item 2: text and selection are separate in an editable combo box.
        QTest::newRow("cbbOp") << QStringList{"运行程序", "按下键盘", "鼠标点击坐标", "打开文件/网址",
                                              "无操作"}
                               << -1;
        QTest::newRow("RadioGroup1") << QStringList{"无",     "回车", "ESC",    "Delete", "Backspace",
                                                    "Insert", "Home", "End",    "Prtsc",  "Power",
                                                    "空格",   "Tab",  "上一页", "下一页", "左",
                                                    "右",     "上",   "下"}
                                     << 0;
        // 25 radio buttons, from 无 to F24.
        QTest::newRow("rgfn") << Numbered("无", "F", 24) << 0;
        QTest::newRow("rgmm") << QStringList{"静音",     "音量减 ",   "音量加 ",      "下一首 ",
                                             "上一首 ",  "停止 ",     "暂停/播放  ",  "快进",
                                             "快退",     "sleep睡眠", "POWEROFF关机", "安卓HOME",
                                             "安卓MENU", "安卓BACK",  "计算器",       "自定义"}
                              << 0;
        QTest::newRow("rgmouse") << QStringList{"无", "左键", "中键", "右键"} << 0;
        QTest::newRow("rbabsmouse") << QStringList{"无", "左键", "中键", "右键", "X1", "X2"} << 0;
        QTest::newRow("rgJoykey") << Numbered("无", "按钮", 16) << 0;
        QTest::newRow("ListBox1") << QStringList{"运行程序 |notepad|2000", "按下键盘 |a|100",
                                                 "按下键盘 |[ENTER]|100", "鼠标点击坐标 |333,290|1",
                                                 "打开文件/网址 |https://www.example.com|100"}
                                  << -1;
        // No device is listed, as nothing has searched for one in this window.
        QTest::newRow("DevListBox") << QStringList{} << -1;
    }
    void items() {
        QFETCH(QStringList, items);
        QFETCH(int, index);
        QWidget* w = control(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(w);
        // The same two helpers read combo boxes, radio groups and lists, so one case serves all
        // these kinds of control.
        QCOMPARE(WidgetItems(w), items);
        QCOMPARE(WidgetIndex(w), index);
    }

    // The number of columns fixes how the radio buttons wrap: the 25 of rgfn in 5 columns need 5
    // rows, the 16 of rgmm in 2 columns need 8.
    void radioGroupColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("RadioGroup1") << 5;
        QTest::newRow("rgfn") << 5;
        QTest::newRow("rgmm") << 2;
        QTest::newRow("rgJoykey") << 2;
    }
    void radioGroupColumns() {
        QFETCH(int, columns);
        auto* grid =
            qobject_cast<QGridLayout*>(control(QString::fromUtf8(QTest::currentDataTag()))->layout());
        // The cast gives null for any other kind of layout, so this also demands that the group
        // uses a grid.
        QVERIFY(grid);
        QCOMPARE(grid->columnCount(), columns);
    }

    // rbabsmovenone and rbabsnone are on the same page and both have to be on, so movement and
    // wheel must be separate exclusive groups; within a single one, checking the second would
    // clear the first.
    void checkedAtStart() {
        const QList<QAbstractButton*> on{form_->rbmovenone, form_->rbabsmovenone, form_->rbabsnone};
        const QList<QAbstractButton*> off{form_->rbup,    form_->rbdownwheel, form_->rbAbsUpWheel,
                                          form_->chkCtrl, form_->chkAlt,      form_->chkShift,
                                          form_->chkWin,  form_->chkabsmove};
        for (QAbstractButton* button : on)
            QVERIFY2(button->isChecked(), qPrintable(button->objectName()));
        for (QAbstractButton* button : off)
            QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    }

    // The limits are in characters: with 3 a step field takes up to 999, and edtInput holds a
    // single key.
    void maxLength_data() {
        QTest::addColumn<int>("maxLength");
        QTest::newRow("edtInput") << 1;
        QTest::newRow("edtStr") << 8;
        for (const char* name :
             {"edtup", "edtdown", "edtleft", "edtright", "edtupwheel", "edtdownwheel", "edtabsup",
              "edtabsdown", "edtabsleft", "edtabsright", "edtAbsUpWheel", "edtAbsDownWheel"})
            QTest::newRow(name) << 3;
        // 32767 is QLineEdit's default, so this row says that the HID field has no limit of its
        // own.
        QTest::newRow("edtHID") << 32767;
    }
    void maxLength() {
        QFETCH(int, maxLength);
        auto* edit = qobject_cast<QLineEdit*>(control(QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), maxLength);
    }

    // The index counts hidden tabs as well: tspc is 6 although tsabsmouse and tsjoy before it are
    // not shown. Code that picks a page by number depends on this order.
    void pages_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::newRow("TabSheet1") << 0 << "键盘" << true;
        QTest::newRow("tsmk") << 1 << "多媒体/消费电子" << true;
        QTest::newRow("tsmouse") << 2 << "鼠标" << true;
        QTest::newRow("tsabsmouse") << 3 << "绝对坐标鼠标" << false;
        QTest::newRow("TabSheet3") << 4 << "字符串（多键）" << true;
        QTest::newRow("tsjoy") << 5 << "游戏杆" << false;
        QTest::newRow("tspc") << 6 << "电脑软件操作" << true;
        QTest::newRow("tsabout") << 7 << "技术支持" << false;
        QTest::newRow("tsother") << 8 << "其他设置" << false;
        QTest::newRow("tspi") << 9 << "批量设置" << true;
    }
    void pages() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QTabWidget* tabs = form_->PageControl1;
        // All ten pages exist in the tab set; the four marked false have only their tabs hidden,
        // so their controls can still be found and tested.
        QCOMPARE(tabs->count(), 10);
        QCOMPARE(tabs->widget(index)->objectName(), QString::fromUtf8(QTest::currentDataTag()));
        QCOMPARE(tabs->tabText(index), caption);
        QCOMPARE(tabs->isTabVisible(index), visible);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void hintsAndLooks() {
        QCOMPARE(form_->cbbPIN->toolTip(), QStringLiteral("按下按键软件会提示是第几路并自动选择"));
        QCOMPARE(form_->edtHID->toolTip(), QStringLiteral("可手动输入HID码实现任意按键"));
        // One line for each trigger mode, in the order of the items of cbbkbdtype. Comparing them
        // as a list also fixes their number at three.
        const QStringList kbdHint = form_->cbbkbdtype->toolTip().split(u'\n');
        QCOMPARE(kbdHint, (QStringList{"低电平触发，一直按着一直输入和电脑键盘类似 默认为此模式",
                                       "下降沿触发，一直按着只会触发一次键盘输入，脚踏开关等可以用此种模式",
                                       "边沿触发模式，按下和松开按键都会触发一次，接开关型可以用此种模式"}));
        for (QComboBox* combo : {form_->cbbPIN, form_->cbbIntype, form_->cbbkbdtype, form_->cbbOp})
            QVERIFY2(combo->isEditable(), qPrintable(combo->objectName()));
        // The box is hidden as well, by its row in the controls table; the two states are
        // independent and both are checked.
        QVERIFY(!form_->cbbIntype->isEnabled());

        // The colours are tested by their relations, not by exact values, so a slightly different
        // shade passes. For example 192,220,192 has green in front and a lightness of (220 + 192)
        // / 2 = 206; white fails, since its green is not above its red.
        const QColor paleGreen = form_->cbbPIN->palette().color(QPalette::Base);
        QVERIFY(paleGreen.green() > paleGreen.red() && paleGreen.green() > paleGreen.blue());
        QVERIFY(paleGreen.lightness() > 160);
        // A darker green for text: 0,128,0 passes, the pale green of a field does not, because its
        // red and blue are far above 60.
        const QColor green = form_->Button1->palette().color(QPalette::ButtonText);
        QVERIFY(green.green() > 100 && green.red() < 60 && green.blue() < 60);
        // Without this flag a label does not paint its palette's window colour, and the blue
        // tested next would never be seen.
        QVERIFY(form_->Label8->autoFillBackground());
        const QColor lightBlue = form_->Label8->palette().color(QPalette::Window);
        QVERIFY(lightBlue.blue() > lightBlue.red() && lightBlue.lightness() > 160);

        QCOMPARE(form_->ProgressBar1->minimum(), 0);
        QCOMPARE(form_->ProgressBar1->maximum(), 100);
        QCOMPARE(form_->ProgressBar1->value(), 0);
        QVERIFY(form_->Memo1->isReadOnly());
        QCOMPARE(form_->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // "设置键值" is drawn in bold: about as much green ink as the font's bold weight draws, clearly more
    // than its regular weight.
    void setKeysCaptionIsBold() {
        // The weight is measured from pixels, not read from the font, so it counts what is really
        // drawn. Three readings are compared: a plain button in the regular font, the same one in
        // bold, and the window's button as it paints itself.
        QPushButton* button = form_->Button1;
        // With a reference button it is drawn in the given font; with nullptr the window's own
        // button is drawn as it is and the font argument is ignored.
        const auto inkOf = [button](const QFont& font, QPushButton* reference) {
            QPushButton* drawn = reference ? reference : button;
            if (reference) {
                reference->setFont(font);
                // Same colours and same size, so that the font is the only difference between the
                // readings.
                reference->setPalette(button->palette());
                reference->resize(button->size());
            }
            // grab() renders a widget into a pixmap even when it is not on the screen.
            const QImage image = drawn->grab().toImage();
            // A grey pixel adds 0 and a caption pixel of 0,128,0 adds 128 + 128 = 256. An edge
            // pixel halfway to a face of 240,240,240 is 120,184,120 and adds 64 + 64 = 128, so
            // smoothed edges count in proportion.
            int ink = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Green over the button's grey face: the caption's pixels, faint edges included.
                    ink += std::max(0, c.green() - c.red()) + std::max(0, c.green() - c.blue());
                }
            }
            return ink;
        };
        // The shared window has not been shown, so the button is given the size its caption needs;
        // the reference button takes over this size.
        button->resize(button->sizeHint());
        // Has no parent, so it never becomes part of the shared window and goes at the end of the
        // case.
        QPushButton plain(button->text());
        QFont boldFont = button->font();
        boldFont.setBold(true);
        // Uses the button's own font(). If that were bold, both reference readings would be equal
        // and the 5/4 bound below would fail, so the extra weight is expected to come from how the
        // button paints, not from its font().
        const int regular = inkOf(button->font(), &plain);
        const int boldFace = inkOf(boldFont, &plain);
        const int shown = inkOf(button->font(), nullptr);
        // Guards the ratios below: without green ink they would compare zeros and say nothing
        // about the weight.
        QVERIFY2(regular > 0, "the caption draws no green ink");
        // With regular 1000 and bold face 1500, shown must be above 1250 and above 1125 but below
        // 2250. The first bound rules out regular weight; the other two allow for a bold drawn in
        // another way than the font's bold face.
        QVERIFY2(shown > regular * 5 / 4 && shown > boldFace * 3 / 4 && shown < boldFace * 3 / 2,
                 qPrintable(QStringLiteral("ink: regular %1, bold face %2, shown %3")
                                .arg(regular)
                                .arg(boldFace)
                                .arg(shown)));
    }

    // A screen reader announces each field by what the window shows beside it.
    void accessibleNames_data() {
        // The label whose buddy the field must be, or an empty string for a field that takes its
        // name from something else, as edtup does from the caption of its radio button.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("edtDevid") << "Label6"
                                  << "设备ID：";
        QTest::newRow("cbbPIN") << "Label10"
                                << "引脚";
        // The label's text ends in a space that the name does not have; the same holds for
        // edtEnterDelay and edtDelay. A name copied unchanged from the label would fail.
        QTest::newRow("edtIRcode") << "Label18"
                                   << "红外码(按遥控器输入)";
        QTest::newRow("edtInput") << "Label1"
                                  << "数字/字母/符号";
        QTest::newRow("edtHID") << "Label5"
                                << "按键HID码";
        QTest::newRow("edtStr") << "Label2"
                                << "(多键 )";
        QTest::newRow("edtEnterDelay") << "Label24"
                                       << "回车前加延时(单位0.1秒)";
        QTest::newRow("edtJoyY") << "Label22"
                                 << "Y";
        QTest::newRow("cbbOp") << "Label3"
                               << "电脑操作";
        QTest::newRow("edtDelay") << "Label11"
                                  << "延时";
        QTest::newRow("edtup") << ""
                               << "上移";
        QTest::newRow("edtAbsDownWheel") << ""
                                         << "下滚";
        QTest::newRow("DevListBox") << ""
                                    << "设备列表";
        QTest::newRow("Memo1") << ""
                               << "事件日志";
    }
    void accessibleNames() {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QWidget* w = control(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(w);
        QCOMPARE(w->accessibleName(), name);
        // The buddy link is checked apart from the name, since a name can be set without it; the
        // link also makes a label's mnemonic move the focus to the field.
        if (!label.isEmpty())
            QCOMPARE(qobject_cast<QLabel*>(control(label))->buddy(), w);
    }
    // Covers the fields for which accessibleNames() has no row, so a newly added field without a
    // name is caught here with no table to extend.
    void everyFieldHasAnAccessibleName() {
        QList<QWidget*> fields;
        for (QWidget* w : form_->findChildren<QWidget*>()) {
            // Text to type, boxes to choose from and lists. Memo1 and Memo2 are QPlainTextEdit and
            // fall under none of the three; accessibleNames() checks Memo1.
            const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QAbstractItemView*>(w);
            // The edit inside an editable combo box is announced as the combo box.
            if (field && !qobject_cast<QComboBox*>(w->parentWidget()))
                fields << w;
        }
        // Keeps the loop below from passing on too few widgets. The controls table has 30 line
        // edits and 4 combo boxes, which with DevListBox and ListBox1 make 36. Removing a field
        // means lowering this number.
        QVERIFY(fields.size() >= 36);
        for (QWidget* w : fields)
            QVERIFY2(!w->accessibleName().trimmed().isEmpty(), qPrintable(w->objectName()));
        // Assistive technology reaches a combo box's edit field and list as objects of their own.
        for (QComboBox* combo : form_->findChildren<QComboBox*>()) {
            // Only an editable combo box has a line edit; for others the pointer is null.
            if (combo->lineEdit())
                QCOMPARE(combo->lineEdit()->accessibleName(), combo->accessibleName());
            QCOMPARE(combo->view()->accessibleName(), combo->accessibleName());
        }
    }

    // A page is measured when it is first shown; the tab set is as large from the first paint on as
    // every page needs, so that a page shown later moves nothing.
    void pagesShownLaterMoveNothing_data() {
        // Build and language vary independently, which gives four rows: caption widths differ
        // between them, and with them the space the pages need.
        QTest::addColumn<bool>("chineseBuild");
        QTest::addColumn<UiLanguage>("language");
        QTest::newRow("Chinese") << true << UiLanguage::Chinese;
        QTest::newRow("English") << true << UiLanguage::English;
        QTest::newRow("English build") << false << UiLanguage::English;
        QTest::newRow("English build, Chinese") << false << UiLanguage::Chinese;
    }
    void pagesShownLaterMoveNothing() {
        QFETCH(bool, chineseBuild);
        QFETCH(UiLanguage, language);
        // The window as the program makes it: every caption in the language, the hidden pages' too.
        QVERIFY(pinkeys::InstallUiLanguage(*qApp, language));
        // The language belongs to the whole application, and a failed check returns from the
        // middle of this case. The guard puts Chinese back on every way out. It is declared before
        // the form, so the form is destroyed first and is not retranslated.
        const auto chineseAgain = qScopeGuard([] { pinkeys::InstallUiLanguage(*qApp, UiLanguage::Chinese); });
        // A window of its own, since the shared one has its build and captions fixed and must stay
        // unshown for the other cases.
        TForm1 form(chineseBuild, log_);
        // Has to come before show(): the sizes recorded below must already allow for the English
        // captions.
        if (!chineseBuild)
            form.ApplyEnglishCaptions();
        form.show();
        // Before the window is exposed its layouts may not have their final sizes, and the three
        // values recorded next would be wrong as a reference.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTabWidget* pages = form.PageControl1;
        // The state with only the first page shown. Every later page is compared with these
        // values, so any growth of the tab set, the page area or the window's minimum shows up.
        const QRect tabSet = pages->geometry();
        const QSize pageArea = pages->currentWidget()->size();
        const QSize minimum = form.minimumSize();
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            // What the page's controls need, measured whether or not the page has been shown.
            const QSize hint = page->layout()->totalSizeHint();
            const QSize needed = page->layout()->totalMinimumSize();
            // Demanded of the pages with hidden tabs too, which is why it stands before the skip:
            // such a page would fit at once if its tab were made visible.
            QVERIFY2(needed.width() <= pageArea.width() && needed.height() <= pageArea.height(),
                     qPrintable(page->objectName()));
            // A hidden tab has no place in the bar that could be clicked.
            if (!pages->isTabVisible(i))
                continue;
            // For a visible page the preferred height must fit as well, not just the minimum. The
            // preferred width is left free, since a page may be narrower than its controls would
            // like.
            QVERIFY2(hint.height() <= pageArea.height(), qPrintable(page->objectName()));
            // A real click on the middle of the tab takes the user's way to the page, through the
            // tab bar's own event handling. tabRect() is in the tab bar's coordinates, which is
            // what mouseClick() expects for that widget.
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            QCOMPARE(pages->currentWidget(), page);
            // Layout changes caused by the first showing of a page are posted as events. They have
            // to be handled before the comparison, or a move would go unseen until the next round.
            QCoreApplication::processEvents();
            QCOMPARE(pages->geometry(), tabSet);
            QCOMPARE(page->size(), pageArea);
            QCOMPARE(form.minimumSize(), minimum);
            // The page's controls are laid out in it.
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Only direct children are looked at, because their geometry is in the page's
                // coordinates and can be compared with page->rect(). Controls hidden on purpose
                // take no space and are passed over.
                if (control->isVisibleTo(page))
                    QVERIFY2(!control->geometry().isEmpty() && page->rect().contains(control->geometry()),
                             qPrintable(control->objectName()));
            }
        }
    }
};

} // namespace

// Returns the result of qExec(), which is 0 when every case passed, so the caller can combine it
// with the results of other test classes.
int RunControlTreeTests(int argc, char** argv) {
    TestControlTree test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestControlTree.moc"
