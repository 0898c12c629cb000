#pragma once

#include "platform/FixedText.h"
#include "platform/MediaWords.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KVAnimateCtrl;
class KVRButton;
class LList;
class Options;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class SpokenPart;

// The reaction page: the group and name line, the drawing with its cover, the counter,
// the jump buttons, the auto-display check boxes and the mechanism player.
class MainDialog final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainDialog)

public:
    // How the drawing area is painted; 0 and 1 are the values of showRxnInColor.
    static constexpr int kBlackAndWhite = 0;
    static constexpr int kColour = 1;
    static constexpr int kCovered = 5;

    MainDialog(Options& options, LList& ls, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Where the page's commands go on to (the application's command routing).
    void SetCommandSink(std::function<void(int)> sink) { sendCommand = std::move(sink); }

    void ShowName(bool show);
    void NameButton();
    void RxnButton();
    void MakeButton();
    void SetNumber();
    void ChkNotify();
    void RefreshCheckboxes();
    void ScrollNotify(int position);
    // Shortens the mechanism frame and its scroll bar by `shortfall` pixels, which the
    // scroll bar then covers; the player goes back to the top. Where the page is shorter
    // still, the mechanism area also gives up what the line under it lacks.
    void FitMechanismArea(int shortfall);
    void EvCommand(int id);
    // The jump buttons' menus: a pick goes on as that item's command.
    void Jump();
    void GJump();

    // The drawing of the current reaction.
    void CmLoadFromMemoryDC();
    void LoadBMPFile();
    void ConvertToMemoryDC();
    void RemoveObject();
    bool HasPicture() const { return !dib.isNull(); }
    const QImage& ColourImage() const { return colourImage; }
    const QImage& MonoImage() const { return monoImage; }

    // What the application loads into the page with each reaction.
    void SetGroupNameText(std::string_view text);
    void SetPaintMode(int mode);
    bool IsReactionCovered() const;
    bool IsNameCovered() const;
    // Predicting the product: lifting the reaction's cover shows the drawing with its
    // products still covered (where the drawing says where they lie), and the next lift
    // shows them.
    void SetPredictProduct(bool on);
    bool AreProductsCovered() const;
    // A configuration opened at start-up begins with its drawing and name covered.
    void CoverReactionAndName();
    // The mechanism player: false when the clip cannot be opened. The frames' captions
    // are read from the text file of the clip's name.
    bool OpenMechanism(const std::string& path);
    void CloseMechanism();
    void ShowMechanismFrame(unsigned short frame);

    // The line under the mechanism: what the last grade or study command did (when the
    // graded reaction comes back, how many are to study), and, on its right while the card
    // can be graded, what each grade would give. Both are spoken as they change.
    void SetStudyLine(const QString& text);
    QString StudyLine() const { return studyLineText; }
    void SetGradeChoices(const QString& text);
    QString GradeChoices() const;

    // Tells a screen reader `text` once the present command is done, with whatever else
    // the command has to say.
    void Announce(const QString& text);
    // Announces what a part of the card now shows, as a screen reader reads it there.
    enum class Part { Name, Drawing, Mechanism };
    void AnnouncePart(Part part);

    // What the page paints, for whoever checks it.
    const FixedText<152>& GroupNameText() const { return groupNameText; }
    int PaintMode() const { return paintMode; }
    int FontLevel() const { return fontLevel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MoveWindows();
    // The mechanism area and the line under it, for the window's shortfall of its height.
    void PlaceMechanismAndLine();
    void ShowStudyLine();
    // A cover about to be lifted hands the focus on to the other cover, or to the page,
    // and never to a control that would change the card.
    void HandOnFocus(const KVRButton* lifted);
    void SpeakAnnouncements();
    void PaintText(class QPainter& painter);
    const QFont& TitleFont(int level);
    void ReportOverflowOnce();
    // Gives a screen reader what the page now shows: the name line, the drawing, the
    // mechanism step and which covers are up.
    void UpdateSpokenParts();
    // Puts a cover on each area of the drawing's products while they are covered.
    void PlaceProductCovers();
    // `wanted`, or as near to it as reads on the page's background.
    QColor TextColour(const QColor& wanted) const;

    Options& options;
    LList& ls;
    std::function<void(int)> sendCommand;
    int paintMode = kColour;
    FixedText<152> groupNameText;
    KVAnimateCtrl* animation = nullptr;
    std::array<QCheckBox*, 4> autoDisplayChecks{};
    KVRButton* rxnCover = nullptr;
    KVRButton* nameCover = nullptr;
    bool nameHidden = false;
    // One cover an area of the products, made as the drawings need them.
    std::vector<KVRButton*> productCovers;
    ProductAreas products;
    bool predictProduct = false;
    // Until the products are shown; each drawing starts with them hidden.
    bool productsHidden = true;
    QFrame* mechanismFrame = nullptr;
    QScrollBar* scrollBar = nullptr;
    QLabel* counter = nullptr;
    QLabel* studyLine = nullptr;
    QLabel* gradeChoices = nullptr;
    QString studyLineText; // shown cut short where it does not fit
    QRect studyRow;        // where the line lies
    // What the window lacks of its greatest height (given by the application).
    int windowShortfall = 0;
    int fontLevel = 0;
    QFrame* pictureFrame = nullptr;
    QPushButton* jumpButton = nullptr;
    QPushButton* groupJumpButton = nullptr;
    std::array<std::optional<QFont>, 4> titleFonts;
    QFont labelFont;
    // The text whose overflow has been reported: painting repeats, the message must not.
    FixedText<152> overflowReported;
    FixedText<13> dibFileName;
    QImage dib;
    QImage colourImage;
    QImage monoImage;

    SpokenPart* nameLine = nullptr;
    SpokenPart* drawing = nullptr;
    SpokenPart* mechanism = nullptr;
    SpokenPart* announcer = nullptr;
    QStringList announcements; // waiting to be spoken
    // The words of the media files beside the drawing and the clip.
    QString drawingWords;
    std::vector<std::string> frameCaptions;
    unsigned short mechanismStep = 0;
    // The covers a screen reader was last told are up.
    bool nameCoverSpoken = false;
    bool rxnCoverSpoken = false;
    bool productCoversSpoken = false;
};
