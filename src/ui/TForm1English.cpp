// The English build's captions and the controls it hides.
#include "ui/TForm1.h"

#include "ui/RadioGroup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace pinkeys {

// Turns the finished window into its English form by overwriting captions in place and hiding
// controls, so member pointers, tab indexes and radio item indexes stay as the page builders set
// them. Hiding comes first, then texts are replaced by pointer or by item index. It must run after
// the controls it names exist, since it uses them unchecked. Accessible names are refreshed last,
// because they follow the captions changed before.
void TForm1::ApplyEnglishCaptions() {
    for (QWidget* page : {TabSheet3, tspc, tsabout})
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    btnDFU->hide();
    cbbIntype->hide();
    // Row 2 must already exist. The edit text is set as well because setCurrentIndex changes
    // nothing when row 2 is already current.
    cbbPIN->setItemText(2, QStringLiteral("3 P15 FootSwitch"));
    cbbPIN->setCurrentIndex(2);
    cbbPIN->setEditText(cbbPIN->itemText(2));

    setWindowTitle(QStringLiteral("ZENKO Config"));
    Label6->setText(QStringLiteral("Device ID"));
    btnReadDEVID->setText(QStringLiteral("Read ID"));
    Label10->setText(QStringLiteral("PIN"));
    Button1->setText(QStringLiteral("Set"));
    btnReadKeycode->setText(QStringLiteral("Read"));
    btnSetdef->setText(QStringLiteral("Set Default"));

    const std::pair<QWidget*, QString> tabs[] = {
        {TabSheet1, QStringLiteral("Keyboard")}, {tsmk, QStringLiteral("MultiMdeia KB")},
        {tsmouse, QStringLiteral("Mouse")},      {TabSheet3, QStringLiteral("String")},
        {tspc, QStringLiteral("PC KM")},
    };
    for (const auto& [page, caption] : tabs)
        PageControl1->setTabText(PageControl1->indexOf(page), caption);

    grpkey->setTitle({});
    GroupBox1->setTitle({});
    RadioGroup1->setTitle({});
    // Indexes follow the item order in BuildKeyboardPage: 10 is the space key, 12 page up. Items 2
    // to 9 and 11 are left out because their captions are already Latin text.
    const std::pair<int, QString> specialKeys[] = {
        {0, QStringLiteral("none")},     {1, QStringLiteral("Enter")},      {10, QStringLiteral("Space")},
        {12, QStringLiteral("Page up")}, {13, QStringLiteral("Page down")}, {14, QStringLiteral("Left")},
        {15, QStringLiteral("Right")},   {16, QStringLiteral("Up")},        {17, QStringLiteral("Down")},
    };
    for (const auto& [index, caption] : specialKeys)
        RadioGroup1->setItemText(index, caption);
    rgfn->setItemText(0, QStringLiteral("none"));

    // Nine captions replace items 0 to 8 of rgmm by position; items from 9 on keep the text given
    // by BuildConsumerPage.
    const QString consumerKeys[] = {
        QStringLiteral("Mute"),       QStringLiteral("Vol-"),    QStringLiteral("Vol+"),
        QStringLiteral("Next"),       QStringLiteral("Pre"),     QStringLiteral("Stop"),
        QStringLiteral("Play/Pause"), QStringLiteral("Forward"), QStringLiteral("Backward"),
    };
    int index = 0;
    for (const QString& caption : consumerKeys)
        rgmm->setItemText(index++, caption);

    rgmouse->setTitle(QStringLiteral("Button"));
    index = 0;
    for (const char* caption : {"none", "Left", "Middle", "Right"})
        rgmouse->setItemText(index++, QString::fromLatin1(caption));
    GroupBox3->setTitle(QStringLiteral("Move"));
    rbmovenone->setText(QStringLiteral("none"));
    rbup->setText(QStringLiteral("up"));
    rbdown->setText(QStringLiteral("down"));
    rbleft->setText(QStringLiteral("left"));
    rbright->setText(QStringLiteral("right"));
    Label1->setText(QStringLiteral("alphanumeric"));
    Label5->setText(QStringLiteral("HID Code"));

    RefreshAccessibleNames();
}

} // namespace pinkeys
