// File access on POSIX calls.
#include "FileAccess.h"
#include "messages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static QByteArray PendingDir; // the folder set last, while it cannot be entered

bool SetCurrentDir(const QString &Dir)
{
    QByteArray Name = QFile::encodeName(Dir);
    if (chdir(Name.constData()) == 0) {
        PendingDir.clear();
        return true;
    }
    PendingDir = Name;
    return false;
}

int EnterCurrentDir()
{
    if (PendingDir.isEmpty())
        return 0;
    if (chdir(PendingDir.constData()) != 0)
        return errno;
    PendingDir.clear();
    return 0;
}

int FileOpenRead(const char *FileName, int64_t MaxSize, int &Error)
{
    Error = FileName[0] == '/' ? 0 : EnterCurrentDir();
    if (Error != 0)
        return -1;
    int Handle = open(FileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat Info;
    if (Handle < 0 || fstat(Handle, &Info) != 0)
        Error = errno;
    else if (!S_ISREG(Info.st_mode))
        Error = feNotRegular;
    else if (MaxSize != NoSizeLimit && Info.st_size > MaxSize)
        Error = feTooLarge;
    if (Error != 0 && Handle >= 0) {
        close(Handle);
        Handle = -1;
    }
    return Handle;
}

int FileReadAt(int Handle, void *Buffer, int Count, int64_t Offset)
{
    for (;;) {
        ssize_t Got = pread(Handle, Buffer, Count, Offset);
        if (Got >= 0 || errno != EINTR)
            return static_cast<int>(Got);
    }
}

int64_t FileSize(int Handle)
{
    struct stat Info;
    return fstat(Handle, &Info) == 0 ? Info.st_size : -1;
}

void FileClose(int Handle)
{
    close(Handle);
}

// All Count bytes from Offset on, or false.
static bool ReadWhole(int Handle, unsigned char *Buffer, int64_t Count, int64_t Offset)
{
    while (Count > 0) {
        const int Got = FileReadAt(Handle, Buffer, int(Count), Offset);
        if (Got <= 0)
            return false;
        Buffer += Got;
        Offset += Got;
        Count -= Got;
    }
    return true;
}

void FileKeepEnds(int Handle, int64_t End, TFileEnds &Ends)
{
    struct stat Info = {};
    const int64_t Count = std::min<int64_t>(End, TFileEnds::Kept);
    Ends.Valid = fstat(Handle, &Info) == 0 && ReadWhole(Handle, Ends.Head, Count, 0) &&
                 ReadWhole(Handle, Ends.Tail, Count, End - Count);
    Ends.Device = int64_t(Info.st_dev);
    Ends.Inode = int64_t(Info.st_ino);
    Ends.End = End;
}

bool FileOnlyGrew(int Handle, const TFileEnds &Ends)
{
    struct stat Info;
    if (!Ends.Valid || fstat(Handle, &Info) != 0 || int64_t(Info.st_dev) != Ends.Device ||
        int64_t(Info.st_ino) != Ends.Inode || Info.st_size < Ends.End)
        return false;
    const int64_t Count = std::min<int64_t>(Ends.End, TFileEnds::Kept);
    unsigned char Head[TFileEnds::Kept], Tail[TFileEnds::Kept];
    return ReadWhole(Handle, Head, Count, 0) && ReadWhole(Handle, Tail, Count, Ends.End - Count) &&
           std::memcmp(Head, Ends.Head, size_t(Count)) == 0 &&
           std::memcmp(Tail, Ends.Tail, size_t(Count)) == 0;
}

std::string ExtractFileName(const QString &FullName)
{
    return QFile::encodeName(FullName.mid(FullName.lastIndexOf(QLatin1Char('/')) + 1))
        .toStdString();
}

QString FileNameText(const char *Name)
{
    return QFile::decodeName(Name);
}

QString FileErrorText(int Error)
{
    switch (Error) {
    case feNotRegular:
        return QString::fromLatin1(NOT_REGULAR_FILE);
    case feTooLarge:
        return QStringLiteral("fisierul este prea mare");
    default:
        return QString::fromLocal8Bit(std::strerror(Error));
    }
}
