// Helpers of the Graph tests.
#include "support.h"

#include "forms/FileAccess.h"
#include "forms/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

TBoxRecorder::TBoxRecorder()
{
    SetMessageBoxHook([this](QMessageBox &Box) {
        Boxes.push_back(
            {Box.windowTitle(), Box.text(), Box.icon(), Box.standardButtons(), Box.parentWidget()});
    });
}

TBoxRecorder::~TBoxRecorder()
{
    SetMessageBoxHook(nullptr);
}

std::shared_ptr<TDialogSeen> AnswerOpenDialog(const QString &FullName)
{
    auto Seen = std::make_shared<TDialogSeen>();
    auto *Timer = new QTimer;
    Timer->setInterval(5);
    auto Polls = std::make_shared<int>(0);
    // Polls until the modal dialog is up and its folder listed, since the
    // proposed name gets selected in the list once the folder is read. Gives
    // up after thirty seconds, so that a dialog that never came cannot take a
    // later test's answer; a dialog still open then is cancelled rather than
    // answered with a name it does not hold (though the watchdog has ended
    // it as a failure long before).
    QObject::connect(Timer, &QTimer::timeout, [Timer, Seen, Polls, FullName] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *List = Dialog ? Dialog->findChild<QAbstractItemView *>("listView") : nullptr;
        bool Listed = List && List->model()->rowCount(List->rootIndex()) > 0;
        bool GiveUp = ++*Polls >= 6000;
        if (!Listed && !GiveUp)
            return;
        if (Dialog && !Seen->Shown) {
            Seen->Shown = true;
            Seen->Title = Dialog->windowTitle();
            Seen->NameFilters = Dialog->nameFilters();
            Seen->SelectedAtOpen = Dialog->selectedFiles();
        }
        if (Dialog && !FullName.isEmpty()) {
            // The list may still select the proposed name late; answer only
            // once the dialog holds ours.
            if (List)
                List->clearSelection();
            if (auto *Edit = Dialog->findChild<QLineEdit *>("fileNameEdit"))
                Edit->setText(FullName); // as typing the name does
            if (Dialog->selectedFiles() != QStringList{FullName} && !GiveUp)
                return;
        }
        Timer->stop();
        Timer->deleteLater();
        if (!Dialog)
            return;
        if (FullName.isEmpty() || Dialog->selectedFiles() != QStringList{FullName})
            Dialog->reject();
        else
            static_cast<QDialog *>(Dialog)->accept(); // QFileDialog hides it
    });
    Timer->start();
    return Seen;
}

TBoxAnswer::TBoxAnswer(std::function<void(QMessageBox *)> Look)
{
    QTimer::singleShot(0, [Look] {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box)
            return;
        Look(Box);
        Box->button(QMessageBox::Ok)->click();
    });
}

static constexpr int ModalLimitMilliseconds = 10000;

TModalWatchdog::TModalWatchdog()
{
    Poll.setInterval(100);
    QObject::connect(&Poll, &QTimer::timeout, [this] { Look(); });
}

void TModalWatchdog::OnTestStart(const testing::TestInfo &)
{
    Watched = nullptr;
    Poll.start();
}

void TModalWatchdog::OnTestEnd(const testing::TestInfo &)
{
    Poll.stop();
}

void TModalWatchdog::Look()
{
    QWidget *Modal = QApplication::activeModalWidget();
    if (Modal != Watched) {
        Watched = Modal;
        Since.start();
        return;
    }
    if (!Modal || Since.elapsed() < ModalLimitMilliseconds)
        return;
    QString Text;
    if (auto *Box = qobject_cast<QMessageBox *>(Modal))
        Text = ": " + Box->text();
    ADD_FAILURE() << "a modal window left open was closed after " << ModalLimitMilliseconds / 1000
                  << " s: " << Modal->metaObject()->className() << " \""
                  << Modal->windowTitle().toStdString() << "\"" << Text.toStdString();
    Watched = nullptr;
    if (auto *Dialog = qobject_cast<QDialog *>(Modal))
        Dialog->reject();
    else
        Modal->close();
}

QString WriteFile(const QString &Folder, const QString &Name, const QByteArray &Bytes)
{
    QString FullName = Folder + QLatin1Char('/') + Name;
    QFile File(FullName);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << FullName.toStdString();
    File.write(Bytes);
    return FullName;
}

QString PixelText(QRgb Colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(Colour)).arg(qGreen(Colour)).arg(qBlue(Colour));
}

void GraphTest::SetUp()
{
    ASSERT_TRUE(Scratch.isValid());
    Folder = QDir(Scratch.path()).canonicalPath();
    StartFolder = QDir::currentPath();
    SetCurrentDir(Folder); // also forgets a folder a test could not enter
    QLocale::setDefault(QLocale::c());
    TCurveData Empty;
    Curve.SwapPoints(Empty);
    std::memset(Curve.FileName, 0, sizeof Curve.FileName);
    CursorPixelX = CursorPixelY = CursorIndex = 0;
    XMax = YMax = XMin = YMin = 0;
    CurveLoaded = false;
    Form1 = new TForm1(nullptr);
    Form2 = new TForm2(nullptr);
}

void GraphTest::TearDown()
{
    delete Form2;
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    SetCurrentDir(StartFolder);
}

void GraphTest::ShowWithPaintBox(int Width, int Height)
{
    // Panel1 takes 108 pixels, Panel2's bevels 2 on each side.
    Form1->setGeometry(0, 0, Width + 4 + 108, Height + 4);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    ASSERT_EQ(Form1->PaintBox1->size(), QSize(Width, Height));
}

void GraphTest::LoadCurve(const QByteArray &Bytes, const QString &Name)
{
    QString FullName = WriteFile(Folder, Name, Bytes);
    AnswerOpenDialog(FullName);
    Form1->Button3->click();
}

QImage GraphTest::PaintBoxImage()
{
    return Form1->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void GraphTest::Click(int X, int Y, Qt::MouseButton Button)
{
    QTest::mouseClick(Form1->PaintBox1, Button, Qt::NoModifier, QPoint(X, Y));
}
