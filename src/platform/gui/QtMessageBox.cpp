/*
 * Turns a message box request into a modal QMessageBox and the button pressed into a MsgAnswer.
 * Installing the handler routes requests here; a QApplication must exist by the time one is shown.
 */
#include "platform/gui/QtMessageBox.h"

#include "platform/MessageBox.h"
#include "platform/TextCodec.h"

#include <QMessageBox>
#include <QWidget>

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    // None ends here, as would a value outside the enumeration.
    return QMessageBox::NoIcon;
}

MsgAnswer ShowQtMessageBox(const MessageBoxRequest& request) {
    const bool yesNo = request.buttons == MsgButtons::YesNo;
    // The cast gives null for an owner that is null or no widget, and the box then has no parent.
    QMessageBox box(ToQtIcon(request.icon), DecodeText(request.caption), DecodeText(request.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    qobject_cast<QWidget*>(request.owner));
    // The program's texts are never markup, even when they hold a "<".
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // With a single button, every way of closing the box counts as Ok.
    if (!yesNo)
        return MsgAnswer::Ok;
    // Escape and the close box answer No.
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

} // namespace

void InstallQtMessageBox() {
    SetMessageBoxHandler(ShowQtMessageBox);
}
