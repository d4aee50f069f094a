// The pages of PageControl1 and their controls.
#include "ui/TForm1.h"

#include "core/ScriptOperation.h"
#include "i18n/UiLanguage.h"
#include "ui/CompactTabStyle.h"
#include "ui/ControlFactory.h"
#include "ui/RadioGroup.h"
#include "ui/ScriptList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace pinkeys {
namespace {

// Offset edits of the pointer pages: three digits wide.
constexpr int StepEditWidth = 48;

// Item 0 is selected at once, so a group starts with a definite choice. In the groups whose list
// opens with "无" that means nothing is chosen; rgmm has no such entry and starts on its first key,
// mute. The name passes through fromLatin1, so it must stay within Latin-1.
RadioGroup* MakeRadioGroup(QWidget* parent, const char* name, const QString& caption,
                           const QStringList& items, int columns) {
    auto* group = new RadioGroup(caption, items, columns, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setItemIndex(0);
    return group;
}

// Puts `first` at index 0 and the numbered entries after it, so an entry's index equals its number
// and the list holds count + 1 items. With count 16 and the prefix "按钮" the result has 17 items,
// and index 3 reads "按钮3". A count of zero or less leaves `first` alone.
QStringList Numbered(const QString& first, const QString& prefix, int count) {
    QStringList items{first};
    for (int i = 1; i <= count; ++i)
        items << prefix + QString::number(i);
    return items;
}

// Starts the edit at "10". The width is capped because a line edit otherwise grows with its grid
// column, which would pull it wide beside its short radio caption.
QLineEdit* MakeStepEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = MakeEdit(parent, name, QStringLiteral("10"), 3);
    edit->setMaximumWidth(StepEditWidth);
    return edit;
}

// A page of PageControl1. Measuring a page lays out the text of every control on it, which is most of
// the cost of a start; the tab widget takes its size from the largest page. So a page that is not one
// of the largest counts as empty until it is first shown: the window's first paint measures only the
// pages it needs, and a page measured later changes nothing, being no larger than those.
class TabPage : public QWidget {
public:
    // Built without a parent: addTab in BuildPages hands the page to the tab widget, which then
    // owns it.
    explicit TabPage(bool measured) : measured_(measured) {}

    // The tab widget takes the maximum over its pages, so a hint of 0 by 0 adds nothing to it.
    // Both hints must answer alike: if only one were cut short, the other would still lay out
    // every control on the page when the window's minimum or preferred size is asked for.
    QSize sizeHint() const override { return measured_ ? QWidget::sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return measured_ ? QWidget::minimumSizeHint() : QSize(0, 0); }

protected:
    // The flag is set before updateGeometry, so that when the parent layout asks for the hints
    // again it gets the real ones; in the other order an immediate query could still see an empty
    // page. Later shows skip this, as the page then reports its true size for good.
    void showEvent(QShowEvent* event) override {
        if (!measured_) {
            measured_ = true;
            updateGeometry();
        }
        QWidget::showEvent(event);
    }

private:
    bool measured_;
};

// Installs the layout on the page through the constructor, so the page owns it and callers only
// fill it. A widget holds one layout at a time: a builder that sets up its own grid or row on the
// page must not call this too.
QVBoxLayout* PageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    return layout;
}

} // namespace

// Creates the tab widget, then empty pages, then their contents, and only at the end hides tabs
// and places the whole set in the window. The window must already have a layout when this runs,
// because the last line adds to it without a check.
void TForm1::BuildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab widget has already made its tab bar, so the lookup finds it. The style is put on the
    // bar alone and before any tab is added, so no tab is measured with the default style first.
    auto* tabBar = PageControl1->findChild<QTabBar*>();
    tabBar->setStyle(new CompactTabStyle(tabBar));
    // The keyboard page is the widest and the one shown first, the PC page the tallest; the English build
    // hides the PC page, and the hidden absolute-mouse page, which still sets the tab set's least height,
    // is then taller than any page shown. Only these are measured from the start (TestControlTree checks
    // that the others are smaller, in either build and language).
    const struct {
        // Address of the window's member, not its value: the table is filled while those members
        // are still null, and the loop below writes each new page through it.
        QWidget** page;
        const char* name;
        QString caption;
        bool measured;
    } pages[] = {
        {&TabSheet1, "TabSheet1", tr("键盘"), true},
        {&tsmk, "tsmk", tr("多媒体/消费电子"), false},
        {&tsmouse, "tsmouse", tr("鼠标"), false},
        {&tsabsmouse, "tsabsmouse", tr("绝对坐标鼠标"), !uiIsChinese_},
        {&TabSheet3, "TabSheet3", tr("字符串（多键）"), false},
        {&tsjoy, "tsjoy", tr("游戏杆"), false},
        {&tspc, "tspc", tr("电脑软件操作"), true},
        {&tsabout, "tsabout", tr("技术支持"), false},
        {&tsother, "tsother", tr("其他设置"), false},
        {&tspi, "tspi", tr("批量设置"), false},
    };
    // The captions once every page is in: the tab bar measures all its tabs at each insert.
    for (const auto& entry : pages) {
        *entry.page = new TabPage(entry.measured);
        (*entry.page)->setObjectName(QString::fromLatin1(entry.name));
        // Tabs are appended in table order, which is what gives the pages their fixed indexes,
        // TabSheet1 at 0 up to tspi at 9. Moving a table row changes the index of that page and of
        // its neighbours. The empty caption is filled in below.
        PageControl1->addTab(*entry.page, QString());
    }
    // Tab i and row i of the table belong together because nothing but the loop above has added
    // tabs. A tab added elsewhere before this point would shift the captions or run past the
    // table.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, pages[i].caption);
    // Each builder parents its controls to its page member, so all of them have to follow the loop
    // that creates the pages.
    BuildKeyboardPage();
    BuildConsumerPage();
    BuildMousePage();
    BuildAbsMousePage();
    BuildStringPage();
    BuildJoystickPage();
    BuildPcPage();
    BuildAboutPage();
    BuildOtherPage();
    BuildBatchPage();
    // These pages are built in full before their tabs are hidden, so code that reads their
    // controls finds valid pointers and the starting values. A hidden tab keeps its index: tspi
    // stays at 9 although four tabs before it are out of sight.
    for (QWidget* hidden : {tsabsmouse, tsjoy, tsabout, tsother})
        PageControl1->setTabVisible(PageControl1->indexOf(hidden), false);
    PageControl1->setCurrentIndex(0);
    layout()->addWidget(PageControl1);
}

// Controls are made first with their final parents and arranged afterwards, so the layouts only
// position them. The same pattern runs through the other page builders.
void TForm1::BuildKeyboardPage() {
    grpkey = MakeGroup(TabSheet1, "grpkey", tr("按键设置（支持所有按键）"));
    PageLayout(TabSheet1)->addWidget(grpkey);

    Label1 = MakeLabel(grpkey, "Label1", tr("数字/字母/符号"));
    edtInput = MakeEdit(grpkey, "edtInput", {}, 1);
    edtInput->setMaximumWidth(StepEditWidth);
    Label7 = MakeLabel(grpkey, "Label7", QStringLiteral("+  "));
    GroupBox1 = MakeGroup(grpkey, "GroupBox1", tr("组合键"));
    // Check boxes rather than radio buttons, because modifiers combine: Ctrl and Shift can be on
    // together, while RadioGroup1 and rgfn each hold one choice.
    chkCtrl = MakeCheckBox(GroupBox1, "chkCtrl", QStringLiteral("Ctrl"));
    chkAlt = MakeCheckBox(GroupBox1, "chkAlt", QStringLiteral("Alt"));
    chkShift = MakeCheckBox(GroupBox1, "chkShift", QStringLiteral("Shift"));
    chkWin = MakeCheckBox(GroupBox1, "chkWin", QStringLiteral("WIN"));
    auto* modifiers = new QVBoxLayout(GroupBox1);
    modifiers->setContentsMargins(6, 2, 6, 2);
    modifiers->setSpacing(0);
    AddRow(modifiers, {chkCtrl, chkAlt, chkShift, chkWin});

    // An item's position is its identity: ApplyEnglishCaptions replaces captions by index, from 0
    // for none to 17 for down. A key inserted in the middle would shift the later ones, and the
    // English texts would land on the wrong keys; a new key belongs at the end, or the table there
    // must change with it.
    RadioGroup1 = MakeRadioGroup(grpkey, "RadioGroup1", tr("特殊按键"),
                                 {tr("无"), tr("回车"), QStringLiteral("ESC"), QStringLiteral("Delete"),
                                  QStringLiteral("Backspace"), QStringLiteral("Insert"),
                                  QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("Prtsc"),
                                  QStringLiteral("Power"), tr("空格"), QStringLiteral("Tab"), tr("上一页"),
                                  tr("下一页"), tr("左"), tr("右"), tr("上"), tr("下")},
                                 5);
    // The index doubles as the F number: 0 is none, 12 is F12 and 24 is F24, the last of 25 items.
    rgfn = MakeRadioGroup(grpkey, "rgfn", QStringLiteral("Fn"), Numbered(tr("无"), "F", 24), 5);
    Label5 = MakeLabel(grpkey, "Label5", tr("按键HID码"));
    edtHID = MakeEdit(grpkey, "edtHID");
    edtHID->setToolTip(tr("可手动输入HID码实现任意按键"));
    // Label7 holds just a plus sign and names nothing, so only the two real captions are tied to
    // their edits.
    NameAfter(Label1, edtInput);
    NameAfter(Label5, edtHID);

    // `left`, `right` and `hidRow` start without an owner; addLayout further down gives each to
    // its enclosing layout, and through that to grpkey. One that was never added would leak.
    auto* left = new QVBoxLayout;
    AddRow(left, {Label1, edtInput, Label7, GroupBox1});
    auto* hidRow = new QHBoxLayout;
    AddRow(hidRow, {Label5, edtHID});
    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroup1);
    right->addWidget(rgfn);
    right->addLayout(hidRow);
    right->addStretch(1);
    auto* columns = new QHBoxLayout(grpkey);
    columns->setContentsMargins(4, 2, 4, 4);
    columns->setSpacing(4);
    columns->addLayout(left);
    // The stretch factor of 1 against 0 sends spare width to the radio groups, while the left
    // column keeps its natural width.
    columns->addLayout(right, 1);
}

void TForm1::BuildConsumerPage() {
    // The first nine items are the ones ApplyEnglishCaptions renames by position, so their order
    // is tied to its list. The last item, index 15, has the same caption as Label16, the label of
    // the edit for a custom code.
    rgmm =
        MakeRadioGroup(tsmk, "rgmm", {},
                       {tr("静音"), tr("音量减 "), tr("音量加 "), tr("下一首 "), tr("上一首 "), tr("停止 "),
                        tr("暂停/播放  "), tr("快进"), tr("快退"), tr("sleep睡眠"), tr("POWEROFF关机"),
                        tr("安卓HOME"), tr("安卓MENU"), tr("安卓BACK"), tr("计算器"), tr("自定义")},
                       2);
    edtmmhid = MakeEdit(tsmk, "edtmmhid");
    Label16 = MakeLabel(tsmk, "Label16", tr("自定义"));
    Label17 = MakeLabel(tsmk, "Label17", QStringLiteral("Label17"));
    // Both labels share one place; the caption label is opaque and lies on top, as the window shows it.
    Label16->setAutoFillBackground(true);
    // Keeps the covering caption at least as wide as the text beneath it; a shorter translation
    // could otherwise leave part of Label17 in view.
    Label16->setMinimumWidth(Label17->sizeHint().width());
    NameAfter(Label16, edtmmhid);

    auto* custom = new QGridLayout;
    custom->addWidget(edtmmhid, 0, 0);
    custom->addWidget(Label17, 0, 1);
    custom->addWidget(Label16, 0, 1);
    // Column 2 and row 1 hold nothing and take all the slack, which keeps the edit and its label
    // together in the upper left corner.
    custom->setColumnStretch(2, 1);
    custom->setRowStretch(1, 1);
    // Label17 was created later and would therefore be painted above Label16; raising reverses
    // that order.
    Label16->raise();
    auto* page = new QHBoxLayout(tsmk);
    page->addWidget(rgmm, 0, Qt::AlignTop);
    page->addLayout(custom, 1);
}

void TForm1::BuildMousePage() {
    // The button choice is a group of its own, apart from the radio buttons in GroupBox3, so a
    // button and a movement can be selected at the same time.
    rgmouse =
        MakeRadioGroup(tsmouse, "rgmouse", tr("按键"), {tr("无"), tr("左键"), tr("中键"), tr("右键")}, 1);
    GroupBox3 = MakeGroup(tsmouse, "GroupBox3", tr("移动"));
    rbmovenone = MakeRadio(GroupBox3, "rbmovenone", tr("无"));
    // Radio buttons with the same parent exclude one another, and none is checked by itself.
    // Checking this one gives GroupBox3 a defined start. The wheel choices share the parent, so on
    // this page scrolling and moving rule each other out.
    rbmovenone->setChecked(true);
    rbup = MakeRadio(GroupBox3, "rbup", tr("上移"));
    rbdown = MakeRadio(GroupBox3, "rbdown", tr("下移"));
    rbleft = MakeRadio(GroupBox3, "rbleft", tr("左移"));
    rbright = MakeRadio(GroupBox3, "rbright", tr("右移"));
    rbupwheel = MakeRadio(GroupBox3, "rbupwheel", tr("上滚"));
    rbdownwheel = MakeRadio(GroupBox3, "rbdownwheel", tr("下滚"));
    edtup = MakeStepEdit(GroupBox3, "edtup");
    edtdown = MakeStepEdit(GroupBox3, "edtdown");
    edtleft = MakeStepEdit(GroupBox3, "edtleft");
    edtright = MakeStepEdit(GroupBox3, "edtright");
    edtupwheel = MakeStepEdit(GroupBox3, "edtupwheel");
    edtdownwheel = MakeStepEdit(GroupBox3, "edtdownwheel");

    auto* moves = new QGridLayout(GroupBox3);
    moves->setVerticalSpacing(2);
    moves->addWidget(rbmovenone, 0, 0);
    const std::pair<QRadioButton*, QLineEdit*> steps[] = {
        {rbup, edtup},       {rbdown, edtdown},       {rbleft, edtleft},
        {rbright, edtright}, {rbupwheel, edtupwheel}, {rbdownwheel, edtdownwheel}};
    // Row 0 is taken by rbmovenone, which has no edit. The increment sits in the second addWidget,
    // so both controls of a pair land in one row: rbup and edtup in row 1, rbdownwheel and
    // edtdownwheel in row 6. Swapping the two calls would push each radio button one row below its
    // edit.
    int row = 1;
    for (const auto& [radio, edit] : steps) {
        moves->addWidget(radio, row, 0);
        moves->addWidget(edit, row++, 1);
        // The radio button serves as the edit's caption, so when the English build renames rbup to
        // "up", the name of edtup goes with it.
        NameAfter(radio, edit);
    }
    // After six pairs `row` is 7, the first empty row, which takes any spare height so the pairs
    // stay close together.
    moves->setRowStretch(row, 1);

    auto* page = new QHBoxLayout(tsmouse);
    page->addWidget(rgmouse, 0, Qt::AlignTop);
    page->addWidget(GroupBox3, 0, Qt::AlignTop);
    page->addStretch(1);
}

void TForm1::BuildAbsMousePage() {
    // Three separate exclusive sets stand on this page: this one, GroupBox4 and grpwheel. One
    // choice from each can hold at once, and chkabsmove is independent of them.
    rbabsmouse = MakeRadioGroup(
        tsabsmouse, "rbabsmouse", tr("按键"),
        {tr("无"), tr("左键"), tr("中键"), tr("右键"), QStringLiteral("X1"), QStringLiteral("X2")}, 1);
    GroupBox4 = MakeGroup(tsabsmouse, "GroupBox4", tr("相对移动"));
    rbabsmovenone = MakeRadio(GroupBox4, "rbabsmovenone", tr("无"));
    rbabsmovenone->setChecked(true);
    rbabsup = MakeRadio(GroupBox4, "rbabsup", tr("上移"));
    rbabsdown = MakeRadio(GroupBox4, "rbabsdown", tr("下移"));
    rbabsleft = MakeRadio(GroupBox4, "rbabsleft", tr("左移"));
    rbabsright = MakeRadio(GroupBox4, "rbabsright", tr("右移"));
    edtabsup = MakeStepEdit(GroupBox4, "edtabsup");
    edtabsdown = MakeStepEdit(GroupBox4, "edtabsdown");
    edtabsleft = MakeStepEdit(GroupBox4, "edtabsleft");
    edtabsright = MakeStepEdit(GroupBox4, "edtabsright");
    auto* moves = new QGridLayout(GroupBox4);
    moves->setVerticalSpacing(2);
    moves->addWidget(rbabsmovenone, 0, 0);
    const std::pair<QRadioButton*, QLineEdit*> steps[] = {
        {rbabsup, edtabsup}, {rbabsdown, edtabsdown}, {rbabsleft, edtabsleft}, {rbabsright, edtabsright}};
    int row = 1;
    for (const auto& [radio, edit] : steps) {
        moves->addWidget(radio, row, 0);
        moves->addWidget(edit, row++, 1);
        NameAfter(radio, edit);
    }

    // Unlike on the mouse page, the wheel has its own parent here, so a scroll can be combined
    // with a movement from GroupBox4. It also needs its own checked "无" button for that reason.
    grpwheel = MakeGroup(tsabsmouse, "grpwheel", tr("滚轮"));
    rbabsnone = MakeRadio(grpwheel, "rbabsnone", tr("无"));
    rbabsnone->setChecked(true);
    rbAbsUpWheel = MakeRadio(grpwheel, "rbAbsUpWheel", tr("上滚"));
    rbAbsDownWheel = MakeRadio(grpwheel, "rbAbsDownWheel", tr("下滚"));
    edtAbsUpWheel = MakeStepEdit(grpwheel, "edtAbsUpWheel");
    edtAbsDownWheel = MakeStepEdit(grpwheel, "edtAbsDownWheel");
    auto* wheel = new QGridLayout(grpwheel);
    wheel->setVerticalSpacing(2);
    wheel->addWidget(rbabsnone, 0, 0);
    wheel->addWidget(rbAbsUpWheel, 1, 0);
    wheel->addWidget(edtAbsUpWheel, 1, 1);
    wheel->addWidget(rbAbsDownWheel, 2, 0);
    wheel->addWidget(edtAbsDownWheel, 2, 1);
    NameAfter(rbAbsUpWheel, edtAbsUpWheel);
    NameAfter(rbAbsDownWheel, edtAbsDownWheel);

    grpabsmove = MakeGroup(tsabsmouse, "grpabsmove", tr("绝对坐标"));
    chkabsmove = MakeCheckBox(grpabsmove, "chkabsmove", tr("移动到"));
    edtabsx = MakeEdit(grpabsmove, "edtabsx", QStringLiteral("0"));
    // One check box caption stands before both edits and cannot tell them apart, so each gets a
    // direct name instead of going through NameAfter.
    edtabsx->setAccessibleName(tr("绝对坐标 X"));
    edtabsy = MakeEdit(grpabsmove, "edtabsy", QStringLiteral("0"));
    edtabsy->setAccessibleName(tr("绝对坐标 Y"));
    btnGetXY = MakeButton(grpabsmove, "btnGetXY", tr("点选"));
    Label19 = MakeLabel(grpabsmove, "Label19", tr("屏幕分辨率 "));
    edtScrW = MakeEdit(grpabsmove, "edtScrW");
    Label20 = MakeLabel(grpabsmove, "Label20", QStringLiteral("* "));
    edtScrH = MakeEdit(grpabsmove, "edtScrH");
    // "*" alone says nothing to a listener: the two size fields are named for what they hold.
    Label19->setBuddy(edtScrW);
    Label20->setBuddy(edtScrH);
    edtScrW->setAccessibleName(tr("屏幕宽度"));
    edtScrH->setAccessibleName(tr("屏幕高度"));
    // Column 2 is used only by the "*" label. Placing edtabsy in column 3 lines it up with
    // edtScrH, so x stands above the screen width and y above the height.
    auto* absolute = new QGridLayout(grpabsmove);
    absolute->setVerticalSpacing(2);
    absolute->addWidget(chkabsmove, 0, 0);
    absolute->addWidget(edtabsx, 0, 1);
    absolute->addWidget(edtabsy, 0, 3);
    absolute->addWidget(btnGetXY, 1, 0);
    absolute->addWidget(Label19, 2, 0);
    absolute->addWidget(edtScrW, 2, 1);
    absolute->addWidget(Label20, 2, 2);
    absolute->addWidget(edtScrH, 2, 3);

    auto* page = new QGridLayout(tsabsmouse);
    page->addWidget(rbabsmouse, 0, 0, Qt::AlignTop);
    page->addWidget(GroupBox4, 0, 1, Qt::AlignTop);
    page->addWidget(grpwheel, 0, 2, Qt::AlignTop);
    // Spans the three columns that the groups above occupy; in a single column its four controls
    // per row would widen that column and push the other groups apart.
    page->addWidget(grpabsmove, 1, 0, 1, 3);
    page->setRowStretch(2, 1);
}

void TForm1::BuildStringPage() {
    // The sample text is eight characters long, matching the 8 passed with it.
    edtStr = MakeEdit(TabSheet3, "edtStr", QStringLiteral("12@ab +;"), 8);
    Label2 = MakeLabel(TabSheet3, "Label2", tr("(多键 )"));
    Label14 = MakeLabel(TabSheet3, "Label14", tr(" \\n表示回车符 "));
    // The doubled backslash makes the label show the characters \x3D as the user has to type them;
    // a single one would be read by the C++ compiler as an escape and show "=". The \n label above
    // is doubled for the same reason.
    Label15 = MakeLabel(TabSheet3, "Label15", tr(" \\x表示十六进制HID码， 如F4写成\\x3D"));
    Label24 = MakeLabel(TabSheet3, "Label24", tr("回车前加延时(单位0.1秒)   "));
    // The unit is a tenth of a second, so the starting 10 means one second. The delay on the PC
    // page counts in milliseconds instead.
    edtEnterDelay = MakeEdit(TabSheet3, "edtEnterDelay", QStringLiteral("10"));
    edtEnterDelay->setMaximumWidth(StepEditWidth);
    btnSetEnterDelay = MakeButton(TabSheet3, "btnSetEnterDelay", tr("设置"));
    NameAfter(Label2, edtStr);
    NameAfter(Label24, edtEnterDelay);

    QVBoxLayout* page = PageLayout(TabSheet3);
    auto* strRow = new QHBoxLayout;
    AddRow(strRow, {edtStr, Label2});
    auto* delayRow = new QHBoxLayout;
    AddRow(delayRow, {Label24, edtEnterDelay, btnSetEnterDelay});
    page->addLayout(strRow);
    page->addWidget(Label14);
    page->addWidget(Label15);
    page->addLayout(delayRow);
    page->addStretch(1);
}

void TForm1::BuildJoystickPage() {
    // Index 0 is no button and index n is button n, up to 16, which lets the index be read as the
    // button number.
    rgJoykey = MakeRadioGroup(tsjoy, "rgJoykey", tr("按键"), Numbered(tr("无"), tr("按钮"), 16), 2);
    Label21 = MakeLabel(tsjoy, "Label21", QStringLiteral("X"));
    Label22 = MakeLabel(tsjoy, "Label22", QStringLiteral("Y"));
    Label23 = MakeLabel(tsjoy, "Label23", QStringLiteral("Z"));
    edtJoyX = MakeEdit(tsjoy, "edtJoyX", QStringLiteral("0"));
    edtJoyY = MakeEdit(tsjoy, "edtJoyY", QStringLiteral("0"));
    edtJoyZ = MakeEdit(tsjoy, "edtJoyZ", QStringLiteral("0"));
    btnOpenCp = MakeButton(tsjoy, "btnOpenCp", tr("打开控制面板游戏控制器测试  "));
    btnTouch = MakeButton(tsjoy, "btnTouch", QStringLiteral("btnTouch"));
    // Hidden on its own, apart from the tab, so showing the joystick page would not bring it up.
    // The layout leaves no space for a hidden widget.
    btnTouch->hide();

    auto* axes = new QGridLayout;
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {Label21, edtJoyX}, {Label22, edtJoyY}, {Label23, edtJoyZ}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        axes->addWidget(label, row, 0);
        axes->addWidget(edit, row++, 1);
        NameAfter(label, edit);
    }
    auto* side = new QVBoxLayout;
    side->addLayout(axes);
    AddRow(side, {btnOpenCp, btnTouch});
    auto* page = new QHBoxLayout(tsjoy);
    page->addWidget(rgJoykey, 0, Qt::AlignTop);
    page->addLayout(side, 1);
}

void TForm1::BuildPcPage() {
    Label8 = MakeLabel(tspc, "Label8", tr("此页功能使用的是软件模拟 需本软件运行配合"));
    // A label normally lets its parent show through; without this the light blue set below as the
    // Window colour would not be painted. The palette is copied from the label first, so its other
    // colours are kept.
    Label8->setAutoFillBackground(true);
    QPalette lightBlue = Label8->palette();
    lightBlue.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    Label8->setPalette(lightBlue);

    GroupBox2 = MakeGroup(tspc, "GroupBox2", tr("添加操作 (*复杂操作建议自行写脚本或程序然后运行调用)"));
    Label3 = MakeLabel(GroupBox2, "Label3", tr("电脑操作"));
    // The operations are the key words of script lines, which the editor writes into script files as
    // they are shown: the English window writes the English words, which the runner knows as well.
    const ScriptWords words =
        InstalledUiLanguage() == UiLanguage::English ? ScriptWords::English : ScriptWords::Chinese;
    cbbOp =
        MakeCombo(GroupBox2, "cbbOp", ScriptOpCaptions(words), -1, ScriptOpCaption(ScriptOp::ClickAt, words));
    Label4 = MakeLabel(GroupBox2, "Label4", tr("参数"));
    // "0,0" has the x,y form that a ClickAt line takes, as in the example line with 333,290 below,
    // and so fits the ClickAt caption passed to cbbOp.
    edtpara = MakeEdit(GroupBox2, "edtpara", QStringLiteral("0,0"));
    Label11 = MakeLabel(GroupBox2, "Label11", tr("延时 "));
    // In milliseconds, as Label12 beside it says, so the starting delay is one second.
    edtDelay = MakeEdit(GroupBox2, "edtDelay", QStringLiteral("1000"));
    Label12 = MakeLabel(GroupBox2, "Label12", tr("毫秒"));
    Button3 = MakeButton(GroupBox2, "Button3", tr("添加"));
    NameAfter(Label3, cbbOp);
    NameAfter(Label4, edtpara);
    NameAfter(Label11, edtDelay);
    auto* add = new QGridLayout(GroupBox2);
    add->setVerticalSpacing(2);
    add->addWidget(Label3, 0, 0);
    add->addWidget(cbbOp, 0, 1);
    add->addWidget(Label4, 0, 2);
    add->addWidget(edtpara, 0, 3, 1, 2);
    add->addWidget(Label11, 1, 0);
    add->addWidget(edtDelay, 1, 1);
    add->addWidget(Label12, 1, 2);
    add->addWidget(Button3, 1, 4);
    add->setColumnStretch(3, 1);

    ListBox1 = new ScriptList(tspc);
    // ListBox1 and ProgressBar1 are made directly, without the factory calls that take a name, so
    // the object name has to be set by hand.
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(tr("操作列表"));
    // An example script, in the words of cbbOp.
    const std::pair<ScriptOp, const char*> example[] = {
        {ScriptOp::RunProgram, " |notepad|2000"},
        {ScriptOp::PressKey, " |a|100"},
        {ScriptOp::PressKey, " |[ENTER]|100"},
        {ScriptOp::ClickAt, " |333,290|1"},
        {ScriptOp::OpenItem, " |https://www.example.com|100"},
    };
    // Each line is the key word in the chosen language followed by the fixed rest, giving three
    // parts split by "|". The second example becomes the PressKey caption plus " |a|100". The rest
    // is read as Latin-1, so text beyond that range cannot go into the table.
    for (const auto& [op, rest] : example)
        ListBox1->addItem(ScriptOpCaption(op, words) + QLatin1String(rest));
    btnload = MakeButton(tspc, "btnload", tr("文件加载"));
    btnsavesc = MakeButton(tspc, "btnsavesc", tr("另存文件"));
    btnClr = MakeButton(tspc, "btnClr", tr("清空所有"));
    btndel = MakeButton(tspc, "btndel", tr("删除操作"));
    btnRun = MakeButton(tspc, "btnRun", tr("演示执行"));
    ProgressBar1 = new QProgressBar(tspc);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // A new progress bar stands below its minimum, which counts as not started; 0 puts it at the
    // beginning of the 0 to 100 range.
    ProgressBar1->setValue(0);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    AddRow(buttons, {btnload, btnsavesc, btnClr, btndel, btnRun});
    auto* script = new QHBoxLayout;
    script->addWidget(ListBox1, 1);
    script->addLayout(buttons);
    QVBoxLayout* page = PageLayout(tspc);
    page->addWidget(Label8);
    page->addWidget(GroupBox2);
    // The script row alone has a stretch factor, so extra height goes to the list, and within the
    // row extra width does too.
    page->addLayout(script, 1);
    page->addWidget(ProgressBar1);
}

// The tab stays hidden, and Button2, Button4 and edtpin are hidden one by one besides, so making
// the tab visible would show only the label and the memo. The three still exist, and edtpin can be
// read with its starting text.
void TForm1::BuildAboutPage() {
    Label13 = MakeLabel(tsabout, "Label13", tr("键盘鼠标解决方案"));
    Memo2 = new QPlainTextEdit(tsabout);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setAccessibleName(tr("技术支持"));
    Memo2->setPlainText(tr("此设备内含鼠标键盘芯片，通过GPIO输入引脚触发模拟键盘按下"));
    Button2 = MakeButton(tsabout, "Button2", QStringLiteral("boot"));
    Button2->hide();
    Button4 = MakeButton(tsabout, "Button4", QStringLiteral("LED"));
    Button4->hide();
    edtpin = MakeEdit(tsabout, "edtpin", QStringLiteral("7"));
    // No caption stands beside this edit, so there is nothing for NameAfter to tie it to and the
    // name is given directly.
    edtpin->setAccessibleName(tr("引脚"));
    edtpin->hide();

    QVBoxLayout* page = PageLayout(tsabout);
    page->addWidget(Label13);
    page->addWidget(Memo2, 1);
    auto* row = new QHBoxLayout;
    AddRow(row, {Button2, Button4, edtpin});
    page->addLayout(row);
}

void TForm1::BuildOtherPage() {
    edtkeyinputdelay = MakeEdit(tsother, "edtkeyinputdelay", QStringLiteral("0"));
    edtkeyinputdelay->setMaximumWidth(StepEditWidth);
    btnsetinputdelay = MakeButton(tsother, "btnsetinputdelay", tr("设置N秒内不响应按键"));
    // There is no label here: the button's own text describes the value, so the button acts as
    // caption for the edit on its left. According to that text the number is in whole seconds, not
    // tenths as in edtEnterDelay.
    NameAfter(btnsetinputdelay, edtkeyinputdelay);
    QVBoxLayout* page = PageLayout(tsother);
    auto* row = new QHBoxLayout;
    AddRow(row, {edtkeyinputdelay, btnsetinputdelay});
    page->addLayout(row);
    page->addStretch(1);
}

// Holds no settings of its own: the label asks the user to set each pin separately first and then
// press the button. Neither BuildPages nor ApplyEnglishCaptions hides this tab, so it is present
// in both builds.
void TForm1::BuildBatchPage() {
    Label25 = MakeLabel(tspi, "Label25", tr("请先单独设置每个引脚，然后再点批量设置"));
    btnpi = MakeButton(tspi, "btnpi", tr("批量设置"));
    QVBoxLayout* page = PageLayout(tspi);
    page->addWidget(Label25);
    auto* row = new QHBoxLayout;
    AddRow(row, {btnpi});
    page->addLayout(row);
    // The trailing stretch takes the height left over, so label and button stay at the top of a
    // page as tall as the largest one.
    page->addStretch(1);
}

} // namespace pinkeys
