// File access for the units: the current folder as the open dialog moves it,
// and files opened for reading without ever waiting on them.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

// Makes Dir the current folder. When it cannot be entered the process stays
// where it was, but bare names no longer resolve there: until a folder is
// entered again, each use of a bare name first tries to enter Dir and fails
// as a lookup inside Dir would.
bool SetCurrentDir(const QString &Dir);

// 0 when bare names resolve against the folder set last, else the error
// code of entering it.
int EnterCurrentDir();

// Reasons of FileOpenRead beside the error codes of the system.
constexpr int feNotRegular = -1; // a folder, a pipe, a device or a socket
constexpr int feTooLarge = -2;
constexpr int64_t NoSizeLimit = -1;

// Opens FileName for reading without waiting on it (a pipe with no writer,
// a device) and keeps it only when it is a regular file of at most MaxSize
// bytes. Returns the handle, or -1 with the reason in Error.
int FileOpenRead(const char *FileName, int64_t MaxSize, int &Error);
// Reads up to Count bytes from byte Offset of the file into Buffer: how many
// it got, 0 at the end of the file, -1 when the read fails. A read that a
// signal breaks off is taken up again. The file position stays, so several
// threads can read one file side by side.
int FileReadAt(int Handle, void *Buffer, int Count, int64_t Offset);
// The size of the open file, or -1.
int64_t FileSize(int Handle);
void FileClose(int Handle);

// What a read leaves behind to tell later whether the file has only grown
// since: which file it was, and its first and last bytes up to End, where
// the read stopped.
struct TFileEnds {
    static constexpr int Kept = 4096; // bytes at each end
    bool Valid = false;
    int64_t Device = 0, Inode = 0, End = 0;
    unsigned char Head[Kept], Tail[Kept];
};
// The ends of the open file up to End; not Valid when they cannot be read.
void FileKeepEnds(int Handle, int64_t End, TFileEnds &Ends);
// Whether the open file is the one Ends were kept of, at least End bytes
// long, with both ends as they were: a writer that only appended. A rewrite
// that keeps the size and both ends of what was read is not told apart.
bool FileOnlyGrew(int Handle, const TFileEnds &Ends);

// The part of FullName after its last '/', as the bytes the system knows the
// file by; FileNameText turns such bytes back into text to show.
std::string ExtractFileName(const QString &FullName);
QString FileNameText(const char *Name);
QString FileErrorText(int Error);
