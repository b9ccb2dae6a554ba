#pragma once

#include <QByteArray>
#include <QString>

// The small text rules every layer shares: trimming, words, line breaks and ASCII upper-casing.
// They work alike on texts (UTF-16 code units) and on single-byte texts.

// Removes every leading and trailing code unit up to U+0020 (spaces and control characters);
// characters inside the text stay.
QString TrimBlanks(const QString &text);
QByteArray TrimBlanks(const QByteArray &bytes);

// Each CR and each LF becomes a space, so that a text can never split a line of a file or a
// command; every other character stays as it is.
QString WithoutLineBreaks(const QString &text);

// Upper-cases the ASCII letters a to z only; every other character stays as it is.
QString UpperAscii(const QString &text);

// Takes the next space-separated word off the front of a text: leading characters up to U+0020
// are dropped, then the word up to the first space is taken together with that one space (further
// spaces stay for the next call). Only the space separates words: a tab belongs to the word.
QString NextWord(QString &text);
QByteArray NextWord(QByteArray &bytes);
