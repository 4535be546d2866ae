// File access on POSIX calls.
#include "FileAccess.h"
#include "messages.h"

#include <QFile>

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
