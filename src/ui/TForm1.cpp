#include "ui/TForm1.h"

#include "core/LogLine.h"
#include "core/TextUtil.h"
#include "device/EventLog.h"
#include "ui/BoldCaptionButton.h"
#include "ui/ControlFactory.h"
#include "ui/EventHooks.h"
#include "ui/RadioGroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace pinkeys {

TForm1::TForm1(bool uiIsChinese, EventLog& log, QWidget* parent)
    : QWidget(parent), uiIsChinese_(uiIsChinese), log_(log) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("TRV530"));
    resize(540, 610);

    BuildTopRows();
    BuildPages();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(MaxLogLines);
    // The log only grows at its end: an undo history would keep every line ever written.
    Memo1->setUndoRedoEnabled(false);
    logFlush_.setSingleShot(true);
    logFlush_.setInterval(LogFlushMs);
    connect(&logFlush_, &QTimer::timeout, this, &TForm1::FlushLog);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(tr("事件日志"));
    Memo1->setMinimumHeight(60);
    static_cast<QVBoxLayout*>(layout())->addWidget(Memo1, 1);

    OnDoubleClick(Memo1->viewport(), [this] { Memo1DblClick(); });
    OnDoubleClick(Label10, [this] { Label10DblClick(); });
    OnDoubleClick(Label2, [this] { Label2DblClick(); });

    RefreshAccessibleNames();
    connect(&log_, &EventLog::recorded, this, &TForm1::ShowLogRecord);
}

TForm1::~TForm1() = default;

void TForm1::BuildTopRows() {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(6, 6, 6, 6);
    form->setSpacing(4);

    DevListBox = new QListWidget(this);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));
    DevListBox->setAccessibleName(tr("设备列表"));
    DevListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DevListBox->setFixedHeight(DevListBox->fontMetrics().height() + 2 * DevListBox->frameWidth() + 6);
    form->addWidget(DevListBox);

    auto* deviceRow = new QHBoxLayout;
    Label6 = MakeLabel(this, "Label6", tr("设备ID："));
    edtDevid = MakeEdit(this, "edtDevid");
    btnReadDEVID = MakeButton(this, "btnReadDEVID", tr("读取设备编号"));
    btnrestart = MakeButton(this, "btnrestart", tr("重启"));
    btnDFU = MakeButton(this, "btnDFU", tr("固件升级"));
    btnDFU->hide();
    Image1 = MakeLabel(this, "Image1", {});
    Image1->setScaledContents(true);
    Image1->hide();
    NameAfter(Label6, edtDevid);
    AddRow(deviceRow, {Label6, edtDevid, btnReadDEVID, btnrestart, btnDFU, Image1});
    form->addLayout(deviceRow);

    auto* pinRow = new QHBoxLayout;
    Label10 = MakeLabel(this, "Label10", tr("引脚"));
    cbbPIN = MakeCombo(this, "cbbPIN",
                       {QStringLiteral("1 P32"), QStringLiteral("2 P14"), QStringLiteral("3 P15"),
                        QStringLiteral("4 P16"), QStringLiteral("5 P17"), QStringLiteral("6 P31"),
                        QStringLiteral("7 P30"), QStringLiteral("8 P11"), QStringLiteral("9 P33"),
                        QStringLiteral("10 P34")},
                       2);
    cbbPIN->setToolTip(tr("按下按键软件会提示是第几路并自动选择"));
    QPalette paleGreen = cbbPIN->palette();
    paleGreen.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
    cbbPIN->setPalette(paleGreen);
    cbbIntype =
        MakeCombo(this, "cbbIntype",
                  {tr("低电平"), tr("高电平"), tr("上升沿"), tr("下降沿"), tr("上下边沿"), tr("禁用")}, 3);
    cbbIntype->setAccessibleName(tr("触发方式"));
    cbbIntype->setEnabled(false);
    cbbIntype->hide();
    cbbkbdtype =
        MakeCombo(this, "cbbkbdtype",
                  {tr("低电平触发（支持连按）"), tr("下降沿触发 （单次点动）"), tr("上下边沿触发（开关型）")},
                  -1, tr("键盘模式"));
    cbbkbdtype->setToolTip(tr("低电平触发，一直按着一直输入和电脑键盘类似 默认为此模式\n"
                              "下降沿触发，一直按着只会触发一次键盘输入，脚踏开关等可以用此种模式\n"
                              "边沿触发模式，按下和松开按键都会触发一次，接开关型可以用此种模式"));
    cbbkbdtype->setAccessibleName(tr("键盘模式"));
    cbbkbdtype->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbbkbdtype->setMinimumContentsLength(9);
    Label18 = MakeLabel(this, "Label18", tr("红外码(按遥控器输入) "));
    Label18->hide();
    edtIRcode = MakeEdit(this, "edtIRcode");
    edtIRcode->hide();
    Button1 = new BoldCaptionButton(tr("设置键值"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QPalette green = Button1->palette();
    green.setColor(QPalette::ButtonText, QColor(0x00, 0x80, 0x00));
    Button1->setPalette(green);
    btnReadKeycode = MakeButton(this, "btnReadKeycode", tr("读取键值"));
    btnReadKeycode->hide();
    btnSetdef = MakeButton(this, "btnSetdef", tr("清空配置"));
    btnSetdef->hide();
    btnReboot = MakeButton(this, "btnReboot", tr("重启"));
    NameAfter(Label10, cbbPIN);
    NameAfter(Label18, edtIRcode);
    AddRow(pinRow, {Label10, cbbPIN, cbbIntype, cbbkbdtype, Label18, edtIRcode, Button1});
    form->addLayout(pinRow);
    // The maintenance buttons of product mode have a row of their own, which is empty otherwise.
    auto* maintenanceRow = new QHBoxLayout;
    AddRow(maintenanceRow, {btnReadKeycode, btnSetdef, btnReboot});
    form->addLayout(maintenanceRow);
}

void TForm1::LogMessage(const QString& text) {
    log_.write(text);
}

void TForm1::ShowLogRecord(const LogRecord& record) {
    const QString line = FormatLogLine(record.time, record.text);
    // Lines reach Memo1 in one piece at most every LogFlushMs: laying out the text widget once per
    // line would cap a stream of device reports at a few thousand lines a second.
    pendingLog_.append(Shortened(line, ShownLogCharacters));
    if (pendingLog_.size() > MaxLogLines)
        pendingLog_.removeFirst();
    if (!logFlush_.isActive())
        logFlush_.start();
    emit lineLogged(line);
}

void TForm1::FlushLog() {
    logFlush_.stop();
    if (pendingLog_.isEmpty())
        return;
    QTextDocument* log = Memo1->document();
    const qsizetype present = log->isEmpty() ? 0 : log->blockCount();
    if (present + pendingLog_.size() > MaxLogLines)
        TrimLog(present);
    // Appended in pieces: the text document frees the characters a trim drops once its buffer is nearly
    // full, and one large append would jump over that point and grow the buffer instead. (Building the
    // document afresh frees them too, but takes most of a second for a full log.)
    for (qsizetype start = 0; start < pendingLog_.size();) {
        qsizetype end = start + 1;
        qsizetype characters = pendingLog_[start].size();
        while (end < pendingLog_.size() && characters + pendingLog_[end].size() < LogAppendCharacters)
            characters += pendingLog_[end++].size() + 1;
        Memo1->appendPlainText(pendingLog_.mid(start, end - start).join(u'\n'));
        start = end;
    }
    pendingLog_.clear();
    QScrollBar* bar = Memo1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Drops the oldest lines of Memo1 and pendingLog_ in one edit, so that TrimmedLogLines remain with
// the batch; present is the number of lines in Memo1.
void TForm1::TrimLog(qsizetype present) {
    if (pendingLog_.size() > TrimmedLogLines)
        pendingLog_.remove(0, pendingLog_.size() - TrimmedLogLines);
    const qsizetype drop = std::min(present, present + pendingLog_.size() - TrimmedLogLines);
    QTextDocument* log = Memo1->document();
    if (drop == present) {
        log->clear();
        return;
    }
    QTextCursor oldest(log);
    oldest.setPosition(log->findBlockByNumber(static_cast<int>(drop)).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void TForm1::Memo1DblClick() {
    pendingLog_.clear();
    logFlush_.stop();
    Memo1->clear();
}

void TForm1::Label10DblClick() {
    cbbIntype->setVisible(true);
    cbbIntype->setEnabled(true);
}

void TForm1::Label2DblClick() {
    edtStr->setMaxLength(18);
}

void TForm1::NameAfter(QWidget* caption, QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(caption))
        label->setBuddy(control);
    captionedControls_.emplace_back(caption, control);
}

void TForm1::RefreshAccessibleNames() {
    for (const auto& [caption, control] : captionedControls_) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(caption))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(caption))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(caption))
            text = group->title();
        control->setAccessibleName(text.trimmed());
    }
    // A combo box's edit field and drop-down list are objects of their own for assistive technology;
    // they carry the box's name too.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(combo->accessibleName());
        combo->view()->setAccessibleName(combo->accessibleName());
    }
}

} // namespace pinkeys
