#pragma once

#include "base/codepage.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Line streams of .ucd files.
//
// UcdReader takes lines up to the next LF (the LF and a CR right before it are not part of the
// line; a last line without LF is read whole). When the end of the file comes before any byte of
// a line, the read fails and gives the empty line, and the stream stays failed. A line longer
// than kMaxLineBytes keeps its first kMaxLineBytes bytes; the rest of it is skipped, so no input
// makes the reader hold more than that (no field of a cell needs as much).
class UcdReader {
public:
    static constexpr qsizetype kMaxLineBytes = qsizetype{1} << 20;

    UcdReader(QIODevice &device, CodePage page);

    // The next line's bytes in `line`; false when the read failed.
    bool readLine(QByteArray &line);
    // The next line converted from the code page; empty when the read failed.
    QString readText();
    bool failed() const { return fail; }
    // Set when the device reported an error; the stream then counts as ended.
    QString readError() const { return error; }
    // True once any byte has been read.
    bool sawBytes() const { return anyBytes; }

private:
    bool refill();

    QIODevice &device;
    CodePage page;
    QByteArray buffer;
    qsizetype position = 0;
    QByteArray scratch;
    bool fail = false;
    bool ended = false;
    bool anyBytes = false;
    QString error;
};

// Appends lines, each ended with CR LF, in the code page to a byte array.
class UcdWriter {
public:
    UcdWriter(QByteArray &out, CodePage page) : out(out), page(std::move(page)) {}

    void writeLine(const QString &text);
    void writeAscii(const char *text, qsizetype length);

private:
    QByteArray &out;
    CodePage page;
};
