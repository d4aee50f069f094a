#include "app/TPasswordDlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace pinkeys {
namespace {

// Places a control at its designed position and size, grown where its font needs more room for its
// text (`text` wide) or its height.
void Place(QWidget* control, int left, int top, int width, int height, int textWidth = 0) {
    const int needed =
        textWidth > 0 ? control->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + textWidth : 0;
    control->setGeometry(left, top, std::max(width, needed),
                         std::max(height, control->minimumSizeHint().height()));
}

} // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Password Dialog"));
    // Closing the dialog never ends the program, also while the main window is hidden.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Password->setAccessibleName(QStringLiteral("Password"));
    Label1->setBuddy(Password);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    const auto textWidth = [](const QWidget* control, const QString& text) {
        return control->fontMetrics().horizontalAdvance(text);
    };
    Place(Label1, 8, 9, 76, 13, textWidth(Label1, Label1->text()));
    Place(Password, 8, 27, 217, 21);
    const int buttonTop = std::max(59, Password->geometry().bottom() + 1 + 11);
    Place(OKBtn, 70, buttonTop, 75, 25, textWidth(OKBtn, OKBtn->text()));
    Place(CancelBtn, 150, buttonTop, 75, 25, textWidth(CancelBtn, CancelBtn->text()));
    const int height = std::max(OKBtn->geometry().bottom(), CancelBtn->geometry().bottom()) + 1 + 9;
    setFixedSize(std::max(233, CancelBtn->geometry().right() + 1 + 8), height);
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    corrections_ = 0;
    centre();
    QDialog::showEvent(event);
    // The window manager's frame is known once the dialog is on the screen.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    Password->setFocus(Qt::OtherFocusReason);
    raise();
    activateWindow();
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        recentre();
        // Asked again once on the screen: the window manager may have given the focus elsewhere
        // meanwhile (to what the main window left when it went away).
        if (!isActiveWindow())
            activateWindow();
    }
    return QDialog::eventFilter(watched, event);
}

void TPasswordDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible())
        recentre();
}

void TPasswordDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        recentre();
}

void TPasswordDlg::recentre() {
    // A few corrections at most, should the window manager insist on a place of its own.
    if (frameGeometry().center() != target_ && corrections_ < 3) {
        ++corrections_;
        centre();
    }
}

void TPasswordDlg::centre() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The dialog's size is fixed from the start; its frame is what the window manager adds to it.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    target_ = frame.center();
    move(frame.topLeft());
}

} // namespace pinkeys
