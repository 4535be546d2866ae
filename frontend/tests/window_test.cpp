// The main window: start-up state, the layout to the pixel, captions, hints,
// accelerators, focus, and the exit command.
#include "support.h"

#include "forms/Application.h"
#include "forms/MessageBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest-spi.h>

TEST_F(GraphTest, LayoutMatchesTheDesignToThePixel)
{
    Form1->setGeometry(0, 0, 800, 600);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    const struct {
        const char *Name;
        QWidget *Control;
        QRect Place;
    } Cases[] = {
        {"Panel1", Form1->Panel1, {692, 0, 108, 600}},
        {"Button1", Form1->Button1, {4, 6, 100, 25}},
        {"Button2", Form1->Button2, {4, 31, 100, 25}},
        {"Button3", Form1->Button3, {4, 56, 100, 25}},
        {"Bevel1", Form1->Bevel1, {4, 93, 100, 2}},
        {"Button5", Form1->Button5, {4, 107, 100, 25}},
        {"GroupBox2", Form1->GroupBox2, {3, 138, 104, 59}},
        {"Label1", Form1->Label1, {11, 18, 86, 13}},
        {"Label2", Form1->Label2, {11, 38, 88, 13}},
        {"Memo1", Form1->Memo1, {6, 201, 96, 50}},
        {"Panel2", Form1->Panel2, {0, 0, 692, 600}},
        {"PaintBox1", Form1->PaintBox1, {2, 2, 688, 596}},
    };
    for (const auto &Case : Cases) {
        QRect Got = Case.Control->geometry();
        EXPECT_EQ(Got, Case.Place) << Case.Name << " at (" << Got.x() << ", " << Got.y() << "), "
                                   << Got.width() << " x " << Got.height();
    }
    EXPECT_EQ(Form1->Label1->parentWidget(), Form1->GroupBox2);
    EXPECT_EQ(Form1->PaintBox1->parentWidget(), Form1->Panel2);
    EXPECT_EQ(Form1->Memo1->parentWidget(), Form1->Panel1);
}

TEST_F(GraphTest, StartsBorderlessOverTheAvailableScreenWithLabelsEmpty)
{
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    EXPECT_EQ(Form1->geometry(), Form1->screen()->availableGeometry());
    EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Form1->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Form1->windowTitle(), "Velmora");
    EXPECT_EQ(Form1->Label1->text(), "X = ");
    EXPECT_EQ(Form1->Label2->text(), "Y = ");
    EXPECT_STREQ(Form1->InputFileName, "-no-file-");
    EXPECT_EQ(CursorPixelX, -1);
    EXPECT_EQ(CursorPixelY, -1);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(Form1->Memo1->toPlainText().count('\n') == 2) << "three credit lines";
    EXPECT_FALSE(Form1->Memo1->isEnabled());
}

// A window manager that drops the maximized state named before the map is
// asked once more; a second drop is left to it.
TEST_F(GraphTest, AMaximizedStateDroppedIsAskedOnceMore)
{
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    const struct {
        const char *When;
        bool MaximizedAfter;
    } Cases[] = {{"dropped the first time", true}, {"dropped again", false}};
    for (const auto &Case : Cases) {
        Form1->windowHandle()->setWindowStates(Qt::WindowNoState); // as the window manager
        // the queued request, when there is one, has been handled after this
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(Form1->windowState() & Qt::WindowMaximized), Case.MaximizedAfter)
            << Case.When << ": the main window's state is " << int(Form1->windowState());
    }
}

TEST_F(GraphTest, ButtonsHaveCaptionsAcceleratorsHintsAndNoTabStop)
{
    const struct {
        TButton *Button;
        const char *Caption, *Accelerator, *Hint;
    } Cases[] = {
        {Form1->Button1, "&Incarca Fisierul", "Alt+I", "Incarca fisierul de simulat"},
        {Form1->Button2, "&Start Simulare", "Alt+S", "Ruleaza simularea "},
        {Form1->Button3, "&Desen Grafice", "Alt+D", "Deseneaza graficele diversilor parametrii"},
        {Form1->Button5, "I&esire", "Alt+E", "Terminarea programului"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Caption);
        EXPECT_EQ(Case.Button->text(), Case.Caption);
        EXPECT_EQ(Case.Button->shortcut(), QKeySequence(Case.Accelerator));
        EXPECT_EQ(Case.Button->toolTip(), Case.Hint);
        EXPECT_EQ(Case.Button->focusPolicy(), Qt::ClickFocus); // clicked, never tabbed to
    }
    EXPECT_EQ(Form1->PaintBox1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Form1->PaintBox1->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(Form1->GroupBox2->title(), "Cursoare");
}

TEST_F(GraphTest, AltAcceleratorPressesItsButton)
{
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    TBoxRecorder Recorder;
    QTest::keyClick(Form1, Qt::Key_S, Qt::AltModifier); // "&Start Simulare" with no input
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recorder.Boxes.size() == 1; }, 5000))
        << Recorder.Boxes.size() << " boxes";
    EXPECT_EQ(Recorder.Boxes[0].Text, "Nu ati specificat fisierul de simulat.");
}

TEST_F(GraphTest, ExitEndsTheLoopAtOnceWithTheViewerOpen)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    AnswerOpenDialog(Folder + "/input.dat");
    Form1->Button1->click();
    ASSERT_TRUE(Form2->isVisible());
    Form1->show();
    bool Clicked = false;
    QTimer::singleShot(0, [&] {
        Clicked = true;
        Form1->Button5->click();
    });
    QTimer Watchdog; // fails the test rather than hanging it
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    Watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(Clicked);
}

TEST_F(GraphTest, ExceptionInAHandlerEndsInTheStandardBox)
{
    Form1->Button1->OnClick = [](TObject *) { throw std::runtime_error("oprit"); };
    TBoxRecorder Recorder;
    Form1->Button1->click();
    ASSERT_EQ(Recorder.Boxes.size(), 1u);
    EXPECT_EQ(Recorder.Boxes[0].Caption, "Velmora");
    EXPECT_EQ(Recorder.Boxes[0].Text, "oprit");
    EXPECT_EQ(Recorder.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Recorder.Boxes[0].Buttons, QMessageBox::Ok);
}

// A box nobody answers (here after a curve that fails to load) would wait
// for ever: the watchdog closes it and fails the test, naming the box.
TEST_F(GraphTest, AModalWindowLeftOpenFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(LoadCurve("1,2\nx,y\n"),
                            "QMessageBox \"Eroare\": Fisierul contine erori.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(GraphTest, RealErrorBoxIsModalAndClosesWithOk)
{
    QString Seen;
    TBoxAnswer Answer([&](QMessageBox *Box) { Seen = Box->windowTitle() + "|" + Box->text(); });
    ErrorBox("Memorie insuficienta.", Form1);
    EXPECT_EQ(Seen, "Eroare|Memorie insuficienta.");
}

// A compositor may give the keyboard to the viewer: the keys it does not
// take act on the main window, an accelerator as a press of its button.
TEST_F(GraphTest, KeysTheViewerDoesNotTakeActOnTheMainWindow)
{
    Form1->show();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Button3->setFocus();
    Form2->Show();
    Form2->Activate(); // as the compositor does
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    std::vector<uint16_t> KeysDown;
    Form1->Button3->OnKeyDown = [&](TObject *, uint16_t &Key, TShiftState) {
        KeysDown.push_back(Key);
    };
    QTest::keyClick(Form2, Qt::Key_X);
    EXPECT_EQ(KeysDown, std::vector<uint16_t>{'X'}) << "X did not reach the focused button";
    TBoxRecorder Recorder;
    QTest::keyClick(Form2, Qt::Key_S, Qt::AltModifier); // "&Start Simulare" with no input
    // Alt+S in the viewer pressed "Start"
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recorder.Boxes.size() == 1; }, 5000))
        << Recorder.Boxes.size() << " boxes";
    EXPECT_EQ(Recorder.Boxes[0].Text, "Nu ati specificat fisierul de simulat.");
}

// A window manager may activate the viewer on its own (as it appears, or as
// a dialog above it closes): the viewer hands the keyboard back to the main
// window. Asked for by the program, it keeps it.
TEST_F(GraphTest, TheViewerKeepsTheKeyboardOnlyWhenTheProgramAsks)
{
    const struct {
        const char *Who;
        bool ProgramAsks;
    } Cases[] = {{"the window manager", false}, {"the program", true}};
    for (const auto &Case : Cases) {
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        bool ViewerHadIt = false;
        auto Watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow *W) {
            ViewerHadIt = ViewerHadIt || (W && W == Form2->windowHandle());
        });
        Form2->Show(); // (Qt's offscreen platform activates it, as some window managers do)
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
        if (Case.ProgramAsks)
            Form2->Activate();
        else
            Form2->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ViewerHadIt; }))
            << "activated by " << Case.Who << ", the viewer never had the keyboard";
        // what that activation set off
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QObject::disconnect(Watch);
        const QWidget *Expected = Case.ProgramAsks ? static_cast<QWidget *>(Form2) : Form1;
        const QWidget *Got = QApplication::activeWindow();
        auto Name = [&](const QWidget *W) {
            return W == Form1 ? "the main window" : W == Form2 ? "the viewer" : "another window";
        };
        EXPECT_EQ(Got, Expected) << "activated by " << Case.Who << ", the keyboard is with "
                                 << Name(Got) << ", not with " << Name(Expected);
        Form2->hide();
    }
}
