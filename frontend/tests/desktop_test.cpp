// Graph on a desktop: fonts of the original's metrics with the widest readout
// inside its label, the group box around its caption and labels, boxes above
// the stay-on-top viewer with the keyboard given back after them, and the
// open dialog in Romanian, sized to the screen, with columns that fit.
#include "support.h"

#include "forms/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

TEST_F(GraphTest, FormFontsHaveTheMetricsOfTheOriginals)
{
    const struct {
        const char *Name;
        QWidget *Control;
    } Cases[] = {
        {"Form1", Form1}, {"Label1", Form1->Label1}, {"Memo1", Form1->Memo1}, {"Form2", Form2}};
    for (const auto &Case : Cases) {
        QFontInfo Info(Case.Control->font());
        EXPECT_EQ(Info.family(), "Liberation Sans") << Case.Name << " (package fonts-liberation)";
        EXPECT_EQ(Info.pixelSize(), 11) << Case.Name;
    }
}

TEST_F(GraphTest, WidestReadoutFitsItsLabels)
{
    ShowWithPaintBox(600, 400);
    // Negative values with three-digit exponents, the longest texts the
    // readout can show.
    LoadCurve("-1.5e-300,-2.5e-300\n-1e-300,-1e-300\n");
    Click(Curve.PixelX(0), Curve.PixelY(0));
    const struct {
        TLabel *Label;
        const char *Text;
    } Cases[] = {{Form1->Label1, "X = -1.500E-300"}, {Form1->Label2, "Y = -2.500E-300"}};
    for (const auto &Case : Cases) {
        ASSERT_EQ(Case.Label->text(), Case.Text);
        const int Width = Case.Label->fontMetrics().horizontalAdvance(Case.Label->text());
        EXPECT_LE(Width, Case.Label->width()) << Case.Text << " is " << Width << " pixels wide";
    }
}

TEST_F(GraphTest, GroupBoxHoldsItsCaptionAndLabelsInsideTheFrame)
{
    ShowWithPaintBox(600, 400);
    TGroupBox *Box = Form1->GroupBox2;
    const QFontMetrics Metrics = Box->fontMetrics();
    const int Top = Metrics.height() / 2; // the frame's top edge
    const QRect Caption(10, 0, Metrics.horizontalAdvance(Box->title()), Metrics.height());
    const QRect Inside(1, Top + 1, Box->width() - 2, Box->height() - Top - 2);
    EXPECT_LE(Caption.right(), Box->width() - 3);
    for (TLabel *Label : {Form1->Label1, Form1->Label2}) {
        EXPECT_TRUE(Inside.contains(Label->geometry())) << Label->text().toStdString();
        EXPECT_FALSE(Label->geometry().intersects(Caption)) << Label->text().toStdString();
    }
    // The frame's top edge runs left and right of the caption, not through it.
    QImage Image = Box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb Shadow = qRgb(160, 160, 160);
    EXPECT_EQ(Image.pixel(3, Top), Shadow) << PixelText(Image.pixel(3, Top)).toStdString();
    EXPECT_EQ(Image.pixel(Box->width() - 4, Top), Shadow);
    for (int X = Caption.left() - 2; X <= Caption.right() + 2; ++X)
        ASSERT_NE(Image.pixel(X, Top), Shadow) << "frame line through the caption at x " << X;
}

TEST_F(GraphTest, BoxOverTheViewerIsOnTopAndGivesTheKeyboardBack)
{
    Form1->setGeometry(0, 0, 800, 600);
    Form2->Show();
    Form1->Show();
    Form1->Activate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Button2->setFocus();
    bool OnTop = false;
    QWidget *Owner = nullptr;
    TBoxAnswer Answer([&](QMessageBox *Box) {
        OnTop = Box->windowFlags() & Qt::WindowStaysOnTopHint;
        Owner = Box->parentWidget();
    });
    ErrorBox("Fisierul contine erori.");
    EXPECT_TRUE(OnTop) << "a box under the stay-on-top viewer";
    EXPECT_EQ(Owner, Form1) << "owned by the window that was active";
    // QTRY_COMPARE would return quietly from a GoogleTest case on a timeout
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 5000))
        << "the main window is not active again after the box";
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button2);
}

TEST_F(GraphTest, OpenDialogIsRomanianSizedToTheScreenWithColumnsThatFit)
{
    WriteFile(Folder, "amortizat_faza.dat", QByteArray(3000, '\n'));
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    QStringList Labels;
    QSize Size;
    QStringList Cut;
    auto *Timer = new QTimer;
    int Polls = 0;
    // The columns follow their items once the folder is listed and laid
    // out: the first poll at which none is cut counts, or the last one.
    QObject::connect(Timer, &QTimer::timeout, [&, Timer] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *Details = Dialog ? Dialog->findChild<QTreeView *>("treeView") : nullptr;
        bool Listed = Details && Details->model()->rowCount(Details->rootIndex()) > 0;
        bool GiveUp = ++Polls >= 6000; // after thirty seconds
        if (!Listed && !GiveUp)
            return;
        Cut.clear();
        Labels.clear();
        if (Details) {
            QHeaderView *Header = Details->header();
            const QAbstractItemModel *Model = Details->model();
            const QModelIndex Row = Model->index(0, 0, Details->rootIndex());
            QStyleOptionViewItem Option;
            Option.initFrom(Details);
            Option.decorationSize = Details->iconSize();
            for (auto Label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                               QFileDialog::Accept, QFileDialog::Reject})
                Labels << Dialog->labelText(Label);
            for (int Column = 0; Column < Header->count(); ++Column) {
                QString Head = Model->headerData(Column, Qt::Horizontal).toString();
                // what the item takes unabridged, and the column's head
                const int Needed = std::max(
                    Details->itemDelegate()->sizeHint(Option, Row.siblingAtColumn(Column)).width(),
                    Header->sectionSizeHint(Column));
                if (Header->sectionSize(Column) < Needed)
                    Cut << QStringLiteral("%1 (%2 of %3 pixels)")
                               .arg(Head)
                               .arg(Header->sectionSize(Column))
                               .arg(Needed);
                Labels << Head;
            }
            Size = Dialog->size();
        }
        if (!Cut.isEmpty() && !GiveUp)
            return;
        Timer->stop();
        Timer->deleteLater();
        if (Dialog)
            Dialog->reject();
    });
    Timer->start(5);
    Form1->Button3->click();
    EXPECT_EQ(Labels, QStringList({"Cauta in:", "&Nume fisier:", "Tip fisiere:", "&Deschide",
                                   "Renunta", "Nume", "Marime", "Tip", "Data modificarii"}));
    const QSize Room = Form1->screen()->availableGeometry().size();
    EXPECT_TRUE(Size.width() >= 624 && Size.height() >= 412) << "smaller than Qt's own";
    EXPECT_TRUE(Size.width() <= Room.width() && Size.height() <= Room.height())
        << Size.width() << " x " << Size.height() << " on a screen of " << Room.width() << " x "
        << Room.height();
    EXPECT_TRUE(Cut.isEmpty()) << "cut columns: " << Cut.join(", ").toStdString();
}

// The list's size, type and date, and the side bar, in Romanian from the first
// dialog on, whatever the locale the program runs in.
TEST_F(GraphTest, OpenDialogListsFilesInRomanianFromTheFirstOn)
{
    const QDateTime Modified(QDate(2026, 12, 24), QTime(15, 56));
    const struct {
        const char *Name;
        int Size;
        QStringList Columns;
    } Cases[] = {
        {"sim.dat", 373, {"373 octeti", "Fisier DAT", "24.12.2026 15:56"}},
        {"rezultat.DAT", 10721, {"10,47 Kio", "Fisier DAT", "24.12.2026 15:56"}},
        {"rezultate", -1, {"", "Dosar"}}, // a folder, of its own date
    };
    for (const auto &Case : Cases) {
        if (Case.Size < 0) {
            ASSERT_TRUE(QDir(Folder).mkdir(Case.Name));
            continue;
        }
        QFile File(WriteFile(Folder, Case.Name, QByteArray(Case.Size, '\n')));
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        ASSERT_TRUE(File.setFileTime(Modified, QFileDevice::FileModificationTime));
    }
    QMap<QString, QStringList> Listed;
    QStringList Places;
    QTimer Timer;
    int Polls = 0;
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *Details = Dialog ? Dialog->findChild<QTreeView *>("treeView") : nullptr;
        const bool GiveUp = ++Polls >= 6000; // after thirty seconds
        if ((!Details ||
             Details->model()->rowCount(Details->rootIndex()) < int(std::size(Cases))) &&
            !GiveUp)
            return;
        Timer.stop();
        if (!Dialog)
            return;
        const QAbstractItemModel *Model = Details->model();
        for (int Row = 0; Row < Model->rowCount(Details->rootIndex()); ++Row) {
            const QModelIndex Name = Model->index(Row, 0, Details->rootIndex());
            for (int Column = 1; Column < 4; ++Column)
                Listed[Name.data().toString()] << Name.siblingAtColumn(Column).data().toString();
        }
        if (auto *Side = Dialog->findChild<QAbstractItemView *>("sidebar"))
            for (int Row = 0; Row < Side->model()->rowCount(); ++Row)
                Places << Side->model()->index(Row, 0).data().toString();
        Dialog->reject();
    });
    Timer.start(5);
    Form1->OpenDialog1->FileName = Folder + "/sim.dat";
    EXPECT_FALSE(Form1->OpenDialog1->Execute());
    for (const auto &Case : Cases)
        EXPECT_EQ(Listed.value(Case.Name).mid(0, Case.Columns.size()).join(" | ").toStdString(),
                  Case.Columns.join(" | ").toStdString())
            << Case.Name;
    EXPECT_TRUE(Places.contains("Calculator")) << Places.join(", ").toStdString();
    EXPECT_FALSE(Places.contains("Computer")) << Places.join(", ").toStdString();
}
