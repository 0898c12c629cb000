#pragma once

#include "platform/gui/BaseDialog.h"
#include "settings/Options.h"

#include <array>

struct AppFlags;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPaintEvent;
class QRadioButton;
class QSlider;

// "KVR 32 Options": every setting on a private copy; OK stores the copy (and saves the
// file when asked), Cancel changes nothing.
class OptDlg final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptDlg)

public:
    OptDlg(QWidget* parent, Options& options, AppFlags& flags);

    void CmOk();

protected:
    void SetupWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RefillRect();
    void RefillDetRect();
    void RxnColorHit();
    void RxnBWHit();
    void VScrollHit();
    void HScrollHit();
    void EvHScroll();
    void EvTEditChange();
    // False, after a box that names the control, when a folder is longer than
    // kalvenor.ini can hold.
    bool FoldersFit();

    // The swatch's inside: the frame less 2 pixels at the left and top, 3 at the right
    // and bottom.
    static QRect SwatchInside(const QFrame* frame);
    void RepaintSwatches();

    Options& options;
    AppFlags& flags;
    Settings settingsCopy;

    QComboBox* rxnColorList;
    QComboBox* detColorList;
    QFrame* rxnSwatch;
    QFrame* detSwatch;
    std::array<QCheckBox*, 4> showBoxes; // group/name, reaction, mechanism, details
    QCheckBox* saveBox;
    QRadioButton* colorRadio;
    QRadioButton* bwRadio;
    QRadioButton* hScrollRadio;
    QRadioButton* vScrollRadio;
    QLineEdit* dibEdit;
    QLineEdit* aviEdit;
    QLineEdit* kvrEdit;
    QLineEdit* interleaveEdit;
    QSlider* speedSlider;
    QLabel* speedLabel;
};
