// Form on a top-level QWidget.
#include "Form.h"

#include "CallHandler.h"

#include "Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TForm::TForm(QWidget *Owner) : QWidget(Owner, Qt::Window)
{
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, clBtnFace);
    setPalette(Palette);
    setAutoFillBackground(true);
    SetFont(this, QStringLiteral("MS Sans Serif"), -11);
}

void TForm::SetCaption(const QString &Caption)
{
    setWindowTitle(Caption);
}

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::SetBorderlessMaximized()
{
    setWindowFlag(Qt::FramelessWindowHint);
    Maximized = true;
}

void TForm::SetStayOnTop()
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TForm::Show()
{
    if (Maximized) {
        // Without a window manager nobody maximizes: take the area ourselves,
        // on the primary monitor (Qt would take the one under the default
        // geometry, the leftmost).
        QScreen *Primary = QGuiApplication::primaryScreen();
        if (!isVisible()) {
            create();
            windowHandle()->setScreen(Primary);
        }
        setGeometry(Primary->availableGeometry());
        showMaximized();
    } else {
        // Shown while another window has the keyboard, it leaves it there.
        QWidget *Active = ActiveWindow();
        setAttribute(Qt::WA_ShowWithoutActivating, Active && Active != this);
        if (!Placed) {
            // its place is on the monitor of the window it opens over
            Placed = true;
            const QScreen *On =
                Active && Active != this ? Active->screen() : QGuiApplication::primaryScreen();
            move(pos() + On->geometry().topLeft());
        }
        if (Active && Active != this && (windowFlags() & Qt::WindowStaysOnTopHint)) {
            Owner = Active;
            // Wayland has no stay-on-top layer for ordinary windows: every
            // compositor keeps a transient child above its parent, and a
            // tiling one lets it float (an X window there only if it is a
            // dialog).
            if (!isVisible()) {
                setWindowFlag(Qt::Dialog);
                create();
                windowHandle()->setTransientParent(Active->windowHandle());
            }
        }
        show();
        KeepOnScreen();
        // once more when it is first on the screen, with its frame known
        windowHandle()->installEventFilter(this);
    }
}

void TForm::BringToFront()
{
    raise();
}

void TForm::Activate()
{
    ActivationAsked = true;
    activateWindow();
}

// Where the whole window fits the screen's free area it stays; otherwise it
// moves just as far as it must.
void TForm::KeepOnScreen()
{
    const QRect Frame = frameGeometry();
    const QScreen *Screen = QGuiApplication::screenAt(Frame.center());
    if (!Screen)
        Screen = screen();
    const QRect Room = Screen->availableGeometry();
    const int Left =
        std::max(std::min(Frame.left(), Room.right() + 1 - Frame.width()), Room.left());
    const int Top = std::max(std::min(Frame.top(), Room.bottom() + 1 - Frame.height()), Room.top());
    if (Left != Frame.left() || Top != Frame.top())
        move(Left, Top); // the frame's place
}

void TForm::WMGetMinMaxInfo(TMinMaxInfo &) {}

void TForm::ApplySizeLimits()
{
    TMinMaxInfo Info{QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)};
    WMGetMinMaxInfo(Info);
    // Qt limits the client area; the frame is known once the window is shown.
    QSize Frame = frameGeometry().size() - size();
    setMinimumSize((Info.MinTrackSize - Frame).expandedTo(QSize(0, 0)));
    setMaximumSize((Info.MaxTrackSize - Frame).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
}

void TForm::resizeEvent(QResizeEvent *Event)
{
    AlignControls(this, rect());
    QWidget::resizeEvent(Event);
}

void TForm::showEvent(QShowEvent *Event)
{
    ApplySizeLimits();
    QWidget::showEvent(Event);
}

void TForm::moveEvent(QMoveEvent *Event)
{
    ApplySizeLimits();
    QWidget::moveEvent(Event);
}

bool TForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == windowHandle() && Event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        Watched->removeEventFilter(this);
        KeepOnScreen();
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TForm::event(QEvent *Event)
{
    // Some window managers drop the maximized state that a window names
    // before it is mapped (weston's for X windows): it is asked once more,
    // once the window is there.
    if (Event->type() == QEvent::WindowStateChange && Maximized && !MaximizedAgain &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        MaximizedAgain = true;
        QMetaObject::invokeMethod(this, &QWidget::showMaximized, Qt::QueuedConnection);
    }
    // A window manager may give the keyboard to a form kept above its
    // window, as it appears or as a dialog above it closes: unless the
    // program asked for it, the form hands it back at once (where the window
    // manager lets it; the key passing below covers the others).
    if (Event->type() == QEvent::WindowActivate && !ActivationAsked && Owner &&
        Owner->isVisible() && Owner->isEnabled() && !QApplication::activeModalWidget())
        Owner->activateWindow();
    else if (Event->type() == QEvent::WindowDeactivate)
        ActivationAsked = false;
    return QWidget::event(Event);
}

// A compositor may give the keyboard to a window kept above its parent, or
// give it back to the child when the parent is clicked: the keys the form
// does not take itself, the parent's accelerators among them, work in the
// parent as if it had the keyboard.
void TForm::keyPressEvent(QKeyEvent *Event)
{
    if (!Owner || !Owner->isVisible() || !Owner->isEnabled()) {
        QWidget::keyPressEvent(Event);
        return;
    }
    const QKeySequence Pressed(Event->keyCombination());
    const auto Buttons = Owner->findChildren<QAbstractButton *>();
    for (QAbstractButton *Button : Buttons)
        if (!Button->shortcut().isEmpty() && Button->shortcut() == Pressed && Button->isVisible() &&
            Button->isEnabled()) {
            Button->setFocus(Qt::ShortcutFocusReason);
            Button->click();
            return;
        }
    QWidget *Target = Owner->focusWidget();
    QCoreApplication::sendEvent(Target ? Target : Owner.data(), Event);
}

void TForm::closeEvent(QCloseEvent *Event)
{
    TCloseAction Action = caHide;
    if (OnClose)
        CallHandler([&] { OnClose(this, Action); });
    Event->accept();
}
