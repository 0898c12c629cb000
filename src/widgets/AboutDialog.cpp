#include "widgets/AboutDialog.h"

#include "platform/MessageBox.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Spoken.h"
#include "resources/DialogTemplates.h"

#include <QFrame>
#include <QPainter>

#include <utility>

namespace {

// The built-in picture's size, kept for the layout when no picture can be loaded.
constexpr QSize kFallbackPictureSize(336, 226);

} // namespace

AboutDialog::AboutDialog(QWidget* parent, PictureLoader loader)
    : BaseDialog(parent, kAboutDialogTemplate), loadPicture(std::move(loader)),
      frame(FindControl<QFrame>(this, AboutControl::Frame)),
      pictureWords(new SpokenPart(this, QAccessible::Graphic, QStringLiteral("picture"))) {
    // The frame's text names it in the template; it says nothing to a reader.
    frame->setAccessibleName(QString());
    Say(pictureWords, QStringLiteral(KVR_PROGRAM_NAME " version " KVR_VERSION),
        QStringLiteral("The program's name over a phenol ring whose oxygen pushes its lone "
                       "pair into the ring, with the two curved arrows of that step."));
}

void AboutDialog::LoadBMP() {
    aboutPicture.reset();
    // A picture that cannot be allocated also comes back null, so one message covers both.
    QImage picture = loadPicture();
    if (picture.isNull()) {
        ShowMessageBox(this, "Error loading about picture", "Notice", MsgIcon::None);
        return;
    }
    aboutPicture = std::move(picture);
}

void AboutDialog::SetOuterSize(int w, int h) {
    const QSize margins = frameGeometry().size() - size();
    setFixedSize(w - margins.width(), h - margins.height());
}

void AboutDialog::SetupWindow() {
    BaseDialog::SetupWindow();
    LoadBMP();
    const QSize picture = aboutPicture ? aboutPicture->size() : kFallbackPictureSize;
    SetOuterSize(picture.width() + 28, picture.height() + 45);
    frame->setGeometry(5, 5, picture.width() + 10, picture.height() + 10);
    CenterWindow();
    if (aboutPicture)
        pictureRect = QRect(frame->geometry().topLeft() + QPoint(5, 5), picture);
    pictureWords->setGeometry(pictureRect);
    pictureWords->setVisible(aboutPicture.has_value());
}

// Without a picture the dialog shows its empty frame: loading again from every paint
// would raise the message in a loop.
void AboutDialog::paintEvent(QPaintEvent* event) {
    BaseDialog::paintEvent(event);
    if (!aboutPicture)
        return;
    QPainter painter(this);
    painter.drawImage(pictureRect.topLeft(), *aboutPicture);
}
