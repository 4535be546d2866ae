// Form on a top-level QWidget.
#include "Form.h"

#include "CallHandler.h"

#include "Modal.h"

#include <QAbstractButton>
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
        // Without a window manager nobody maximizes: take the area ourselves.
        setGeometry(screen()->availableGeometry());
        showMaximized();
    } else {
        // Shown while another window has the keyboard, it leaves it there.
        QWidget *Active = ActiveWindow();
        setAttribute(Qt::WA_ShowWithoutActivating, Active && Active != this);
        if (Active && Active != this && (windowFlags() & Qt::WindowStaysOnTopHint)) {
            Owner = Active;
            // Wayland has no stay-on-top layer for ordinary windows: every
            // compositor keeps a transient child above its parent, and a
            // tiling one lets it float.
            if (!isVisible()) {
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
    // Qt limits the client area; the frame is known once the window is shown
    // (until the window manager has sized it, it may be smaller than the window).
    QSize Frame = (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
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

// Qt calls a window exposed as soon as it is mapped, which under a slow
// window manager may come before the manager has put its frame around it:
// the frame counts once it holds the window.
bool TForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == windowHandle() &&
        (Event->type() == QEvent::Expose || Event->type() == QEvent::Move) &&
        windowHandle()->isExposed() && frameGeometry().contains(geometry())) {
        Watched->removeEventFilter(this);
        KeepOnScreen();
    }
    return QWidget::eventFilter(Watched, Event);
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
