// Choosing the input file and the viewer window: the dialog's effects, the
// text and its decoding, closing, failed loads, size limits and the caret.
#include "support.h"

#include "forms/TextDecode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <iconv.h>

namespace
{

class ViewerTest : public GraphTest
{
  protected:
    // Chooses FullName with "&Incarca Fisierul"; returns the boxes shown.
    std::vector<TBoxRecord> Choose(const QString &FullName)
    {
        TBoxRecorder Recorder;
        Seen = AnswerOpenDialog(FullName);
        Form1->Button1->click();
        return Recorder.Boxes;
    }
    std::shared_ptr<TDialogSeen> Seen;
};

} // namespace

TEST_F(ViewerTest, ChoosingAFileShowsItAndMovesTheCurrentFolder)
{
    QDir(Folder).mkdir("sim");
    QString Sim = Folder + "/sim";
    WriteFile(Sim, "input.dat", "masa=2\r\namortizare=0.1\r\n");
    QDir::setCurrent(Folder);
    EXPECT_TRUE(Choose(Sim + "/input.dat").empty());
    ASSERT_TRUE(Seen->Shown);
    EXPECT_EQ(Seen->Title, "Incarca Fisierul");
    EXPECT_EQ(Seen->NameFilters, QStringList{"fisiere DAT(*.DAT)"});
    EXPECT_STREQ(Form1->InputFileName, "input.dat");
    EXPECT_EQ(Form2->windowTitle(), "input.dat");
    EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=2\namortizare=0.1\n");
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_TRUE(Form2->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Form2->Memo1->isReadOnly());
    EXPECT_EQ(Form2->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Form2->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Form2->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(QDir::currentPath(), Sim);

    // The next dialog proposes the file chosen last.
    WriteFile(Sim, "second.DAT", "b=1\n");
    EXPECT_TRUE(Choose(Sim + "/second.DAT").empty());
    EXPECT_EQ(Seen->SelectedAtOpen, QStringList{Sim + "/input.dat"});
    EXPECT_STREQ(Form1->InputFileName, "second.DAT");
    EXPECT_EQ(Form2->windowTitle(), "second.DAT");
    EXPECT_EQ(Form2->Memo1->toPlainText(), "b=1\n");
}

TEST_F(ViewerTest, FilterMatchesDatInAnyCase)
{
    WriteFile(Folder, "lower.dat", "");
    WriteFile(Folder, "UPPER.DAT", "");
    WriteFile(Folder, "other.txt", "");
    QStringList Listed;
    QTimer Timer;
    Timer.setInterval(20);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *View = Dialog ? Dialog->findChild<QAbstractItemView *>("listView") : nullptr;
        if (!View || View->model()->rowCount(View->rootIndex()) < 2)
            return;
        for (int Row = 0; Row < View->model()->rowCount(View->rootIndex()); ++Row)
            Listed << View->model()->index(Row, 0, View->rootIndex()).data().toString();
        Timer.stop();
        Dialog->reject();
    });
    Timer.start();
    Form1->OpenDialog1->FileName = Folder + "/lower.dat";
    EXPECT_FALSE(Form1->OpenDialog1->Execute());
    Listed.sort();
    EXPECT_EQ(Listed, (QStringList{"UPPER.DAT", "lower.dat"}));
}

TEST_F(ViewerTest, CancelLeavesViewerAndNameAsTheyWere)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    EXPECT_TRUE(Choose(QString()).empty());
    EXPECT_TRUE(Seen->Shown);
    EXPECT_STREQ(Form1->InputFileName, "input.dat");
    EXPECT_EQ(Form2->Memo1->toPlainText(), "a=1\n");
    EXPECT_TRUE(Form2->isVisible());
}

TEST_F(ViewerTest, ClosingTheViewerForgetsTheInput)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    Form2->close();
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_STREQ(Form1->InputFileName, "-no-file-");
    TBoxRecorder Recorder;
    Form1->Button2->click();
    ASSERT_EQ(Recorder.Boxes.size(), 1u);
    EXPECT_EQ(Recorder.Boxes[0].Text, "Nu ati specificat fisierul de simulat.");
}

TEST_F(ViewerTest, NameThatCannotBeLoadedShowsTheExceptionBox)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    std::vector<TBoxRecord> Boxes = Choose(Folder + "/typed.dat"); // accepted, not there
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Velmora");
    EXPECT_TRUE(Boxes[0].Text.contains("\"typed.dat\"")) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains("No such file")) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    // The name is taken before the load fails; the viewer keeps its text.
    EXPECT_STREQ(Form1->InputFileName, "typed.dat");
    EXPECT_EQ(Form2->windowTitle(), "typed.dat");
    EXPECT_EQ(Form2->Memo1->toPlainText(), "a=1\n");
}

TEST_F(ViewerTest, TextIsUtf8WhenValidElseWindows1250)
{
    const struct {
        QByteArray Bytes;
        QString Text;
    } Cases[] = {
        {"amortizare=0.1", "amortizare=0.1"},
        {"viteză ţintă", "viteză ţintă"},
        {"vitez\xe3 \xfeint\xe3 \xba\xaa \x80", "viteză ţintă şŞ €"},
    };
    for (const auto &Case : Cases) {
        WriteFile(Folder, "input.dat", Case.Bytes);
        Choose(Folder + "/input.dat");
        EXPECT_EQ(Form2->Memo1->toPlainText(), Case.Text) << Case.Bytes.toStdString();
    }
}

TEST(TextDecode, UpperHalfOfWindows1250MatchesTheSystemConverter)
{
    iconv_t Converter = iconv_open("UTF-16LE", "CP1250");
    if (Converter == iconv_t(-1))
        GTEST_SKIP() << "no CP1250 converter on this system";
    for (int Byte = 0x80; Byte <= 0xFF; ++Byte) {
        char In = char(Byte);
        char16_t Out = 0;
        char *InPtr = &In, *OutPtr = reinterpret_cast<char *>(&Out);
        size_t InLeft = 1, OutLeft = 2;
        bool Defined = iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) != size_t(-1);
        // Prefix with a byte that is no UTF-8 so the fallback decodes all.
        QString Got = DecodeText(QByteArray("\xff") + In).mid(1);
        QChar Want = Defined ? QChar(Out) : QChar(0xFFFD);
        EXPECT_EQ(Got, QString(Want))
            << "byte 0x" << std::hex << Byte << ": U+" << int(Got[0].unicode()) << " instead of U+"
            << int(Want.unicode());
    }
    iconv_close(Converter);
}

TEST_F(ViewerTest, OuterSizeStaysBetweenTheLimits)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
    const struct {
        QSize Asked, Want;
    } Cases[] = {
        {{100, 100}, {400, 150}},
        {{1000, 1000}, {600, 300}},
        {{500, 200}, {500, 200}},
    };
    for (const auto &Case : Cases) {
        Form2->resize(Case.Asked - (Form2->frameGeometry().size() - Form2->size()));
        EXPECT_EQ(Form2->frameGeometry().size(), Case.Want)
            << "asked " << Case.Asked.width() << " x " << Case.Asked.height();
    }
    EXPECT_EQ(Form2->Memo1->geometry(), Form2->rect()) << "the text fills the window";
}

TEST_F(ViewerTest, ClickInTheTextLeavesNoCaret)
{
    WriteFile(Folder, "input.dat", "a=1\nb=2\n");
    Choose(Folder + "/input.dat");
    QTest::mouseClick(Form2->Memo1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Form2->Memo1->cursorWidth(), 0);
    QTest::keyClicks(Form2->Memo1, "xyz");
    EXPECT_EQ(Form2->Memo1->toPlainText(), "a=1\nb=2\n");
}

// The viewer's bounds, tried at the bounds themselves: up to 4 MiB and lines
// of up to 64 KiB are shown whole; a byte more is refused at once with the
// exception box, and the text shown stays. (A line of megabytes would take
// the text box minutes to lay out.)
TEST_F(ViewerTest, TextIsShownUpToItsBoundsAndNoByteFurther)
{
    const int MiB4 = 4 << 20, KiB64 = 64 << 10;
    // 4096 lines of 1024 bytes: 4 MiB
    QByteArray Full;
    for (int I = 0; I < 4096; ++I)
        Full += QByteArray(1023, 'a' + I % 26) + '\n';
    ASSERT_EQ(Full.size(), MiB4);
    const QString TooLarge = "fisierul este prea mare";
    const QString LineTooLong = "are un rand de peste 65536 de octeti";
    const struct {
        const char *What;
        QByteArray Bytes;
        QString Refused; // empty: shown
    } Cases[] = {
        {"4 MiB less a byte", Full.left(MiB4 - 2) + '\n', {}},
        {"4 MiB", Full, {}},
        {"4 MiB and a byte", Full + '\n', TooLarge},
        {"a line of 64 KiB less a byte", QByteArray(KiB64 - 1, 'x') + "\r\n", {}},
        {"a line of 64 KiB", "a=1\n" + QByteArray(KiB64, 'x') + "\nb=2\n", {}},
        {"a line of 64 KiB and a byte", "a=1\n" + QByteArray(KiB64 + 1, 'x') + "\nb=2\n",
         LineTooLong},
        {"the same ended by CR", QByteArray(KiB64 + 1, 'x') + "\r", LineTooLong},
        {"the same at the end, unended", "a=1\r\n" + QByteArray(KiB64 + 1, 'x'), LineTooLong},
        {"one line of 4 MB", QByteArray(4000000, 'x') + "\n", LineTooLong},
    };
    WriteFile(Folder, "input.dat", "masa=2\n");
    Choose(Folder + "/input.dat");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        WriteFile(Folder, "big.dat", Case.Bytes);
        std::vector<TBoxRecord> Boxes = Choose(Folder + "/big.dat");
        if (Case.Refused.isEmpty()) {
            EXPECT_TRUE(Boxes.empty());
            QByteArray Lf = Case.Bytes;
            EXPECT_EQ(Form2->Memo1->toPlainText(), QString::fromLatin1(Lf.replace("\r\n", "\n")));
        } else {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Caption, "Velmora");
            EXPECT_TRUE(Boxes[0].Text.endsWith(Case.Refused)) << Boxes[0].Text.toStdString();
            EXPECT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
        }
        Choose(Folder + "/input.dat");
    }
}

TEST_F(ViewerTest, NameTooLongForTheRecordIsRefusedWhole)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    // 200 characters pass the dialog, but not 400 bytes of UTF-8 in the record.
    std::vector<TBoxRecord> Boxes = Choose(Folder + "/" + QString(200, QChar(0x103)) + ".dat");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Velmora");
    EXPECT_TRUE(Boxes[0].Text.startsWith("Numele fisierului este prea lung"))
        << Boxes[0].Text.toStdString();
    EXPECT_STREQ(Form1->InputFileName, "input.dat") << "no cut-off name is kept";
}

TEST_F(ViewerTest, ViewerMovesWhollyOntoAScreenTooSmallForItsPlace)
{
    WriteFile(Folder, "input.dat", "a=1\n");
    Choose(Folder + "/input.dat");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
    const QRect Room = Form2->screen()->availableGeometry();
    const QRect Frame = Form2->frameGeometry();
    ASSERT_LT(Room.width(), 569 + Frame.width()) << "the screen holds the viewer at its place";
    ASSERT_GE(Room.bottom(), 502 + Frame.height()) << "a screen of another height than assumed";
    // just as far as it must: to the right edge, and not up
    EXPECT_EQ(Frame.right(), Room.right());
    EXPECT_EQ(Frame.top(), 502);
}

TEST_F(ViewerTest, PathTypedIntoTheNameFieldOpensThatFilePauseOrNot)
{
    QDir(Folder).mkdir("run");
    const QString Proposed = WriteFile(Folder, "input.dat", "a=1\n");
    const QString Typed = WriteFile(Folder + "/run", "sim.dat", "b=2\n");
    for (int Pause : {0, 800}) {
        Form1->OpenDialog1->FileName = Proposed;
        QTimer Timer;
        int Polls = 0;
        bool Typing = false;
        QObject::connect(&Timer, &QTimer::timeout, [&] {
            auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *List = Dialog ? Dialog->findChild<QAbstractItemView *>("listView") : nullptr;
            auto *Edit = Dialog ? Dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (++Polls >= 6000) { // thirty seconds
                Timer.stop();
                if (Dialog)
                    Dialog->reject();
                return;
            }
            // once the proposed name is selected in the list, as a user sees it
            if (Typing || !List || List->selectionModel()->selectedRows().isEmpty())
                return;
            Typing = true;
            Timer.stop();
            Edit->setFocus();
            Edit->selectAll();
            QTest::keyClicks(Edit, Typed, Qt::NoModifier, 10);
            QTest::qWait(Pause);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (QApplication::activeModalWidget() == Dialog) { // not taken: end the test
                ADD_FAILURE() << "the dialog stayed open, typed " << Edit->text().toStdString();
                Dialog->reject();
            }
        });
        Timer.start(5);
        EXPECT_TRUE(Form1->OpenDialog1->Execute()) << "pause " << Pause;
        EXPECT_EQ(Form1->OpenDialog1->FileName, Typed) << "pause " << Pause;
    }
}
