#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pinkeys {

// The password dialog that guards the main window in run-script mode: "Enter password:" over a masked
// one-line field, OK (Enter) and Cancel (Esc, or closing the dialog). Made once at start-up, hidden, and
// used for every prompt; exec() returns QDialog::Accepted for OK. Each time it is shown its frame is
// centred on the screen that holds the pointer (the one the tray icon was clicked on), and it has the
// focus in the field. GUI thread only.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    QLabel* Label1{};
    QLineEdit* Password{};
    QPushButton* OKBtn{};
    QPushButton* CancelBtn{};

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Centres the frame on the screen; once the window manager has framed or placed the dialog, again
    // if needed.
    void centre();
    void recentre();
    QPoint target_;
    int corrections_ = 0;
};

} // namespace pinkeys
