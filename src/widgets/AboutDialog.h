#pragma once

#include "platform/gui/BaseDialog.h"
#include "resources/Art.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

class QFrame;
class QPaintEvent;
class SpokenPart;

// The about box: the about picture in an etched frame, the dialog sized to the picture.
class AboutDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    // Where the picture comes from; a null image is a picture that cannot be loaded.
    using PictureLoader = std::function<QImage()>;

    explicit AboutDialog(QWidget* parent, PictureLoader loader = AboutPicture);

    bool HasPicture() const { return aboutPicture.has_value(); }
    QRect PictureRect() const { return pictureRect; }

protected:
    void SetupWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadBMP();
    // Sizes the dialog so that its outer rectangle, frame included, is w by h.
    void SetOuterSize(int w, int h);

    PictureLoader loadPicture;
    QFrame* frame;
    // The picture in words, for a screen reader.
    SpokenPart* pictureWords;
    std::optional<QImage> aboutPicture;
    QRect pictureRect;
};
