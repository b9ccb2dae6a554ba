#pragma once

#include <QByteArray>
#include <QString>

// Small text rules shared by the model, the protocol and the settings.

// Removes every leading and trailing code unit up to U+0020 (spaces and control characters);
// characters inside the text stay.
QString TrimBlanks(const QString &text);
QByteArray TrimBlanks(const QByteArray &bytes);

// Each CR and each LF becomes a space, so that a text can never split a line of a file or a
// command; every other character stays as it is.
QString WithoutLineBreaks(const QString &text);

// Upper-cases the ASCII letters a to z only; every other character stays as it is.
QString UpperAscii(const QString &text);
