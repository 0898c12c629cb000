#include "widgets/KVRGadgetWindow.h"

#include "widgets/KVRStatic.h"

#include <QAction>
#include <QEnterEvent>
#include <QToolButton>
#include <QToolTip>

KVRGadgetWindow::KVRGadgetWindow(const Options& options, QWidget* parent) : QToolBar(parent) {
    setOrientation(Qt::Horizontal);
    setMovable(false);
    setFloatable(false);
    // The bar cannot be hidden from the main window's context menu: nothing would bring it back.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setIconSize(QSize(32, 32));
    setMinimumHeight(kMinHeight);
    QFont gadgetFont = font();
    gadgetFont.setPointSize(10);
    setFont(gadgetFont);
    // A child outside the bar's layout, so it keeps its place whatever the buttons.
    tickerWindow = new KVRStatic(this, options, 360, 5, 270, 30);
}

KVRGadgetWindow::~KVRGadgetWindow() = default;

QToolButton* KVRGadgetWindow::AddCommandButton(QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    // A screen reader reads the command by its name; the key follows the hint in the
    // description.
    button->setAccessibleName(action->text().remove(u'&'));
    const QString key = action->shortcut().toString(QKeySequence::NativeText);
    button->setAccessibleDescription(
        key.isEmpty() ? action->toolTip() : action->toolTip() + QStringLiteral(", key ") + key);
    button->setIconSize(iconSize());
    // 32-pixel bitmaps in a raised edge: nine buttons and three separators end left of
    // the ticker.
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setAutoRepeat(false);
    button->setCheckable(false);
    button->installEventFilter(this);
    addWidget(button);
    // The bar makes its buttons flat as it takes them; these are raised.
    button->setAutoRaise(false);
    // Buttons that reach the ticker pass under it.
    tickerWindow->raise();
    return button;
}

void KVRGadgetWindow::AddSeparator() {
    addSeparator();
}

void KVRGadgetWindow::ViewDetails(bool on) {
    tickerWindow->SetViewState(on);
    if (on)
        timer.Start();
    else
        timer.Stop();
}

bool KVRGadgetWindow::GetViewState() const {
    return tickerWindow->ViewState();
}

void KVRGadgetWindow::SetTickHandler(std::function<void()> handler) {
    timer.SetHandler(std::move(handler));
}

// A button's hint shows as soon as the pointer enters it, not after the tooltip delay.
bool KVRGadgetWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        QToolTip::showText(static_cast<QEnterEvent*>(event)->globalPosition().toPoint(),
                           button->defaultAction()->toolTip(), button);
        break;
    case QEvent::Leave:
        QToolTip::hideText();
        break;
    case QEvent::ToolTip:
        return true; // already shown on entering
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}
