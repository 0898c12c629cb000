#include "shell/MainDialog.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Fonts.h"
#include "resources/Art.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"
#include "shell/JumpMenus.h"
#include "widgets/KVAnimateCtrl.h"
#include "widgets/KVRButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <string>

namespace {

// Control ids of the page.
enum : int {
    kNameCover = 104,
    kPictureFrame = 652,
    kRxnCover = 1787,
    kCounter = 4564,
    kJumpButton = 101,
    kGroupJumpButton = 179,
    kFirstCheck = 42,
    kMechanismFrame = 653,
    kScrollBar = 102,
    kAnimation = 400,
    kStudyLine = 660,
};

struct PageControl {
    int id;
    int x, y, w, h;
};

// The page's layout in pixels of its client area.
constexpr PageControl kLayout[] = {
    {kNameCover, -5, 0, 640, 25},         {kPictureFrame, 119, 26, 508, 158},
    {kRxnCover, 123, 30, 500, 150},       {kCounter, 10, 27, 103, 20},
    {kJumpButton, 20, 50, 37, 32},        {kGroupJumpButton, 66, 50, 37, 32},
    {kFirstCheck, 103, 105, 15, 15},      {kFirstCheck + 1, 103, 125, 15, 15},
    {kFirstCheck + 2, 103, 145, 15, 15},  {kFirstCheck + 3, 103, 165, 15, 15},
    {kMechanismFrame, 22, 187, 606, 306}, {kScrollBar, 2, 190, 15, 300},
    {kStudyLine, 22, 496, 606, 20},
};

constexpr QRect kDrawingArea(123, 30, 500, 150);
constexpr QRect kNameBand(0, 0, 640, 30);
constexpr QRect kPlayer(0, 0, 600, 300);
constexpr int kNameCentre = 320;
constexpr int kNameFitWidth = 620;

struct Label {
    const char* text;
    int x, y;
};
constexpr Label kLabels[] = {
    {"Auto-Display:", 20, 85}, {"Group/Name", 5, 105}, {"Reaction", 5, 125},
    {"Mechanism", 5, 145},     {"Details", 5, 165},
};

struct TitleLevel {
    int height, width, y;
};
constexpr TitleLevel kTitleLevels[] = {{25, 10, 0}, {22, 9, 2}, {19, 8, 3}, {16, 7, 4}};

QRect Place(int id) {
    const auto row = std::find_if(std::begin(kLayout), std::end(kLayout),
                                  [id](const PageControl& c) { return c.id == id; });
    return {row->x, row->y, row->w, row->h};
}

constexpr const char* kPictureCaption = "class:  MainDialog";

} // namespace

MainDialog::MainDialog(Options& options, LList& ls, QWidget* parent)
    : QWidget(parent), options(options), ls(ls) {
    for (std::size_t level = 0; level < titleFonts.size(); ++level)
        titleFonts[level] =
            MakeFont("kvrfont", kTitleLevels[level].height, kTitleLevels[level].width, QFont::Bold);
    labelFont = MakeFont("kvrfont", 16, 6, QFont::Normal);
    paintMode = options.showRxnInColor;

    pictureFrame = new QFrame(this);
    pictureFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    for (std::size_t i = 0; i < autoDisplayChecks.size(); ++i) {
        autoDisplayChecks[i] = new QCheckBox(this);
        autoDisplayChecks[i]->setAccessibleName(QString::fromLatin1(kLabels[i + 1].text));
        connect(autoDisplayChecks[i], &QCheckBox::clicked, this, &MainDialog::ChkNotify);
    }
    counter = new QLabel(this);
    counter->setAlignment(Qt::AlignCenter);
    counter->setFont(labelFont);
    studyLine = new QLabel(this);
    studyLine->setFont(labelFont);
    studyLine->setTextFormat(Qt::PlainText);

    jumpButton = new QPushButton(this);
    jumpButton->setIcon(JumpButtonIcon(2));
    jumpButton->setIconSize(JumpButtonBitmap(2).size());
    jumpButton->setAccessibleName(QStringLiteral("Jump to a reaction"));
    groupJumpButton = new QPushButton(this);
    groupJumpButton->setIcon(JumpButtonIcon(3));
    groupJumpButton->setIconSize(JumpButtonBitmap(3).size());
    groupJumpButton->setAccessibleName(QStringLiteral("Jump to a reaction by group"));
    for (QPushButton* button : {jumpButton, groupJumpButton})
        button->setFocusPolicy(Qt::NoFocus);
    connect(jumpButton, &QPushButton::clicked, this, &MainDialog::Jump);
    connect(groupJumpButton, &QPushButton::clicked, this, &MainDialog::GJump);

    mechanismFrame = new QFrame(this);
    mechanismFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    mechanismFrame->setAutoFillBackground(true);
    QPalette white = mechanismFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    mechanismFrame->setPalette(white);
    animation = new KVAnimateCtrl(mechanismFrame);
    animation->setGeometry(kPlayer);

    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setSingleStep(5);
    scrollBar->setPageStep(105);
    connect(scrollBar, &QScrollBar::valueChanged, this, &MainDialog::ScrollNotify);

    // The covers lie over what they hide.
    rxnCover = new KVRButton(this, kRxnCover, QStringLiteral("<<Click To See Reaction>>"));
    nameCover = new KVRButton(this, kNameCover, QStringLiteral("<<Click To See Group/Name>>"));
    connect(rxnCover, &QPushButton::clicked, this, &MainDialog::RxnButton);
    connect(nameCover, &QPushButton::clicked, this, &MainDialog::NameButton);
    nameHidden = !options.showGroupAndName;
    // The names by which tools and tests find the page's parts.
    counter->setObjectName(QStringLiteral("counter"));
    studyLine->setObjectName(QStringLiteral("studyLine"));
    jumpButton->setObjectName(QStringLiteral("jumpButton"));
    groupJumpButton->setObjectName(QStringLiteral("groupJumpButton"));
    mechanismFrame->setObjectName(QStringLiteral("mechanismFrame"));
    scrollBar->setObjectName(QStringLiteral("scrollBar"));
    animation->setObjectName(QStringLiteral("animation"));

    // Set-up: the boxes show the settings, and nothing is covered before a reaction loads.
    autoDisplayChecks[0]->setChecked(options.showGroupAndName);
    autoDisplayChecks[1]->setChecked(options.showReaction);
    paintMode = options.showReaction ? options.showRxnInColor : kCovered;
    autoDisplayChecks[2]->setChecked(options.showMechanism);
    autoDisplayChecks[3]->setChecked(options.showDetails);
    MoveWindows();
    rxnCover->setEnabled(false);
    nameCover->setEnabled(false);
}

MainDialog::~MainDialog() {
    RemoveObject();
}

void MainDialog::MoveWindows() {
    nameCover->setGeometry(Place(kNameCover));
    pictureFrame->setGeometry(Place(kPictureFrame));
    rxnCover->setGeometry(Place(kRxnCover));
    counter->setGeometry(Place(kCounter));
    jumpButton->setGeometry(Place(kJumpButton));
    groupJumpButton->setGeometry(Place(kGroupJumpButton));
    for (int i = 0; i < 4; ++i)
        autoDisplayChecks[i]->setGeometry(Place(kFirstCheck + i));
    mechanismFrame->setGeometry(Place(kMechanismFrame));
    scrollBar->setGeometry(Place(kScrollBar));
    studyLine->setGeometry(Place(kStudyLine));
}

void MainDialog::ShowName(bool show) {
    nameCover->setEnabled(!show);
    nameHidden = !show;
}

void MainDialog::NameButton() {
    nameCover->setEnabled(false);
    nameHidden = false;
    update(nameCover->geometry());
}

void MainDialog::RxnButton() {
    rxnCover->setEnabled(false);
    paintMode = options.showRxnInColor;
    update(rxnCover->geometry());
}

void MainDialog::MakeButton() {
    rxnCover->setEnabled(paintMode == kCovered);
    update(rxnCover->geometry());
}

bool MainDialog::IsReactionCovered() const {
    return rxnCover->isEnabled();
}

bool MainDialog::IsNameCovered() const {
    return nameCover->isEnabled();
}

void MainDialog::CoverReactionAndName() {
    rxnCover->setEnabled(true);
    nameCover->setEnabled(true);
}

bool MainDialog::OpenMechanism(const std::string& path) {
    return animation->Open(path.c_str());
}

void MainDialog::CloseMechanism() {
    animation->Open(nullptr);
}

void MainDialog::ShowMechanismFrame(unsigned short frame) {
    animation->Seek(frame);
}

void MainDialog::SetNumber() {
    counter->setText(
        QStringLiteral("%1 of %2").arg(ls.ReactionNumber()).arg(ls.NumberOfReactions()));
}

void MainDialog::SetStudyLine(const QString& text) {
    studyLine->setText(text);
}

QString MainDialog::StudyLine() const {
    return studyLine->text();
}

void MainDialog::ChkNotify() {
    options.showGroupAndName = autoDisplayChecks[0]->isChecked();
    if (autoDisplayChecks[1]->isChecked()) {
        options.showReaction = true;
        paintMode = options.showRxnInColor;
    } else {
        options.showReaction = false;
        // A revealed drawing keeps its mode.
        if (rxnCover->isEnabled())
            paintMode = kCovered;
    }
    options.showMechanism = autoDisplayChecks[2]->isChecked();
    options.showDetails = autoDisplayChecks[3]->isChecked();
}

void MainDialog::RefreshCheckboxes() {
    autoDisplayChecks[0]->setChecked(options.showGroupAndName);
    if (options.showReaction) {
        autoDisplayChecks[1]->setChecked(true);
        paintMode = options.showRxnInColor;
    } else {
        if (rxnCover->isEnabled())
            paintMode = kCovered;
        autoDisplayChecks[1]->setChecked(false);
    }
    autoDisplayChecks[2]->setChecked(options.showMechanism);
    autoDisplayChecks[3]->setChecked(options.showDetails);
}

void MainDialog::ScrollNotify(int position) {
    animation->setGeometry(kPlayer.translated(0, -position));
}

void MainDialog::FitMechanismArea(int shortfall) {
    mechanismFrame->setGeometry(Place(kMechanismFrame).adjusted(0, 0, 0, -shortfall));
    scrollBar->setGeometry(Place(kScrollBar).adjusted(0, 0, 0, -shortfall));
    scrollBar->setRange(0, shortfall);
    scrollBar->setValue(0);
    animation->setGeometry(kPlayer);
    scrollBar->setPageStep(shortfall);
    scrollBar->setEnabled(shortfall != 0);
    // The strip under the mechanism keeps its height; the study line moves up with it.
    studyLine->setGeometry(Place(kStudyLine).translated(0, -shortfall));
}

void MainDialog::EvCommand(int id) {
    if (id >= Cmd::FirstJump && id < Cmd::EndOfJumps) {
        if (ls.SetMenuRxn(static_cast<unsigned int>(id)))
            sendCommand(Cmd::ReloadCurrent);
        else
            ShowMessageBox(nullptr, "Error setting WM command Id!  Cannot jump to reaction.",
                           "Notice", MsgIcon::Warning);
    }
}

void MainDialog::Jump() {
    if (const auto id = PickFromJumpMenu(BuildJumpMenu(ls, this), mapToGlobal(QPoint(0, 30))))
        EvCommand(*id);
}

void MainDialog::GJump() {
    if (const auto id = PickFromJumpMenu(BuildGroupJumpMenu(ls, this), mapToGlobal(QPoint(60, 30))))
        EvCommand(*id);
}

void MainDialog::CmLoadFromMemoryDC() {
    LoadBMPFile();
    ConvertToMemoryDC();
    update(kDrawingArea);
    update(kNameBand);
}

void MainDialog::LoadBMPFile() {
    RemoveObject();
    dibFileName = std::string(ls.GimmeRxnFileName()) + ".dib";
    auto image = LoadDib(JoinPath(options.dib_path, dibFileName));
    if (!image) {
        ShowMessageBox(nullptr, "Error loading bitmap file.", kPictureCaption, MsgIcon::Warning);
        return;
    }
    dib = std::move(*image);
}

void MainDialog::ConvertToMemoryDC() {
    if (dib.isNull())
        return;
    // The page shows the top-left 500 x 150 of the drawing; a smaller one on white. Both
    // images are made here once a load, in the form the screen takes, and keep their memory
    // from one load to the next.
    if (colourImage.size() != kDrawingArea.size())
        colourImage = QImage(kDrawingArea.size(), QImage::Format_RGB32);
    if (!colourImage.isNull()) {
        colourImage.fill(Qt::white);
        QPainter(&colourImage).drawImage(0, 0, dib);
        BlackAndWhite(colourImage, monoImage);
    }
    if (colourImage.isNull() || monoImage.isNull()) {
        RemoveObject();
        ShowMessageBox(nullptr, "Error creating memory DC", kPictureCaption, MsgIcon::Warning);
    }
}

// Without the drawing nothing of the images is shown; their memory stays for the next.
void MainDialog::RemoveObject() {
    dib = QImage();
}

void MainDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setFont(labelFont);
    const int ascent = QFontMetrics(labelFont).ascent();
    for (const Label& label : kLabels)
        painter.drawText(label.x, label.y + ascent, QString::fromLatin1(label.text));

    if (HasPicture() && (paintMode == kColour || paintMode == kBlackAndWhite))
        painter.drawImage(kDrawingArea.topLeft(), paintMode == kColour ? colourImage : monoImage);
    PaintText(painter);
}

void MainDialog::PaintText(QPainter& painter) {
    if (nameHidden)
        return;
    painter.save();
    painter.setClipRect(kNameBand);
    painter.setPen(QColor(options.rxngrpR, options.rxngrpG, options.rxngrpB));
    const QString text = DecodeText(groupNameText);
    bool drawn = false;
    for (int level = 0; level < 4 && !drawn; ++level) {
        const QFontMetrics metrics(titleFonts[level]);
        const int width = metrics.horizontalAdvance(text);
        if (width > kNameFitWidth)
            continue;
        painter.setFont(titleFonts[level]);
        painter.drawText(kNameCentre - width / 2, kTitleLevels[level].y + metrics.ascent(), text);
        fontLevel = level;
        drawn = true;
    }
    if (!drawn) {
        fontLevel = 0;
        ReportOverflowOnce();
    }
    painter.restore();
}

void MainDialog::ReportOverflowOnce() {
    if (overflowReported == groupNameText.view())
        return;
    overflowReported = groupNameText;
    // Not from inside painting: a modal box there would paint the page again.
    QTimer::singleShot(0, this, [] {
        ShowMessageBox(nullptr, "Group/Reaction text is too long to display.", "Overflow error",
                       MsgIcon::Information);
    });
}
