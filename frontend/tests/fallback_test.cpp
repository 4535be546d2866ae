// Graph follows its files without inotify: linked with inotify_init1 and
// inotify_add_watch wrapped, so that a test can refuse them as the user's
// limits (or a folder's permissions) do. The files are then looked at once
// a second, and the plot and the viewer still follow them.
#include "inotify_refusal.h"
#include "support.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace
{

struct TFallbackCase {
    const char *What;
    int InitFails, AddFails;
};

void PrintTo(const TFallbackCase &Case, std::ostream *Os)
{
    *Os << Case.What;
}

const TFallbackCase FallbackCases[] = {
    {"no instance left", EMFILE, 0},
    {"no watch left", 0, ENOSPC},
    {"the folder not readable", 0, EACCES},
};

class FallbackTest : public GraphTest, public testing::WithParamInterface<TFallbackCase>
{
  protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        refuse_inotify(GetParam().InitFails, GetParam().AddFails);
    }
    void TearDown() override
    {
        refuse_inotify(0, 0);
        GraphTest::TearDown();
    }
};

// Rewritten in place, then renamed over; the input rewritten at the same
// size, which only its time tells.
TEST_P(FallbackTest, ResultAndInputAreFollowed)
{
    ShowWithPaintBox(400, 300);
    LoadCurve("0,0\n10,1\n20,0\n30,1\n40,0\n");
    ASSERT_EQ(Curve.Count, 5);
    WriteFile(Folder, "curve.dat", "0,0\n10,2\n25,5\n");
    ASSERT_TRUE(QTest::qWaitFor([] { return Curve.Count == 3; }, 5000))
        << "rewritten in place, still " << Curve.Count << " points";
    WriteFile(Folder, "curve.tmp", "1,2\n2,1\n");
    ASSERT_TRUE(std::rename((Folder + "/curve.tmp").toLocal8Bit().constData(),
                            (Folder + "/curve.dat").toLocal8Bit().constData()) == 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return Curve.Count == 2; }, 5000))
        << "renamed over, still " << Curve.Count << " points";

    const QString Input = WriteFile(Folder, "input.dat", "masa=2\n");
    AnswerOpenDialog(Input);
    Form1->Button1->click();
    ASSERT_EQ(Form2->Memo1->toPlainText(), "masa=2\n");
    WriteFile(Folder, "input.dat", "masa=3\n");
    ASSERT_TRUE(QTest::qWaitFor([] { return Form2->Memo1->toPlainText() == "masa=3\n"; }, 5000))
        << "the viewer shows " << Form2->Memo1->toPlainText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Follow, FallbackTest, testing::ValuesIn(FallbackCases));

} // namespace
