// Helpers of the Graph tests: recording message boxes, answering the open
// dialog, fixture files in a scratch folder, and a fresh main window.
#pragma once

#include "Fisier.h"
#include "Main.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

struct TBoxRecord {
    QString Caption, Text;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QWidget *Owner;
};

// Records every message box shown while it lives, instead of running it.
class TBoxRecorder
{
  public:
    TBoxRecorder();
    ~TBoxRecorder();
    std::vector<TBoxRecord> Boxes;
};

// Lets a real message box run: the next one to show is handed to Look and
// answered with Ok.
class TBoxAnswer
{
  public:
    explicit TBoxAnswer(std::function<void(QMessageBox *)> Look);
};

// Watches every test for a modal window left open, which would wait for
// ever: one that stays the active modal window for ten seconds is closed,
// and the test fails with its class, caption and text. Made once, after
// the application object, for all tests.
class TModalWatchdog : public testing::EmptyTestEventListener
{
  public:
    TModalWatchdog();
    void OnTestStart(const testing::TestInfo &) override;
    void OnTestEnd(const testing::TestInfo &) override;

  private:
    void Look();
    QTimer Poll;
    QPointer<QWidget> Watched;
    QElapsedTimer Since;
};

// What the open dialog looked like when it was answered.
struct TDialogSeen {
    bool Shown = false;
    QString Title;
    QStringList NameFilters;
    QStringList SelectedAtOpen;
};

// Answers the next open dialog with FullName, or cancels it when FullName is
// empty; the real dialog runs, so its effects on the current folder are real.
std::shared_ptr<TDialogSeen> AnswerOpenDialog(const QString &FullName);

// Writes Bytes to Folder/Name and returns the full name.
QString WriteFile(const QString &Folder, const QString &Name, const QByteArray &Bytes);

QString PixelText(QRgb Colour);

// A main window and a viewer made afresh for each test, with the plot record
// and state zeroed, in a scratch folder that is the current directory.
class GraphTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the main window so that its paint box is Width x Height.
    void ShowWithPaintBox(int Width, int Height);
    // Loads Bytes as a result file through "&Desen Grafice" and the dialog.
    void LoadCurve(const QByteArray &Bytes, const QString &Name = "curve.dat");
    QImage PaintBoxImage();
    void Click(int X, int Y, Qt::MouseButton Button = Qt::LeftButton);

    QTemporaryDir Scratch;
    QString Folder;
    QString StartFolder;
};
