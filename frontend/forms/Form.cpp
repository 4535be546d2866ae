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

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

static xcb_connection_t *XConnection()
{
    const auto *X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return X11 ? X11->connection() : nullptr;
}

// where a window manager on X writes the frame it put around a window
static xcb_atom_t FrameExtentsAtom()
{
    static xcb_atom_t Atom = XCB_ATOM_NONE;
    xcb_connection_t *Connection = XConnection();
    if (Atom == XCB_ATOM_NONE && Connection) {
        static const char Name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
            Connection, xcb_intern_atom(Connection, 0, sizeof Name - 1, Name), nullptr);
        if (Reply)
            Atom = Reply->atom;
        std::free(Reply);
    }
    return Atom;
}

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
            // dialog). An X window manager is left an ordinary window: a
            // dialog is one openbox frames later, after it has been placed.
            if (!isVisible()) {
                if (QGuiApplication::platformName() == QLatin1String("wayland") ||
                    qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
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
    KeepOnScreen(frameGeometry(), geometry());
}

// Frame: the whole window, frame and all; Client: its client area.
void TForm::KeepOnScreen(const QRect &Frame, const QRect &Client)
{
    const QScreen *Screen = QGuiApplication::screenAt(Frame.center());
    if (!Screen)
        Screen = screen();
    const QRect Room = Screen->availableGeometry();
    const int Left =
        std::max(std::min(Frame.left(), Room.right() + 1 - Frame.width()), Room.left());
    const int Top = std::max(std::min(Frame.top(), Room.bottom() + 1 - Frame.height()), Room.top());
    if (Left != Frame.left() || Top != Frame.top())
        setGeometry(Client.translated(Left - Frame.left(), Top - Frame.top()));
}

// Qt reads the frame's extents at a configure of the window and keeps them
// until the next one; a window manager that writes them after the last one
// (openbox when busy) leaves Qt with no frame for good. So on X the frame is
// also taken from the server itself: once the manager has mapped the window,
// and whenever it writes other extents.
bool TForm::nativeEvent(const QByteArray &EventType, void *Message, qintptr *Result)
{
    if (EventType == "xcb_generic_event_t" && !Maximized) {
        const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
        const auto *Notify = reinterpret_cast<const xcb_property_notify_event_t *>(Event);
        if ((Event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            KeepFrameOnScreen(true);
        else if ((Event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                 Notify->atom == FrameExtentsAtom() && windowHandle()->isExposed())
            KeepFrameOnScreen(false);
    }
    return QWidget::nativeEvent(EventType, Message, Result);
}

// Where the X server has the window and the frame its manager says it has
// put around it; Always, or only when the frame differs from the last one.
void TForm::KeepFrameOnScreen(bool Always)
{
    xcb_connection_t *Connection = XConnection();
    const xcb_window_t Window = winId();
    const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    xcb_get_property_reply_t *Sides = xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, 0, Window, FrameExtentsAtom(), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    xcb_translate_coordinates_reply_t *Place = xcb_translate_coordinates_reply(
        Connection, xcb_translate_coordinates(Connection, Window, Root, 0, 0), nullptr);
    QMargins Extents; // none written: no frame
    if (Sides && Sides->format == 32 && xcb_get_property_value_length(Sides) == 16) {
        const auto *Side = static_cast<const uint32_t *>(xcb_get_property_value(Sides));
        Extents = QMargins(Side[0], Side[2], Side[1], Side[3]); // written left, right, top, bottom
    }
    if (Place && (Always || Extents != FrameExtents)) {
        FrameExtents = Extents;
        // the server counts in the display's pixels
        const qreal Ratio = devicePixelRatioF();
        const QRect Client(QPoint(qRound(Place->dst_x / Ratio), qRound(Place->dst_y / Ratio)),
                           size());
        const QMargins Sized(qRound(Extents.left() / Ratio), qRound(Extents.top() / Ratio),
                             qRound(Extents.right() / Ratio), qRound(Extents.bottom() / Ratio));
        KeepOnScreen(Client.marginsAdded(Sized), Client);
    }
    std::free(Place);
    std::free(Sides);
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
