#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pinkeys {

class EventLog;
class ScriptList;
class RadioGroup;
struct LogRecord;

// The main window: the tool's only settings surface. Its controls are the data model of the settings;
// each carries its name as objectName and is reachable as the public member of that name. Handlers of
// other subsystems read the controls at the moment of their action. GUI thread only.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // uiIsChinese false builds the window with the English captions (and hides what that build hides).
    // Memo1 shows every line of the event log, which must outlive the window.
    TForm1(bool uiIsChinese, EventLog& log, QWidget* parent = nullptr);
    ~TForm1() override;

    bool uiIsChinese() const { return uiIsChinese_; }

    // Writes one line to the event log, which Memo1 shows as local date, time, ": ", text. Memo1 keeps
    // its newest MaxLogLines lines: when a batch would pass the cap, it is cut to its newest 90% of
    // MaxLogLines lines in one step. A line longer than ShownLogCharacters is shown cut there (laying
    // out a line of megabytes would hold the window); lineLogged and the log file get it whole.
    void LogMessage(const QString& text);
    EventLog& eventLog() const { return log_; }
    static constexpr int MaxLogLines = 100000;
    static constexpr qsizetype ShownLogCharacters = 1000;
    // Logged lines reach Memo1 together, LogFlushMs after the first of them (the signal lineLogged is
    // raised at once); FlushLog writes them now.
    static constexpr int LogFlushMs = 50;
    void FlushLog();

    // The English captions and the controls hidden in the English build.
    void ApplyEnglishCaptions();

    void Memo1DblClick();
    void Label10DblClick();
    void Label2DblClick();

    // --- controls outside the tab set ---
    QListWidget* DevListBox{};
    QLabel* Label6{};
    QLineEdit* edtDevid{};
    QPushButton* btnReadDEVID{};
    QPushButton* btnrestart{};
    QPushButton* btnDFU{};
    QLabel* Image1{};
    QLabel* Label10{};
    QComboBox* cbbPIN{};
    QComboBox* cbbIntype{};
    QComboBox* cbbkbdtype{};
    QLabel* Label18{};
    QLineEdit* edtIRcode{};
    QPushButton* Button1{};
    QPushButton* btnReadKeycode{};
    QPushButton* btnSetdef{};
    QPushButton* btnReboot{};
    QTabWidget* PageControl1{};
    QPlainTextEdit* Memo1{};

    // --- pages of PageControl1, in index order 0..9 ---
    QWidget* TabSheet1{};
    QWidget* tsmk{};
    QWidget* tsmouse{};
    QWidget* tsabsmouse{};
    QWidget* TabSheet3{};
    QWidget* tsjoy{};
    QWidget* tspc{};
    QWidget* tsabout{};
    QWidget* tsother{};
    QWidget* tspi{};

    // TabSheet1 "键盘"
    QGroupBox* grpkey{};
    QLabel* Label1{};
    QLineEdit* edtInput{};
    QLabel* Label7{};
    QGroupBox* GroupBox1{};
    QCheckBox* chkCtrl{};
    QCheckBox* chkAlt{};
    QCheckBox* chkShift{};
    QCheckBox* chkWin{};
    RadioGroup* RadioGroup1{};
    RadioGroup* rgfn{};
    QLabel* Label5{};
    QLineEdit* edtHID{};

    // tsmk "多媒体/消费电子"
    RadioGroup* rgmm{};
    QLineEdit* edtmmhid{};
    QLabel* Label16{};
    QLabel* Label17{};

    // tsmouse "鼠标"
    RadioGroup* rgmouse{};
    QGroupBox* GroupBox3{};
    QRadioButton* rbmovenone{};
    QRadioButton* rbup{};
    QRadioButton* rbdown{};
    QRadioButton* rbleft{};
    QRadioButton* rbright{};
    QRadioButton* rbupwheel{};
    QRadioButton* rbdownwheel{};
    QLineEdit* edtup{};
    QLineEdit* edtdown{};
    QLineEdit* edtleft{};
    QLineEdit* edtright{};
    QLineEdit* edtupwheel{};
    QLineEdit* edtdownwheel{};

    // tsabsmouse "绝对坐标鼠标"
    RadioGroup* rbabsmouse{};
    QGroupBox* GroupBox4{};
    QRadioButton* rbabsmovenone{};
    QRadioButton* rbabsup{};
    QRadioButton* rbabsdown{};
    QRadioButton* rbabsleft{};
    QRadioButton* rbabsright{};
    QLineEdit* edtabsup{};
    QLineEdit* edtabsdown{};
    QLineEdit* edtabsleft{};
    QLineEdit* edtabsright{};
    QGroupBox* grpwheel{};
    QRadioButton* rbabsnone{};
    QRadioButton* rbAbsUpWheel{};
    QRadioButton* rbAbsDownWheel{};
    QLineEdit* edtAbsUpWheel{};
    QLineEdit* edtAbsDownWheel{};
    QGroupBox* grpabsmove{};
    QCheckBox* chkabsmove{};
    QLineEdit* edtabsx{};
    QLineEdit* edtabsy{};
    QPushButton* btnGetXY{};
    QLabel* Label19{};
    QLineEdit* edtScrW{};
    QLabel* Label20{};
    QLineEdit* edtScrH{};

    // TabSheet3 "字符串（多键）"
    QLineEdit* edtStr{};
    QLabel* Label2{};
    QLabel* Label14{};
    QLabel* Label15{};
    QLabel* Label24{};
    QLineEdit* edtEnterDelay{};
    QPushButton* btnSetEnterDelay{};

    // tsjoy "游戏杆"
    RadioGroup* rgJoykey{};
    QLabel* Label21{};
    QLabel* Label22{};
    QLabel* Label23{};
    QLineEdit* edtJoyX{};
    QLineEdit* edtJoyY{};
    QLineEdit* edtJoyZ{};
    QPushButton* btnOpenCp{};
    QPushButton* btnTouch{};

    // tspc "电脑软件操作"
    QLabel* Label8{};
    QGroupBox* GroupBox2{};
    QLabel* Label3{};
    QComboBox* cbbOp{};
    QLabel* Label4{};
    QLineEdit* edtpara{};
    QLabel* Label11{};
    QLineEdit* edtDelay{};
    QLabel* Label12{};
    QPushButton* Button3{};
    ScriptList* ListBox1{};
    QPushButton* btnload{};
    QPushButton* btnsavesc{};
    QPushButton* btnClr{};
    QPushButton* btndel{};
    QPushButton* btnRun{};
    QProgressBar* ProgressBar1{};

    // tsabout "技术支持" (never shown)
    QLabel* Label13{};
    QPlainTextEdit* Memo2{};
    QPushButton* Button2{};
    QPushButton* Button4{};
    QLineEdit* edtpin{};

    // tsother "其他设置" (never shown)
    QLineEdit* edtkeyinputdelay{};
    QPushButton* btnsetinputdelay{};

    // tspi "批量设置"
    QLabel* Label25{};
    QPushButton* btnpi{};

signals:
    // Every event log line shown, time stamp included.
    void lineLogged(const QString& line);

private:
    void BuildTopRows();
    void BuildPages();
    void BuildKeyboardPage();
    void BuildConsumerPage();
    void BuildMousePage();
    void BuildAbsMousePage();
    void BuildStringPage();
    void BuildJoystickPage();
    void BuildPcPage();
    void BuildAboutPage();
    void BuildOtherPage();
    void BuildBatchPage();
    // The control is announced by the caption that the window shows beside it (a label becomes its
    // buddy); the name follows the caption when ApplyEnglishCaptions changes it.
    void NameAfter(QWidget* caption, QWidget* control);
    void RefreshAccessibleNames();

    void ShowLogRecord(const LogRecord& record);
    void TrimLog(qsizetype present);
    static constexpr qsizetype TrimmedLogLines = MaxLogLines - MaxLogLines / 10;

    bool uiIsChinese_;
    EventLog& log_;
    // The most characters appended to Memo1 in one edit.
    static constexpr qsizetype LogAppendCharacters = 32 * 1024;
    QStringList pendingLog_;
    QTimer logFlush_;
    std::vector<std::pair<QWidget*, QWidget*>> captionedControls_;
};

} // namespace pinkeys
