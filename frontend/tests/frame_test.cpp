// The viewer's frame as a window manager on X gives it, late: the test
// writes the frame's extents on the viewer's window as a manager does, on
// a virtual X server with no manager of its own, and looks at where the X
// server has the window.
#include "support.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace
{

xcb_connection_t *Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t FrameExtentsAtom()
{
    static const char Name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, sizeof Name - 1, Name), nullptr);
    const xcb_atom_t Atom = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(Reply);
    return Atom;
}

// Counts the writes of the frame's extents on one window as they reach the
// program, before the window itself handles them.
class TExtentsSeen : public QAbstractNativeEventFilter
{
  public:
    TExtentsSeen(xcb_window_t Window, xcb_atom_t Atom) : Window(Window), Atom(Atom) {}
    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
        const auto *Event = static_cast<const xcb_property_notify_event_t *>(Message);
        if (Type == "xcb_generic_event_t" && (Event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            Event->window == Window && Event->atom == Atom)
            ++Count;
        return false;
    }
    int Count = 0;

  private:
    xcb_window_t Window;
    xcb_atom_t Atom;
};

// Where the X server has the window's client area, in root coordinates.
QPoint PlaceOnServer(xcb_window_t Window)
{
    xcb_connection_t *C = Connection();
    const xcb_screen_t *Root = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    xcb_translate_coordinates_reply_t *Reply = xcb_translate_coordinates_reply(
        C, xcb_translate_coordinates(C, Window, Root->root, 0, 0), nullptr);
    const QPoint Place = Reply ? QPoint(Reply->dst_x, Reply->dst_y) : QPoint(-1, -1);
    std::free(Reply);
    return Place;
}

std::string Text(const QRect &R)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(R.x())
        .arg(R.y())
        .arg(R.width())
        .arg(R.height())
        .toStdString();
}

class FrameTest : public GraphTest
{
  protected:
    // Shows the viewer through "&Incarca Fisierul".
    void ShowViewer()
    {
        WriteFile(Folder, "input.dat", "a=1\n");
        TBoxRecorder Recorder;
        auto Seen = AnswerOpenDialog(Folder + "/input.dat");
        Form1->Button1->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2)) << "the viewer is not shown";
        Window = static_cast<xcb_window_t>(Form2->winId());
    }
    // Writes the extents left, right, top, bottom on the viewer's window and
    // waits until the viewer has had them.
    void WriteExtents(TExtentsSeen &Seen, const QMargins &Extents)
    {
        const uint32_t Sides[4] = {uint32_t(Extents.left()), uint32_t(Extents.right()),
                                   uint32_t(Extents.top()), uint32_t(Extents.bottom())};
        const int Before = Seen.Count;
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, Window, FrameExtentsAtom(),
                            XCB_ATOM_CARDINAL, 32, 4, Sides);
        xcb_flush(Connection());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Seen.Count > Before; }))
            << "the write of the extents never came back";
    }
    // The viewer's frame by the X server's place of the window and Extents.
    QRect Frame(const QMargins &Extents)
    {
        return QRect(PlaceOnServer(Window), Form2->size()).marginsAdded(Extents);
    }
    xcb_window_t Window = 0;
};

} // namespace

// The frame made before the window manager maps the viewer, as it is
// mostly: the viewer's place, which the frame does not fit, gives way.
TEST_F(FrameTest, FrameMadeBeforeTheViewerShowsMovesItAtOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
    const QMargins Extents(1, 1, 22, 5);
    Window = static_cast<xcb_window_t>(Form2->winId());
    TExtentsSeen Seen(Window, FrameExtentsAtom());
    qApp->installNativeEventFilter(&Seen);
    WriteExtents(Seen, Extents);
    qApp->removeNativeEventFilter(&Seen);
    if (HasFatalFailure())
        return;
    ShowViewer();
    if (HasFatalFailure())
        return;
    const QRect Room = Form2->screen()->availableGeometry();
    const QRect Got = Frame(Extents);
    ASSERT_LT(Room.width(), 569 + Got.width()) << "the screen holds the viewer at its place";
    ASSERT_LT(Room.height(), 502 + Got.height()) << "the screen holds the viewer at its place";
    EXPECT_EQ(Text(Got),
              Text(QRect(Room.bottomRight() + QPoint(1, 1) - QPoint(Got.width(), Got.height()),
                         Got.size())))
        << "the frame not at the bottom right corner of " << Text(Room);
}

// Each row puts the viewer somewhere and writes the extents anew, as a
// window manager does when it makes or changes the frame.
TEST_F(FrameTest, ViewerMovesWhollyOntoTheScreenWhenItsFrameComesOrChanges)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
    ShowViewer();
    if (HasFatalFailure())
        return;
    const QRect Room = Form2->screen()->availableGeometry();
    struct {
        const char *What;
        QMargins Extents;
        QPoint Shift; // of the frame so far from the screen's bottom right corner
        bool Moves;
    } const Rows[] = {
        {"a frame made after the viewer was placed at the corner", {1, 1, 22, 5}, {0, 0}, true},
        {"the same frame again, the viewer put partly off", {1, 1, 22, 5}, {30, 0}, false},
        {"a wider frame crossing the right edge", {4, 4, 30, 4}, {-2, -2}, true},
        {"no frame: the viewer fits where it is", {0, 0, 0, 0}, {-50, -50}, false},
        {"a frame that still fits", {2, 2, 20, 2}, {-50, -50}, false},
    };
    TExtentsSeen Seen(Window, FrameExtentsAtom());
    qApp->installNativeEventFilter(&Seen);
    QMargins Last; // the extents of the row before
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.What);
        const QPoint Corner = Room.bottomRight() + QPoint(1, 1) + Row.Shift;
        const QPoint Client =
            Corner - QPoint(Form2->width() + Last.right(), Form2->height() + Last.bottom());
        Form2->setGeometry(QRect(Client, Form2->size()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return PlaceOnServer(Window) == Client; }))
            << "the viewer not put at " << Client.x() << "," << Client.y();
        WriteExtents(Seen, Row.Extents);
        if (HasFatalFailure())
            break;
        // moved, it goes just as far as it must: here up and to the left
        const QRect Before = QRect(Client, Form2->size()).marginsAdded(Row.Extents);
        const QRect Onto = Before.translated(std::min(0, Room.right() - Before.right()),
                                             std::min(0, Room.bottom() - Before.bottom()));
        ASSERT_EQ(Row.Moves, Onto != Before && Last != Row.Extents) << "the row is not as named";
        EXPECT_EQ(Text(Frame(Row.Extents)), Text(Row.Moves ? Onto : Before))
            << "on the screen " << Text(Room);
        Last = Row.Extents;
    }
    qApp->removeNativeEventFilter(&Seen);
}
