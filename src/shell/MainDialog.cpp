#include "shell/MainDialog.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MediaScale.h"
#include "platform/MediaWords.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Contrast.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Spoken.h"
#include "resources/Art.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"
#include "shell/JumpMenus.h"
#include "widgets/KVAnimateCtrl.h"
#include "widgets/KVRButton.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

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
    kProductCover = 1788,
};

// One row of the layout: a control's id, then its left, top, width and height.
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

// The mechanism's viewport keeps at least half the player, whatever the page lacks.
constexpr int kMostShortfall = 306 - 150;
// Between the line's message and the grades' choices on its right.
constexpr int kChoicesGap = 12;

constexpr QRect kNameBand(0, 0, 640, 30);
constexpr QRect kPlayer = KVAnimateCtrl::kPlacement;
constexpr int kNameCentre = 320;
constexpr int kNameFitWidth = 620;

// The y is the top of the text; paintEvent adds the font's ascent to get the baseline.
struct Label {
    const char* text;
    int x, y;
};
// The first entry is the heading. The other four stand in the order of the check boxes and share
// their y values, 105 to 165, and the constructor also takes the boxes' spoken names from them.
constexpr Label kLabels[] = {
    {"Auto-Display:", 20, 85}, {"Group/Name", 5, 105}, {"Reaction", 5, 125},
    {"Mechanism", 5, 145},     {"Details", 5, 165},
};

struct TitleLevel {
    int height, width, y;
};
// Tried from the largest to the smallest. The y grows as the height shrinks, to keep the line's
// middle almost still: 25 / 2 + 0 = 12.5, 22 / 2 + 2 = 13, 19 / 2 + 3 = 12.5, 16 / 2 + 4 = 12.
constexpr TitleLevel kTitleLevels[] = {{25, 10, 0}, {22, 9, 2}, {19, 8, 3}, {16, 7, 4}};

constexpr QRect Place(int id) {
    const auto row = std::find_if(std::begin(kLayout), std::end(kLayout),
                                  [id](const PageControl& c) { return c.id == id; });
    return {row->x, row->y, row->w, row->h};
}
constexpr QRect kDrawingArea = Place(kRxnCover);

constexpr const char* kPictureCaption = "class:  MainDialog";

// The page as a screen reader sees it: a cover that is down paints nothing and is
// left out, as it is not on the screen.
class PageAccessible final : public QAccessibleWidget {
public:
    explicit PageAccessible(QWidget* page) : QAccessibleWidget(page) {}

    // The count, the lookup by index and the lookup by child all go through Shown, so they number
    // the children alike. The list is built anew at each call because covers come and go.
    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(child->object())) : -1;
    }

private:
    // Keeps the order of the page's QObject children, which is what the indexes handed to a screen
    // reader count.
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Passes over children that are no widgets, such as layouts or timers, and those that
            // are windows of their own, such as popup menus.
            if (!child || child->isWindow())
                continue;
            // A disabled KVRButton is a cover that is down. Other disabled widgets, such as the
            // scroll bar with nothing to scroll, stay in the list.
            if (qobject_cast<KVRButton*>(child) && !child->isEnabled())
                continue;
            shown.append(child);
        }
        return shown;
    }
};

// Qt asks its factories in turn; a null result for any other class lets it go on to the next one.
QAccessibleInterface* PageAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(MainDialog::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new PageAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The captions of a clip lie beside it, in the text file of its name.
std::string CaptionsPath(const std::string& clipPath) {
    const std::size_t dot = clipPath.rfind('.');
    const std::size_t slash = clipPath.rfind('/');
    // A dot counts as the start of a suffix only after the last slash. "clips/a.avi" gives
    // "clips/a.txt", while "my.clips/a" has its dot in the folder name and gives "my.clips/a.txt".
    const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasSuffix ? clipPath.substr(0, dot) : clipPath) + ".txt";
}

} // namespace

MainDialog::MainDialog(Options& options, LList& ls, QWidget* parent)
    : QWidget(parent), options(options), ls(ls) {
    static const bool pageFactoryInstalled = [] {
        QAccessible::installFactory(PageAccessibleFactory);
        return true;
    }();
    (void)pageFactoryInstalled;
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
    gradeChoices = new QLabel(this);
    for (QLabel* part : {studyLine, gradeChoices}) {
        part->setFont(labelFont);
        part->setTextFormat(Qt::PlainText);
    }
    gradeChoices->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    jumpButton = new QPushButton(this);
    jumpButton->setIcon(JumpButtonIcon(2));
    jumpButton->setIconSize(JumpButtonBitmap(2).size());
    jumpButton->setAccessibleName(QStringLiteral("Jump to a reaction"));
    groupJumpButton = new QPushButton(this);
    groupJumpButton->setIcon(JumpButtonIcon(3));
    groupJumpButton->setIconSize(JumpButtonBitmap(3).size());
    groupJumpButton->setAccessibleName(QStringLiteral("Jump to a reaction by group"));
    // Reached with Tab, not taken by a click, so keys go on to the page after a jump.
    for (QPushButton* button : {jumpButton, groupJumpButton})
        button->setFocusPolicy(Qt::TabFocus);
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

    // What the page paints, for a screen reader; below the covers.
    nameLine = new SpokenPart(this, QAccessible::StaticText, QStringLiteral("nameLine"));
    drawing = new SpokenPart(this, QAccessible::Graphic, QStringLiteral("drawing"));
    mechanism = new SpokenPart(this, QAccessible::Graphic, QStringLiteral("mechanism"));
    // Qt 6.4 has no call that has a screen reader speak a text. Orca speaks a notification
    // as it is shown, wherever the focus is (a name or description change it speaks only of
    // the object with the focus), so what a command changes is said by showing this again.
    announcer = new SpokenPart(this, QAccessible::Notification, QStringLiteral("announcer"));

    // The covers lie over what they hide. A click goes the way of the cover's command, so
    // that the application hears of every reveal.
    rxnCover = new KVRButton(this, kRxnCover, QStringLiteral("<<Click To See Reaction>>"));
    nameCover = new KVRButton(this, kNameCover, QStringLiteral("<<Click To See Group/Name>>"));
    connect(rxnCover, &QPushButton::clicked, this, [this] { sendCommand(Cmd::ViewRxn); });
    connect(nameCover, &QPushButton::clicked, this, [this] { sendCommand(Cmd::ViewName); });
    // The page itself takes the focus where a lifted cover leaves it: keys go to it, and a
    // screen reader finds the card there. Tab goes on from it down the card.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Reaction page"));
    QWidget* tabOrder[] = {nameCover,
                           rxnCover,
                           jumpButton,
                           groupJumpButton,
                           autoDisplayChecks[0],
                           autoDisplayChecks[1],
                           autoDisplayChecks[2],
                           autoDisplayChecks[3],
                           scrollBar};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    nameHidden = !options.showGroupAndName;
    // The names by which tools and tests find the page's parts.
    counter->setObjectName(QStringLiteral("counter"));
    studyLine->setObjectName(QStringLiteral("studyLine"));
    gradeChoices->setObjectName(QStringLiteral("gradeChoices"));
    jumpButton->setObjectName(QStringLiteral("jumpButton"));
    groupJumpButton->setObjectName(QStringLiteral("groupJumpButton"));
    mechanismFrame->setObjectName(QStringLiteral("mechanismFrame"));
    scrollBar->setObjectName(QStringLiteral("scrollBar"));
    animation->setObjectName(QStringLiteral("animation"));
    nameCover->setObjectName(QStringLiteral("nameCover"));
    rxnCover->setObjectName(QStringLiteral("rxnCover"));

    // Set-up: the boxes show the settings, and nothing is covered before a reaction loads.
    autoDisplayChecks[0]->setChecked(options.showGroupAndName);
    autoDisplayChecks[1]->setChecked(options.showReaction);
    paintMode = options.showReaction ? options.showRxnInColor : kCovered;
    autoDisplayChecks[2]->setChecked(options.showMechanism);
    autoDisplayChecks[3]->setChecked(options.showDetails);
    MoveWindows();
    rxnCover->setEnabled(false);
    nameCover->setEnabled(false);
    UpdateSpokenParts();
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
    studyRow = Place(kStudyLine);
    announcer->setGeometry(studyRow);
    ShowStudyLine();
    nameLine->setGeometry(kNameBand);
    drawing->setGeometry(kDrawingArea);
    mechanism->setGeometry(mechanismFrame->geometry());
}

void MainDialog::SetGroupNameText(std::string_view text) {
    // The same text again costs neither a repaint nor a new announcement.
    if (groupNameText == text)
        return;
    groupNameText = text;
    // A name changed by the modify dialog shows at once, as the details do.
    update(kNameBand);
    UpdateSpokenParts();
}

// Changes the mode alone: no repaint is asked for and the cover stays as it is. MakeButton brings
// the cover in line with the mode afterwards.
void MainDialog::SetPaintMode(int mode) {
    paintMode = mode;
    UpdateSpokenParts();
}

void MainDialog::ShowName(bool show) {
    if (show)
        HandOnFocus(nameCover);
    nameCover->setEnabled(!show);
    nameHidden = !show;
    UpdateSpokenParts();
}

void MainDialog::NameButton() {
    HandOnFocus(nameCover);
    nameCover->setEnabled(false);
    nameHidden = false;
    update(nameCover->geometry());
    UpdateSpokenParts();
}

void MainDialog::RxnButton() {
    const bool coverFocused = window()->focusWidget() == rxnCover;
    const bool productsFocused =
        std::ranges::any_of(productCovers, [](const KVRButton* c) { return c->hasFocus(); });
    if (AreProductsCovered()) {
        productsHidden = false;
    } else {
        HandOnFocus(rxnCover);
        rxnCover->setEnabled(false);
        paintMode = options.showRxnInColor;
        update(rxnCover->geometry());
    }
    PlaceProductCovers();
    // The first "?" takes the focus of the cover lifted off the question; the last lifted
    // hands it on as a cover does, to the name's cover while it is up, else to the page.
    if (coverFocused && AreProductsCovered())
        productCovers.front()->setFocus(Qt::OtherFocusReason);
    else if (productsFocused && nameCover->isEnabled())
        nameCover->setFocus(Qt::OtherFocusReason);
    else if (productsFocused)
        setFocus(Qt::OtherFocusReason);
    UpdateSpokenParts();
}

void MainDialog::MakeButton() {
    if (paintMode != kCovered)
        HandOnFocus(rxnCover);
    rxnCover->setEnabled(paintMode == kCovered);
    if (paintMode == kCovered)
        productsHidden = true;
    update(rxnCover->geometry());
    PlaceProductCovers();
    UpdateSpokenParts();
}

void MainDialog::HandOnFocus(const KVRButton* lifted) {
    // Left to itself, a control losing the focus as it is disabled hands it to the next
    // in the tab order: the toolbar's, whose Space would leave the card ungraded.
    if (window()->focusWidget() != lifted)
        return;
    KVRButton* other = lifted == nameCover ? rxnCover : nameCover;
    if (other->isEnabled())
        other->setFocus();
    else
        setFocus();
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
    productsHidden = true;
    PlaceProductCovers();
    UpdateSpokenParts();
}

void MainDialog::SetPredictProduct(bool on) {
    predictProduct = on;
    PlaceProductCovers();
    UpdateSpokenParts();
}

bool MainDialog::AreProductsCovered() const {
    return predictProduct && productsHidden && !products.areas.empty() && HasPicture() &&
           !IsReactionCovered() && paintMode != kCovered;
}

void MainDialog::PlaceProductCovers() {
    const bool covered = AreProductsCovered();
    while (covered && productCovers.size() < products.areas.size()) {
        auto* cover = new KVRButton(this, kProductCover, QStringLiteral("?"));
        cover->setObjectName(QStringLiteral("productCover"));
        cover->setAccessibleName(QStringLiteral("<<Click To See Products>>"));
        // Under the reaction's cover, which lies over the whole drawing.
        cover->stackUnder(rxnCover);
        connect(cover, &QPushButton::clicked, this, &MainDialog::RxnButton);
        productCovers.push_back(cover);
    }
    for (std::size_t k = 0; k < productCovers.size(); ++k) {
        KVRButton* cover = productCovers[k];
        const bool used = covered && k < products.areas.size();
        if (used) {
            const ProductAreas::Area& area = products.areas[k];
            cover->setGeometry(QRect(area.left, area.top, area.width, area.height)
                                   .translated(kDrawingArea.topLeft())
                                   .intersected(kDrawingArea));
            // The "?" as large as the cover takes it.
            QFont mark = labelFont;
            mark.setBold(true);
            mark.setPixelSize(std::clamp(cover->height() - 8, 8, 28));
            cover->setFont(mark);
        }
        cover->setEnabled(used);
        cover->setVisible(used);
    }
    update(kDrawingArea);
}

bool MainDialog::OpenMechanism(const std::string& path) {
    frameCaptions = ReadFrameCaptions(CaptionsPath(path));
    mechanismStep = 0;
    // The double-size clip on a scaled screen; the clip itself if that one cannot be read.
    const std::string scaled = ScaledMediaPath(path, devicePixelRatioF());
    const bool opened = (scaled != path && animation->Open(scaled.c_str(), kDoubleSize)) ||
                        animation->Open(path.c_str());
    UpdateSpokenParts();
    return opened;
}

void MainDialog::CloseMechanism() {
    animation->Open(nullptr);
    frameCaptions.clear();
    mechanismStep = 0;
    UpdateSpokenParts();
}

void MainDialog::ShowMechanismFrame(unsigned short frame) {
    animation->Seek(frame);
    // Counted from 0, as the index into frameCaptions; the spoken step adds 1.
    mechanismStep = frame;
    UpdateSpokenParts();
}

void MainDialog::SetNumber() {
    counter->setText(
        QStringLiteral("%1 of %2").arg(ls.ReactionNumber()).arg(ls.NumberOfReactions()));
}

void MainDialog::SetStudyLine(const QString& text) {
    studyLineText = text;
    studyLine->setAccessibleName(text);
    ShowStudyLine();
    if (!text.isEmpty())
        Announce(text);
}

void MainDialog::SetGradeChoices(const QString& text) {
    if (text == gradeChoices->text())
        return;
    gradeChoices->setText(text);
    ShowStudyLine();
    if (!text.isEmpty())
        Announce(text);
}

QString MainDialog::GradeChoices() const {
    return gradeChoices->text();
}

void MainDialog::ShowStudyLine() {
    // The choices take what they need; the message what is left, cut at its start, where
    // the name of the graded reaction stands, rather than at the news at its end.
    const QString choices = gradeChoices->text();
    const int choicesWidth =
        choices.isEmpty() ? 0
                          : std::min(studyRow.width(),
                                     gradeChoices->fontMetrics().horizontalAdvance(choices) + 1);
    gradeChoices->setGeometry(studyRow.x() + studyRow.width() - choicesWidth, studyRow.y(),
                              choicesWidth, studyRow.height());
    const int lineWidth =
        std::max(0, studyRow.width() - choicesWidth - (choicesWidth > 0 ? kChoicesGap : 0));
    studyLine->setGeometry(studyRow.x(), studyRow.y(), lineWidth, studyRow.height());
    const QString shown =
        studyLine->fontMetrics().elidedText(studyLineText, Qt::ElideLeft, lineWidth);
    studyLine->setText(shown);
    studyLine->setToolTip(shown == studyLineText ? QString() : studyLineText);
}

void MainDialog::Announce(const QString& text) {
    if (announcements.isEmpty())
        QTimer::singleShot(0, this, &MainDialog::SpeakAnnouncements);
    announcements.append(text);
}

void MainDialog::AnnouncePart(Part part) {
    if (part == Part::Name) {
        Announce(nameLine->accessibleName());
        return;
    }
    const SpokenPart* spoken = part == Part::Drawing ? drawing : mechanism;
    Announce(spoken->accessibleName() + QStringLiteral(": ") + spoken->accessibleDescription());
}

void MainDialog::SpeakAnnouncements() {
    // One text for all a command changed: a screen reader cuts short a text still being
    // spoken when the next comes.
    QString said;
    for (const QString& part : std::exchange(announcements, {})) {
        if (!said.isEmpty())
            said += QLatin1Char(' ');
        said += part;
        if (!part.endsWith(QLatin1Char('.')))
            said += QLatin1Char('.');
    }
    Say(announcer, said);
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// Carries the boxes into the options. Ticking the reaction box sets the paint mode but does not
// lift a cover that is up; the cover still hides the drawing until it is clicked or the page is
// told otherwise.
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
    UpdateSpokenParts();
}

// The way back from ChkNotify: the options set the boxes, for when they were changed elsewhere.
// The paint mode follows the same rule, so a drawing already revealed is not covered again.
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
    UpdateSpokenParts();
}

void MainDialog::ScrollNotify(int position) {
    // A scroll position of 105 puts the player's top at y -105 within the frame, which brings its
    // lower part into view.
    animation->setGeometry(kPlayer.translated(0, -position));
}

void MainDialog::FitMechanismArea(int shortfall) {
    windowShortfall = shortfall;
    PlaceMechanismAndLine();
}

void MainDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceMechanismAndLine();
}

void MainDialog::PlaceMechanismAndLine() {
    // A window manager's frame takes its part of the window's height from the page, which
    // may then lack room for the line under the mechanism: the mechanism area gives it up,
    // and its scroll bar reaches what it no longer shows.
    const QRect line = Place(kStudyLine);
    const int lacking = std::max(0, line.bottom() + 1 - windowShortfall - height());
    const int shortfall = std::min(windowShortfall + lacking, kMostShortfall);
    mechanismFrame->setGeometry(Place(kMechanismFrame).adjusted(0, 0, 0, -shortfall));
    scrollBar->setGeometry(Place(kScrollBar).adjusted(0, 0, 0, -shortfall));
    scrollBar->setRange(0, shortfall);
    scrollBar->setValue(0);
    animation->setGeometry(kPlayer);
    scrollBar->setPageStep(shortfall);
    scrollBar->setEnabled(shortfall != 0);
    mechanism->setGeometry(mechanismFrame->geometry());
    // The strip under the mechanism keeps its height; the study line moves up with it.
    studyRow = line.translated(0, -shortfall);
    announcer->setGeometry(studyRow);
    ShowStudyLine();
}

void MainDialog::EvCommand(int id) {
    // Takes the ids from FirstJump up to but not including EndOfJumps; any other id is ignored.
    // SetMenuRxn makes the choice in the list first, and the reload command then has the
    // application load it.
    if (id >= Cmd::FirstJump && id < Cmd::EndOfJumps) {
        if (ls.SetMenuRxn(static_cast<unsigned int>(id)))
            sendCommand(Cmd::ReloadCurrent);
        else
            ShowMessageBox(nullptr, "Error setting WM command Id!  Cannot jump to reaction.",
                           "Notice", MsgIcon::Warning);
    }
}

void MainDialog::Jump() {
    auto menu = BuildJumpMenu(ls, this);
    // A screen reader announces the menu as it opens under the button's name.
    menu->setAccessibleName(jumpButton->accessibleName());
    // The menu opens at the page's left edge, 30 pixels down. Without a pick there is no id and
    // the page stays as it is.
    if (const auto id = PickFromJumpMenu(std::move(menu), mapToGlobal(QPoint(0, 30))))
        EvCommand(*id);
}

void MainDialog::GJump() {
    auto menu = BuildGroupJumpMenu(ls, this);
    menu->setAccessibleName(groupJumpButton->accessibleName());
    if (const auto id = PickFromJumpMenu(std::move(menu), mapToGlobal(QPoint(60, 30))))
        EvCommand(*id);
}

void MainDialog::CmLoadFromMemoryDC() {
    LoadBMPFile();
    ConvertToMemoryDC();
    PlaceProductCovers();
    UpdateSpokenParts();
    update(kDrawingArea);
    update(kNameBand);
}

void MainDialog::LoadBMPFile() {
    RemoveObject();
    const std::string stem = ls.GimmeRxnFileName();
    drawingWords = DecodeText(ReadDrawingWords(JoinPath(options.dib_path, stem + ".txt")));
    products = ReadProductAreas(JoinPath(options.dib_path, stem + ".products"));
    // Another reaction's drawing starts with its products hidden; the same one, loaded
    // again with the cover lifted (back from the options), keeps what was shown.
    if (dibFileName != stem + ".dib")
        productsHidden = true;
    UpdateSpokenParts();
    dibFileName = stem + ".dib";
    // The double-size drawing on a scaled screen; the drawing itself if that one cannot be
    // read.
    const std::string path = JoinPath(options.dib_path, dibFileName);
    const std::string scaled = ScaledMediaPath(path, devicePixelRatioF());
    std::optional<QImage> image = scaled != path ? LoadDib(scaled) : std::nullopt;
    if (image)
        image->setDevicePixelRatio(kDoubleSize);
    else
        image = LoadDib(path);
    if (!image) {
        ShowMessageBox(nullptr, "Error loading bitmap file.", kPictureCaption, MsgIcon::Warning);
        return;
    }
    dib = std::move(*image);
}

void MainDialog::ConvertToMemoryDC() {
    if (dib.isNull())
        return;
    // The page shows the top-left 500 x 150 of the drawing (1000 x 300 of a double-size
    // one); a smaller one on white. Both images are made here once a load, in the form the
    // screen takes, and keep their memory from one load to the next.
    const qreal ratio = dib.devicePixelRatio();
    if (colourImage.size() != kDrawingArea.size() * ratio)
        colourImage = QImage(kDrawingArea.size() * ratio, QImage::Format_RGB32);
    colourImage.setDevicePixelRatio(ratio);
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

void MainDialog::UpdateSpokenParts() {
    const QString covered = QString::fromLatin1(kCoveredWords);
    // Where the media have no words, the reaction's name stands for them.
    const QString reaction =
        ls.IsBookmarkValid() ? DecodeText(ls.GimmeRxnName(ls.GimmeRxnFileName())) : QString();
    Say(nameLine, nameHidden ? covered : DecodeText(groupNameText));

    const bool drawingCovered = IsReactionCovered() || paintMode == kCovered;
    Say(drawing, QStringLiteral("Reaction drawing"),
        drawingCovered           ? covered
        : AreProductsCovered()   ? DecodeText(products.words)
        : drawingWords.isEmpty() ? reaction
                                 : drawingWords);

    const int frames = animation->FrameCount();
    const QString step = frames > 0 ? QStringLiteral("Mechanism, step %1 of %2")
                                          .arg(std::min<int>(mechanismStep, frames - 1) + 1)
                                          .arg(frames)
                                    : QStringLiteral("Mechanism");
    const bool captioned =
        mechanismStep < frameCaptions.size() && !frameCaptions[mechanismStep].empty();
    Say(mechanism, step, captioned ? DecodeText(frameCaptions[mechanismStep]) : reaction);

    // A cover that goes down leaves the tree, one that comes up joins it.
    const auto tell = [](KVRButton* cover, bool up) {
        QAccessibleEvent event(cover, up ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    };
    for (auto [cover, spoken] :
         {std::pair{nameCover, &nameCoverSpoken}, std::pair{rxnCover, &rxnCoverSpoken}}) {
        if (cover->isEnabled() == *spoken)
            continue;
        *spoken = cover->isEnabled();
        tell(cover, *spoken);
    }
    if (AreProductsCovered() != productCoversSpoken) {
        productCoversSpoken = !productCoversSpoken;
        for (std::size_t k = 0; k < products.areas.size() && k < productCovers.size(); ++k)
            tell(productCovers[k], productCoversSpoken);
    }
}

QColor MainDialog::TextColour(const QColor& wanted) const {
    return ReadableColour(wanted, palette().color(QPalette::Window),
                          palette().color(QPalette::WindowText));
}

void MainDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black and the chosen name colour where they read; in a dark scheme the texts
    // take as much of the scheme's own text colour as it takes to read.
    painter.setPen(TextColour(Qt::black));
    painter.setFont(labelFont);
    // drawText places the baseline, so the ascent is added to the tops given in kLabels.
    const int ascent = QFontMetrics(labelFont).ascent();
    for (const Label& label : kLabels)
        painter.drawText(label.x, label.y + ascent, QString::fromLatin1(label.text));

    // The images outlive RemoveObject, so HasPicture has to be asked too, or the last drawing
    // would show. In the mode kCovered nothing is drawn here.
    if (HasPicture() && (paintMode == kColour || paintMode == kBlackAndWhite))
        painter.drawImage(kDrawingArea.topLeft(), paintMode == kColour ? colourImage : monoImage);
    PaintText(painter);
}

void MainDialog::PaintText(QPainter& painter) {
    // Before the first reaction there is no name: no font need be made for it.
    if (nameHidden || groupNameText.empty())
        return;
    painter.save();
    painter.setClipRect(kNameBand);
    painter.setPen(TextColour(QColor(options.rxngrpR, options.rxngrpG, options.rxngrpB)));
    const QString text = DecodeText(groupNameText);
    bool drawn = false;
    for (int level = 0; level < 4 && !drawn; ++level) {
        const QFont& font = TitleFont(level);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(text);
        if (width > kNameFitWidth)
            continue;
        painter.setFont(font);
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

// The level must be 0 to 3. The reference stays good as long as the page, since a font once made
// is kept.
const QFont& MainDialog::TitleFont(int level) {
    // Made when first needed: a font costs a font engine, and most names fit the first.
    std::optional<QFont>& font = titleFonts[static_cast<std::size_t>(level)];
    if (!font)
        font =
            MakeFont("kvrfont", kTitleLevels[level].height, kTitleLevels[level].width, QFont::Bold);
    return *font;
}

void MainDialog::ReportOverflowOnce() {
    if (overflowReported == groupNameText.view())
        return;
    // Noted before the message is queued, so repaints that come before it is shown do not queue
    // another. With the page as the timer's context, the message is dropped if the page is
    // destroyed first.
    overflowReported = groupNameText;
    // Not from inside painting: a modal box there would paint the page again.
    QTimer::singleShot(0, this, [] {
        ShowMessageBox(nullptr, "Group/Reaction text is too long to display.", "Overflow error",
                       MsgIcon::Information);
    });
}
