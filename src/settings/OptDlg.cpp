/*
 * Lets the user edit the program's settings through widgets and hands them back in one go. The
 * constructor wires the controls and marks the dialog as cancelled, SetupWindow fills the
 * controls, and CmOk gathers their values again. The two colours take another path: their handlers
 * write to settingsCopy at each list change, because paintEvent draws the swatches from it.
 * SetupWindow has to run after the constructor, since it fills controls that the constructor looks
 * up.
 */
#include "settings/OptDlg.h"

#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/DialogTemplate.h"
#include "resources/DialogTemplates.h"
#include "settings/AppFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>

#include <string>
#include <string_view>

namespace {

// Entries are looked up both by exact components and by name, so both must stay unique for a list
// entry to lead back to its own colour.
struct PaletteEntry {
    std::string_view name;
    int r, g, b;
};

// Both lists offer these, in this order.
constexpr PaletteEntry kPalette[] = {
    {"Red", 255, 0, 0},  {"Orange", 255, 150, 0}, {"Yellow", 255, 255, 0}, {"Green", 0, 255, 0},
    {"Blue", 0, 0, 255}, {"Purple", 255, 0, 255}, {"Black", 0, 0, 0},      {"White", 255, 255, 255},
};

// Only an exact match counts: 255, 150, 0 gives Orange, while 255, 151, 0 gives null. The result
// points into kPalette, so FillColorList can turn it into a list index.
const PaletteEntry* FindColor(int r, int g, int b) {
    for (const PaletteEntry& entry : kPalette) {
        if (entry.r == r && entry.g == g && entry.b == b)
            return &entry;
    }
    return nullptr;
}

// Case matters, so "red" finds nothing. The result points into kPalette and not into the name,
// which lets TakeSelectedColor pass a temporary string.
const PaletteEntry* FindName(std::string_view name) {
    for (const PaletteEntry& entry : kPalette) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// A colour the lists cannot name becomes Black, which they can.
void KeepInPalette(int& r, int& g, int& b) {
    if (!FindColor(r, g, b))
        r = g = b = 0;
}

// Fills the list with the palette's names and selects the colour's entry.
void FillColorList(QComboBox* list, int r, int g, int b) {
    // Not the user's choice: RefillRect would take each entry's colour in passing.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const PaletteEntry& entry : kPalette)
        list->addItem(DecodeText(entry.name));
    // The entries were added in palette order, so the pointer's distance from the start is the
    // list index: Yellow gives 2. The colour must be in the palette, since a null pointer has no
    // such distance; SetupWindow calls KeepInPalette first for that reason.
    list->setCurrentIndex(static_cast<int>(FindColor(r, g, b) - kPalette));
}

// Takes the colour of the list's selected name; a name not in the palette changes nothing.
void TakeSelectedColor(const QComboBox* list, int& r, int& g, int& b) {
    const PaletteEntry* entry = FindName(EncodeText(list->currentText()));
    if (!entry)
        return;
    r = entry->r;
    g = entry->g;
    b = entry->b;
}

// The buttons are plain, so the dialog keeps one of the pair checked itself: a click on
// the checked button leaves it checked.
void CheckOneOfPair(QRadioButton* clicked, QRadioButton* other) {
    // setChecked does not emit clicked, so the click handlers are not called again from here.
    clicked->setChecked(true);
    other->setChecked(false);
}

} // namespace

OptDlg::OptDlg(QWidget* parent, Options& options, AppFlags& flags)
    : BaseDialog(parent, kOptionsDialogTemplate), options(options), flags(flags),
      settingsCopy(options),
      rxnColorList(FindControl<QComboBox>(this, OptionsControl::RxnColorList)),
      detColorList(FindControl<QComboBox>(this, OptionsControl::DetColorList)),
      rxnSwatch(FindControl<QFrame>(this, OptionsControl::RxnSwatch)),
      detSwatch(FindControl<QFrame>(this, OptionsControl::DetSwatch)),
      showBoxes{FindControl<QCheckBox>(this, OptionsControl::ShowGroupAndName),
                FindControl<QCheckBox>(this, OptionsControl::ShowReaction),
                FindControl<QCheckBox>(this, OptionsControl::ShowMechanism),
                FindControl<QCheckBox>(this, OptionsControl::ShowDetails)},
      saveBox(FindControl<QCheckBox>(this, OptionsControl::SaveBox)),
      colorRadio(FindControl<QRadioButton>(this, OptionsControl::ColorRadio)),
      bwRadio(FindControl<QRadioButton>(this, OptionsControl::BwRadio)),
      hScrollRadio(FindControl<QRadioButton>(this, OptionsControl::HScrollRadio)),
      vScrollRadio(FindControl<QRadioButton>(this, OptionsControl::VScrollRadio)),
      dibEdit(FindControl<QLineEdit>(this, OptionsControl::DibEdit)),
      aviEdit(FindControl<QLineEdit>(this, OptionsControl::AviEdit)),
      kvrEdit(FindControl<QLineEdit>(this, OptionsControl::KvrEdit)),
      interleaveEdit(FindControl<QLineEdit>(this, OptionsControl::InterleaveEdit)),
      speedSlider(FindControl<QSlider>(this, OptionsControl::SpeedSlider)),
      speedLabel(FindControl<QLabel>(this, OptionsControl::SpeedLabel)) {
    // The edit owns the validator. With kMostInterleave at 5 the pattern is [0-5]*, which also
    // admits an empty text and several digits; EvTEditChange cuts the latter to one. The limit has
    // to stay a single digit, because it ends a character range.
    interleaveEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-%1]*").arg(kMostInterleave)), interleaveEdit));

    connect(rxnColorList, &QComboBox::currentIndexChanged, this, &OptDlg::RefillRect);
    connect(detColorList, &QComboBox::currentIndexChanged, this, &OptDlg::RefillDetRect);
    connect(colorRadio, &QRadioButton::clicked, this, &OptDlg::RxnColorHit);
    connect(bwRadio, &QRadioButton::clicked, this, &OptDlg::RxnBWHit);
    connect(vScrollRadio, &QRadioButton::clicked, this, &OptDlg::VScrollHit);
    connect(hScrollRadio, &QRadioButton::clicked, this, &OptDlg::HScrollHit);
    connect(FindControl<QPushButton>(this, OptionsControl::Ok), &QPushButton::clicked, this,
            &OptDlg::CmOk);
    connect(FindControl<QPushButton>(this, OptionsControl::Cancel), &QPushButton::clicked, this,
            &OptDlg::reject);
    connect(speedSlider, &QSlider::valueChanged, this, &OptDlg::EvHScroll);
    connect(interleaveEdit, &QLineEdit::textChanged, this, &OptDlg::EvTEditChange);

    // Raised from the start, so that leaving the dialog in any way other than through a completed
    // CmOk leaves it set.
    flags.cancelhit = true;
}

void OptDlg::SetupWindow() {
    BaseDialog::SetupWindow();

    speedSlider->setRange(kFastestDetSpeed, kSlowestDetSpeed);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setTickInterval(1);
    speedSlider->setPageStep(1);
    speedSlider->setValue(options.detspeed);

    dibEdit->setText(DecodeText(settingsCopy.dib_path));
    aviEdit->setText(DecodeText(settingsCopy.avi_path));
    kvrEdit->setText(DecodeText(settingsCopy.kvr_path));

    showBoxes[0]->setChecked(settingsCopy.showGroupAndName);
    showBoxes[1]->setChecked(settingsCopy.showReaction);
    showBoxes[2]->setChecked(settingsCopy.showMechanism);
    showBoxes[3]->setChecked(settingsCopy.showDetails);

    interleaveEdit->setText(QString::number(options.interleave));

    // Set at each opening and not remembered: the user clears it to keep the changes for this run
    // only.
    saveBox->setChecked(true);

    const bool inColor = settingsCopy.showRxnInColor == 1;
    colorRadio->setChecked(inColor);
    bwRadio->setChecked(!inColor);

    const bool vertical = settingsCopy.dScroll == 'V';
    vScrollRadio->setChecked(vertical);
    hScrollRadio->setChecked(!vertical);

    // Done on the copy before the lists are filled. A colour from the file such as 10, 20, 30
    // becomes 0, 0, 0 here, and OK then stores that black even if the lists were not touched.
    KeepInPalette(settingsCopy.rxngrpR, settingsCopy.rxngrpG, settingsCopy.rxngrpB);
    KeepInPalette(settingsCopy.detR, settingsCopy.detG, settingsCopy.detB);

    FillColorList(rxnColorList, settingsCopy.rxngrpR, settingsCopy.rxngrpG, settingsCopy.rxngrpB);
    FillColorList(detColorList, settingsCopy.detR, settingsCopy.detG, settingsCopy.detB);

    // The slider reports only a change of value, so the label is filled here whatever the slider
    // held before.
    EvHScroll();
}

// The copy has to change before the repaint, which runs paintEvent before it returns and takes the
// colour from the copy.
void OptDlg::RefillRect() {
    TakeSelectedColor(rxnColorList, settingsCopy.rxngrpR, settingsCopy.rxngrpG,
                      settingsCopy.rxngrpB);
    RepaintSwatches();
}

void OptDlg::RefillDetRect() {
    TakeSelectedColor(detColorList, settingsCopy.detR, settingsCopy.detG, settingsCopy.detB);
    RepaintSwatches();
}

// Joins the two frames' rectangles into one region, so a single paint covers both swatches and
// leaves the rest of the dialog alone.
void OptDlg::RepaintSwatches() {
    // At once, not when the event loop comes round: the swatch follows the list.
    repaint(QRegion(rxnSwatch->geometry()) + detSwatch->geometry());
}

void OptDlg::RxnColorHit() {
    CheckOneOfPair(colorRadio, bwRadio);
}

void OptDlg::RxnBWHit() {
    CheckOneOfPair(bwRadio, colorRadio);
}

void OptDlg::VScrollHit() {
    CheckOneOfPair(vScrollRadio, hScrollRadio);
}

void OptDlg::HScrollHit() {
    CheckOneOfPair(hScrollRadio, vScrollRadio);
}

// Position 3 reads "(3X)"; a position outside the speed range leaves the old text.
void OptDlg::EvHScroll() {
    const int position = speedSlider->value();
    if (position >= kFastestDetSpeed && position <= kSlowestDetSpeed)
        speedLabel->setText(QStringLiteral("(%1X)").arg(position));
}

// Keeps the first character: typing 4 after "3" gives "34" and then "3" again, while typing it in
// front gives "43" and leaves "4". setText emits textChanged once more, and that nested call ends
// at once because the text is then one character long.
void OptDlg::EvTEditChange() {
    const QString text = interleaveEdit->text();
    if (text.size() >= 2)
        interleaveEdit->setText(text.left(1));
}

// A frame at 10, 10 of 40 by 20 pixels gives a rectangle at 12, 12 of 35 by 15.
QRect OptDlg::SwatchInside(const QFrame* frame) {
    return frame->geometry().adjusted(2, 2, -3, -3);
}

void OptDlg::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that its drawing cannot cover the colours filled in below.
    BaseDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(SwatchInside(rxnSwatch),
                     QColor(settingsCopy.rxngrpR, settingsCopy.rxngrpG, settingsCopy.rxngrpB));
    painter.fillRect(SwatchInside(detSwatch),
                     QColor(settingsCopy.detR, settingsCopy.detG, settingsCopy.detB));
}

// Stops at the first folder that is too long and selects its text for correction; the ones after
// it are checked at the next OK.
bool OptDlg::FoldersFit() {
    // The order in which the folders are read below.
    const struct {
        QLineEdit* edit;
        const char* label;
    } folders[] = {
        {aviEdit, "Location of AVI files"},
        {dibEdit, "Location of DIB files"},
        {kvrEdit, "Location of Kalvenor"},
    };
    for (const auto& folder : folders) {
        // Counts encoded bytes, not characters, because the file's line limit is in bytes: 8 for
        // the key, 3 for " = " and 488 for the folder make 499. A folder of 488 bytes passes, one
        // of 489 is reported.
        if (EncodeText(folder.edit->text()).size() <= Options::kMostFolderBytes)
            continue;
        ShowMessageBox(this,
                       std::string(folder.label) + " is too long: " + std::string(kIniName) +
                           " holds a folder of " + std::to_string(Options::kMostFolderBytes) +
                           " bytes at most.",
                       "KVR 32 Options", MsgIcon::Warning);
        folder.edit->setFocus();
        folder.edit->selectAll();
        return false;
    }
    return true;
}

void OptDlg::CmOk() {
    // Nothing is stored while a folder could not be saved as it reads.
    if (!FoldersFit())
        return;

    settingsCopy.showGroupAndName = showBoxes[0]->isChecked();
    settingsCopy.showReaction = showBoxes[1]->isChecked();
    settingsCopy.showMechanism = showBoxes[2]->isChecked();
    settingsCopy.showDetails = showBoxes[3]->isChecked();

    settingsCopy.showRxnInColor = colorRadio->isChecked() ? 1 : 0;
    settingsCopy.dScroll = vScrollRadio->isChecked() ? 'V' : 'H';

    // The filter admits only the digits 0 to 5.
    const QString interleave = interleaveEdit->text().left(1);
    // An empty field counts as 0, which PixelStep turns into one pixel a step.
    settingsCopy.interleave = interleave.isEmpty() ? 0 : interleave.toInt();

    settingsCopy.avi_path = EncodeShownText(aviEdit->text(), settingsCopy.avi_path.view());
    settingsCopy.dib_path = EncodeShownText(dibEdit->text(), settingsCopy.dib_path.view());
    settingsCopy.kvr_path = EncodeShownText(kvrEdit->text(), settingsCopy.kvr_path.view());

    settingsCopy.detspeed = speedSlider->value();

    // Assigns only the Settings part, so the found marks and the start folder in options stay as
    // they are. This must come before Save, which writes the values of options into the kvr_path
    // just stored.
    static_cast<Settings&>(options) = settingsCopy;
    if (saveBox->isChecked())
        options.Save();

    // Save shows its own box on failure and returns nothing, so even then the new settings hold
    // for this run and the dialog closes as confirmed.
    flags.cancelhit = false;
    accept();
}
