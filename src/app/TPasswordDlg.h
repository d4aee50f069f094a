#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pinkeys {

// The password dialog that guards the main window in run-script mode: "Enter password:" over a masked
// one-line field, OK (Enter) and Cancel (Esc, or closing the dialog). Made once at start-up, hidden, and
// used for every prompt; exec() returns QDialog::Accepted for OK. Centred on the screen each time it is
// shown, with the focus in the field. GUI thread only.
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
};

} // namespace pinkeys
