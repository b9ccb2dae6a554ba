#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The small text rules every layer shares: trimming, words, control characters and ASCII
// upper-casing.
// They work alike on texts (UTF-16 code units) and on single-byte texts.

// Removes every leading and trailing code unit up to U+0020 (spaces and control characters);
// characters inside the text stay.
QString TrimBlanks(const QString &text);
QByteArray TrimBlanks(const QByteArray &bytes);

// True for the C0 control characters (U+0000 to U+001F) and DEL (U+007F).
inline bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

// Each control character (CR, LF and tab among them) becomes a space, so that a text can never
// split a line of a file or a command, end a report early (NUL) or make a reply line that is no
// reply; every other character stays as it is.
QString WithoutControls(const QString &text);

// The text as a terminal may show it: each control character (C0, DEL, and the C1 range U+0080
// to U+009F, which some terminals obey as well) written as \xHH, so that a text from a file, the
// log or the instrument can never move the cursor, clear the screen or retitle the terminal.
QString EscapeControls(const QString &text);

// True when the bytes are UTF-8 text, the only encoding in which the program can name a file.
bool IsUtf8(QByteArrayView bytes);
// The length of the well-formed UTF-8 sequence that begins at `at` (no overlong forms, no
// surrogates, nothing above U+10FFFF), with `left` bytes from `at` on; 0 when there is none.
int Utf8SequenceLength(const unsigned char *at, qsizetype left);
// The value of a hexadecimal digit, either letter case; -1 for any other character.
int HexDigit(char c);
// Bytes that may not be text, as a message shows them: printable ASCII as it is, every other
// byte as \xHH.
QString EscapeBytes(QByteArrayView bytes);

// The first of a program's arguments (argv[1] on) that is not UTF-8, escaped as EscapeBytes
// shows it; empty when all are.
QString NonUtf8Argument(int argc, const char *const argv[]);

// Upper-cases the ASCII letters a to z only; every other character stays as it is.
QString UpperAscii(const QString &text);

// Whether two texts are the same once the ASCII letters a to z are upper-cased on both sides: the
// one rule by which the instrument's USB strings are matched, in every case of their letters.
bool SameIgnoringAsciiCase(QStringView a, QStringView b);
// The forms of a character under that rule: "Kk" for k or K, the character alone for any other.
QString AsciiCaseForms(QChar c);

// Takes the next space-separated word off the front of a text: leading characters up to U+0020
// are dropped, then the word up to the first space is taken together with that one space (further
// spaces stay for the next call). Only the space separates words: a tab belongs to the word.
QString NextWord(QString &text);
QByteArray NextWord(QByteArray &bytes);
