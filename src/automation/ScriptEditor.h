#pragma once

#include <QObject>

#include <set>

class QKeyEvent;

namespace pinkeys {

class Dialogs;
class TForm1;

// The script editor on the page tspc: composes a line from cbbOp, edtpara and edtDelay, deletes,
// clears, loads and saves the lines of ListBox1, fills edtpara with an operation's default parameter,
// and logs the names of the keys typed into edtpara. The editor never checks a line. Owned by the main
// window; the dialogs outlive it. GUI thread only.
class ScriptEditor : public QObject {
    Q_OBJECT
public:
    ScriptEditor(TForm1& form, Dialogs& dialogs);

    void Button3Click();
    void btndelClick();
    void btnClrClick();
    // Throws FileError ("Cannot open file <path>") when the chosen file cannot be read; the list stays.
    void btnloadClick();
    // Throws FileError ("Cannot create file <path>") when the file cannot be written; an existing file
    // stays whole.
    void btnsavescClick();
    // An item of cbbOp was selected, or its text edited: itemIndex is the selected item, or -1 when the
    // text names no item.
    void cbbOpChange(int itemIndex);
    // A key press received by edtpara: remembers its key codes; when it types a character, logs the name
    // of every key received since the previous character, in ascending code order, and forgets them.
    void edtparaKeyPress(const QKeyEvent& event);

private:
    TForm1& form_;
    Dialogs& dialogs_;
    std::set<int> keysSinceCharacter_;
};

} // namespace pinkeys
