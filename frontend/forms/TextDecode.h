// Decoding of a text file's bytes: UTF-8 when they are valid UTF-8, else
// Windows-1250, the code page of the older input files.
#pragma once

#include <QByteArray>
#include <QString>

QString DecodeText(const QByteArray &Bytes);
