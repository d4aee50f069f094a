#pragma once

#include <QPointer>
#include <QWidget>

namespace pinkeys {

// A plain sheet over the whole main window while it is locked: whatever maps the window (the desktop
// restoring it before the lock has hidden it again, another client) shows no control and no log, and
// clicks and keys reach no control. Made hidden; a child of the window it covers. GUI thread only.
class LockCover : public QWidget {
    Q_OBJECT
public:
    explicit LockCover(QWidget* window);

    void cover();
    void uncover();
    bool covering() const { return !isHidden(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The control that had the focus when the cover went up.
    QPointer<QWidget> focusBefore_;
};

} // namespace pinkeys
