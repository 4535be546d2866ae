// Process start on posix_spawn, which reports a failed exec as its result;
// the wait runs Qt's event loop with the user's input filtered out.
#include "Spawn.h"

#include "FileAccess.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

static constexpr int PollMilliseconds = 10;

namespace
{
// Drops every event by which the user asks for something.
class TInputBlock : public QObject
{
  public:
    bool eventFilter(QObject *, QEvent *Event) override
    {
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
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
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
    TInputBlock Block;
    qApp->installEventFilter(&Block);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Reaped(Child))
            Loop.quit();
    });
    Poll.start(PollMilliseconds);
    Loop.exec();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&Block);
    return 0;
}
