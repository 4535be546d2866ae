// File watch on inotify, read through a socket notifier of Qt's event loop.
#include "FileWatch.h"

#include "CallHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

static constexpr int QuietMilliseconds = 150;
// how long a file found empty must stay so: well past the pause a writer
// that truncates and then writes may take, busy machines included
static constexpr int EmptyMilliseconds = 600;
static constexpr int SteadyMilliseconds = 1000; // the longest wait of a file never quiet
static constexpr int PollMilliseconds = 1000;
static constexpr uint32_t FolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                         IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF;

TFileWatch::TFileWatch(QObject *Owner) : QObject(Owner)
{
    Quiet.setSingleShot(true);
    connect(&Quiet, &QTimer::timeout, this, [this] { Told(); });
    Poll.setInterval(PollMilliseconds);
    connect(&Poll, &QTimer::timeout, this, [this] { Look(); });
}

TFileWatch::~TFileWatch()
{
    Stop();
}

void TFileWatch::Watch(const QString &FullName)
{
    Stop();
    Name = QFileInfo(FullName).absoluteFilePath();
    Looked = Version();
    Handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Handle < 0) {
        Poll.start();
        return;
    }
    const QFileInfo Given(Name);
    const QFileInfo Real(Given.canonicalFilePath());
    const QFileInfo Places[2] = {Given, Real};
    for (int I = 0; I < 2; ++I) {
        if (I == 1 && (Real.filePath().isEmpty() || Real.absoluteFilePath() == Name))
            break;
        Bases[I] = QFile::encodeName(Places[I].fileName());
        Watches[I] = inotify_add_watch(
            Handle, QFile::encodeName(Places[I].absolutePath()).constData(), FolderEvents);
        if (Watches[I] < 0)
            Poll.start();
    }
    Notifier = new QSocketNotifier(Handle, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
}

void TFileWatch::Stop()
{
    Quiet.stop();
    Poll.stop();
    Touched = false;
    delete Notifier;
    Notifier = nullptr;
    if (Handle >= 0)
        close(Handle);
    Handle = -1;
    Watches[0] = Watches[1] = -1;
}

std::string TFileWatch::FileName() const
{
    return QFile::encodeName(Name).toStdString();
}

void TFileWatch::ReadEvents()
{
    if (Handle < 0)
        return;
    alignas(inotify_event) char Buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool Now = false;
    ssize_t Got;
    while ((Got = read(Handle, Buffer, sizeof Buffer)) > 0) {
        for (char *P = Buffer; P < Buffer + Got;) {
            const auto *Event = reinterpret_cast<const inotify_event *>(P);
            P += sizeof(inotify_event) + Event->len;
            // events lost, or a folder gone: the file may have changed
            if (Event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                Now = true;
                continue;
            }
            for (int I = 0; I < 2; ++I)
                if (Event->wd == Watches[I] && Event->len > 0 &&
                    std::strcmp(Event->name, Bases[I].constData()) == 0)
                    Now = true;
        }
    }
    if (Now) {
        if (!Touched)
            FirstTouch.start();
        Touched = true;
        // from the last touch on, but no later than a moment after the first
        Quiet.start(int(
            std::clamp<qint64>(SteadyMilliseconds - FirstTouch.elapsed(), 0, QuietMilliseconds)));
    }
}

// A file that differs from the last look counts as touched.
void TFileWatch::Look()
{
    const TVersion Now = Version();
    if (Now == Looked)
        return;
    Looked = Now;
    Touched = true;
    Quiet.start();
}

bool TFileWatch::TakeChange()
{
    ReadEvents();
    if (Poll.isActive())
        Look();
    const bool Was = Touched;
    Touched = false;
    Quiet.stop();
    return Was;
}

TFileWatch::TVersion TFileWatch::Version() const
{
    TVersion Result;
    struct stat St;
    if (stat(QFile::encodeName(Name).constData(), &St) != 0)
        return Result;
    Result.Exists = true;
    Result.Size = St.st_size;
    Result.Modified = St.st_mtim.tv_sec * 1000000000LL + St.st_mtim.tv_nsec;
    Result.Changed = St.st_ctim.tv_sec * 1000000000LL + St.st_ctim.tv_nsec;
    Result.Inode = static_cast<long long>(St.st_ino);
    return Result;
}

void TFileWatch::Told()
{
    if (!Touched)
        return;
    Touched = false;
    Seen = Version();
    if (OnChange)
        CallHandler([this] { OnChange(this); });
}

void TFileWatch::ToldAgain(int Milliseconds)
{
    Touched = true;
    FirstTouch.start();
    Quiet.start(Milliseconds);
}

bool TFileWatch::Unchanged()
{
    ReadEvents();
    if (Touched)
        return false; // touched while read: told again once quiet
    if (!(Version() == Seen)) {
        ToldAgain(QuietMilliseconds);
        return false;
    }
    if (Seen.Exists && Seen.Size == 0 && !EmptyOnce) {
        EmptyOnce = true;
        ToldAgain(EmptyMilliseconds);
        return false;
    }
    EmptyOnce = false;
    return true;
}
