// Process start on posix_spawn, which reports a failed exec as its result;
// the wait runs Qt's event loop with the user's input filtered out.
#include "Spawn.h"

#include "FileAccess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static constexpr int PollMilliseconds = 10;

static constexpr int StopMilliseconds = 3000; // for a program told to end, before it is killed

namespace
{
// Drops every event by which the user asks for something, but for closing
// the window whose closing ends the program: that ends the wait.
class TInputBlock : public QObject
{
  public:
    explicit TInputBlock(QEventLoop &Loop) : Loop(Loop) {}
    bool CloseAsked = false;

    bool eventFilter(QObject *Target, QEvent *Event) override
    {
        if (Event->type() == QEvent::Close) {
            // asked of the widget, or first of the system's window that shows it
            auto *Window = qobject_cast<QWidget *>(Target);
            if (auto *Shown = qobject_cast<QWindow *>(Target))
                for (QWidget *Top : QApplication::topLevelWidgets())
                    if (Top->windowHandle() == Shown)
                        Window = Top;
            if (Window && Window->isWindow() && Window->testAttribute(Qt::WA_QuitOnClose)) {
                CloseAsked = true;
                Loop.quit();
            }
            return true;
        }
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

  private:
    QEventLoop &Loop;
};
} // namespace

// True once Child has ended (or cannot be waited for).
static bool Reaped(pid_t Child)
{
    int Status;
    pid_t Got;
    while ((Got = waitpid(Child, &Status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return Got != 0;
}

int SpawnWait(const char *Path, char *const Argv[])
{
    if (Path[0] != '/')
        if (int Error = EnterCurrentDir())
            return Error;
    pid_t Child;
    int Error = posix_spawn(&Child, Path, nullptr, nullptr, Argv, environ);
    if (Error != 0)
        return Error;
    if (Reaped(Child))
        return 0;
    QEventLoop Loop;
    TInputBlock Block(Loop);
    qApp->installEventFilter(&Block);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Reaped(Child))
            Loop.quit();
    });
    Poll.start(PollMilliseconds);
    Loop.exec();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&Block);
    if (!Block.CloseAsked)
        return 0;
    // The program is told to end as by a logout, and killed if it will not.
    kill(Child, SIGTERM);
    QElapsedTimer Clock;
    Clock.start();
    while (!Reaped(Child)) {
        if (Clock.elapsed() > StopMilliseconds)
            kill(Child, SIGKILL);
        usleep(PollMilliseconds * 1000);
    }
    return ECANCELED;
}
