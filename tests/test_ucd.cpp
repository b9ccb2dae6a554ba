/*
 * Checks that measurand lists survive the trip to UCD bytes and back, and that damaged input
 * yields in-range cells or a named error. The tests climb from single numbers and texts, through
 * whole blocks read from memory, to files saved and loaded in a temporary folder. Memory tests go
 * through read(), which turns bytes into cells, while expected values come from exampleCells() and
 * sample data files. The last group covers saves that are cut short, where the earlier file must
 * stay intact.
 */
#include "base/number_text.h"
#ifndef _WIN32 // Windows has no file-size limit of a process
#include "file_size_limit.h"
#endif
#include "files/ucd_file.h"
#include "files/ucd_stream.h"
#include "support.h"

#include <QBuffer>
#include <QDir>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>
#include <random>
#ifndef _WIN32 // permission bits and file-size limits: Linux's only
#include <sys/resource.h>
#include <sys/stat.h>
#endif
#include <vector>

namespace {
// The byte values expected in TextsUseTheCodePage hold for this page, so another default page
// would break them.
const CodePage cp1251 = CodePage::defaultPage();

// Turns a failed read into an empty list, so a caller that cares about the difference must check
// the count or call ReadUcd itself. The 5 does not cap the number of blocks: the seven-block case
// below gets seven cells through this call.
Measurand_list read(const QByteArray &bytes, const CodePage &page = cp1251) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Result<Measurand_list> cells = ReadUcd(buffer, QStringLiteral("bytes"), page, 5);
    return cells ? *cells : Measurand_list();
}

// Must stay equal, cell by cell, to the contents of two_cells.ucd. The first cell sets some fields
// and leaves the others at their defaults; the second is all defaults, so a changed default also
// shows up as a byte difference.
Measurand_list exampleCells() {
    Measurand_list cells;
    Measurand density;
    density.setCoef(1, 1000.0f);
    density.setCoef(2, -1.2345e-05f);
    density.setMenuCap(QStringLiteral("kg/m3"));
    density.setCaption(QStringLiteral("Density, kg/m3"));
    density.setLarge(1);
    density.setUnit(QStringLiteral("kg/m^3"));
    density.setPrec(1);
    cells.append(density);
    cells.appendDefault();
    return cells;
}

// A cell block: the marker and twelve field lines.
QByteArray block(std::initializer_list<const char *> fields) {
    QByteArray bytes = "--->\r\n";
    for (const char *field : fields)
        bytes += QByteArray(field) + "\r\n";
    return bytes;
}

// Writing and reading are compared with the same stored file separately, so an error made alike in
// both directions cannot cancel out. An empty list writes zero bytes, without any header.
TEST(UcdFormatTest, ExampleFileIsReproducedByteForByte) {
    const QByteArray example = dataFile("two_cells.ucd");
    EXPECT_EQ(UcdBytes(exampleCells(), cp1251), example);
    EXPECT_EQ(read(example), exampleCells());
    EXPECT_EQ(UcdBytes(Measurand_list(), cp1251), QByteArray());
}

// Each text is the shortest, from six digits up, that still gives the same single. 123456.7 needs
// seven digits, since six would give 123457. The literal 16777217 needs 25 bits and a single holds
// 24, so the value is already 16777216 before it is formatted.
TEST(UcdFormatTest, NumbersKeepFullSinglePrecision) {
    const std::pair<float, const char *> cases[] = {
        {0.0f, "0"},
        {20.0f, "20"},
        {1.5f, "1.5"},
        {1000.0f, "1000"},
        {0.8667f, "0.8667"},
        {12.3456789f, "12.345679"},
        {123456.7f, "123456.7"},
        {1234567.0f, "1234567"},
        {-0.000012345f, "-1.2345e-05"},
        {0.00001f, "1e-05"},
        {0.3f, "0.3"},
        {1e10f, "1e+10"},
        {FLT_MAX, "3.4028235e+38"},
        {16777217.0f, "16777216"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatUcdNumber(value), QByteArray(text)) << value;
}

// The rule by its definition, worked out by the C library rather than by the code under test:
// the value printed with %.6g, %.7g, %.8g, %.9g in the C locale, the first text that strtof
// reads back to the same single.
QByteArray byDefinition(float value) {
#ifndef _WIN32 // the window may set the user's locale on Linux; never on Windows
    // Created once and kept for the life of the process, as the function runs for a great many
    // values.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t());
    // uselocale changes the calling thread alone. Without the C locale a decimal comma could
    // appear in the text and strtof would read it the same way, hiding the difference.
    const locale_t previous = uselocale(cLocale);
#endif
    char text[48];
    for (int digits = 6;; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        const float back = std::strtof(text, nullptr);
        // Nine significant digits identify any finite single, so the loop ends there at the
        // latest. Comparing bytes rather than values keeps -0 apart from 0.
        if (digits == 9 || std::memcmp(&back, &value, sizeof value) == 0)
            break;
    }
#ifndef _WIN32
    uselocale(previous);
#endif
    return QByteArray(text);
}

// The fixed seed gives the same values on every run, so a failure can be repeated. Random bit
// patterns spread over all exponents and both signs, which random decimal values would not.
TEST(UcdFormatTest, EveryWrittenNumberReadsBackExactly) {
    std::mt19937 random(1251);
    std::vector<float> values;
    for (int i = 0; i < 100000; ++i) {
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    // Runs from the smallest subnormal, 2^-149, to the largest power of two a single holds. Below
    // a power of two the neighbouring single is closer than above it, which is where
    // shortest-digit rules tend to slip.
    for (int power = -149; power <= 127; ++power)
        values.push_back(std::ldexp(1.0f, power)); // unevenly spaced neighbours
    for (int i = 0; i < 2000; ++i)
        values.push_back(static_cast<float>(i) / 1000.0f); // typical typed values
    for (const float value : values) {
        // Random bits also form infinities and NaN, which have no digits to compare.
        if (!std::isfinite(value))
            continue;
        const QByteArray text = FormatUcdNumber(value);
        const std::optional<float> back = ParseSingle(QString::fromLatin1(text));
        ASSERT_TRUE(back.has_value()) << text.constData();
        ASSERT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << text.constData();
        // Reading back exactly is not enough: nine digits would always do that. This also demands
        // the shortest form.
        ASSERT_EQ(text, byDefinition(value)) << value;
    }
}

// A character the page lacks is written as one question mark, also when it takes two UTF-16 units
// as the emoji does. Such a loss is permanent, so the caption comes back with the marks in it.
TEST(UcdFormatTest, TextsUseTheCodePage) {
    Measurand_list cells;
    cells.appendDefault();
    cells.item(0).setMenuCap(QStringLiteral("\u041F\u043B\u043E\u0442\u043D.")); // Плотн.
    cells.item(0).setCaption(QStringLiteral("\u00B0C \u65E5 \U0001F600"));       // °C 日 😀
    cells.item(0).setUnit(QStringLiteral("\u043A\u0433/\u043C\u00B3")); // кг/м³ (no ³)
    const QByteArray bytes = UcdBytes(cells, cp1251);
    EXPECT_TRUE(bytes.contains("\xCF\xEB\xEE\xF2\xED.\r\n"));
    // The literal is split because C would go on reading the C after \xB0 as another hex digit.
    EXPECT_TRUE(bytes.contains("\xB0"
                               "C ? ?\r\n"));
    EXPECT_TRUE(bytes.contains("\xEA\xE3/\xEC?\r\n"));
    const Measurand back = read(bytes).item(0);
    EXPECT_EQ(back.getMenuCap(), cells.item(0).getMenuCap());
    EXPECT_EQ(back.getCaption(), QStringLiteral("\u00B0C ? ?"));

    // The Cyrillic menu text exists in both pages, so it survives as long as writing and reading
    // use the same one.
    const CodePage koi8 = *CodePage::byName(QStringLiteral("KOI8-R"));
    EXPECT_EQ(read(UcdBytes(cells, koi8), koi8).item(0).getMenuCap(), cells.item(0).getMenuCap());
    EXPECT_FALSE(CodePage::byName(QStringLiteral("no-such-page")).has_value());
}

// One input for the reader and the number of cells it must give. A null check means that the count
// says enough.
struct ReaderCase {
    const char *name;
    QByteArray bytes;
    size_t count;
    std::function<void(const Measurand_list &)> check;
};

// The sample starts with the marker line, six bytes with its line end, so mid(6) leaves the bare
// fields to put under another marker. The case without a last line end cuts the final digit, CR
// and LF and puts a 4 in their place.
TEST(UcdReaderTest, MalformedLinesTakeTheirFallbacks) {
    const QByteArray sugar = dataFile("sugar.ucd");
    const ReaderCase cases[] = {
        {"empty file", QByteArray(), 0, nullptr},
        {"LF line ends read like CR LF", QByteArray(sugar).replace("\r\n", "\n"), 1,
         [&](const Measurand_list &cells) { EXPECT_EQ(cells.item(0), read(sugar).item(0)); }},
        {"free text first, markers with text around them",
         "Free text\r\nmore\r\n  ---> cell one\r\n" + sugar.mid(6) + "x--->y\n" + sugar.mid(6), 2,
         [](const Measurand_list &cells) {
             EXPECT_EQ(cells.item(1).getCaption(), QStringLiteral("Sugar content"));
         }},
        {"file ends after the caption line", "--->\r\n1\r\n2\r\n3\r\n4\r\n5\r\nmenu\r\ncaption\r\n",
         1,
         [](const Measurand_list &cells) {
             // Eight field lines are present: five coefficients, the menu text and the caption,
             // after which the file ends. What was read is kept, and the missing fields take 10,
             // 20, 0, [no] and 2.
             const Measurand &cell = cells.item(0);
             EXPECT_EQ(cell.getCoef(4), 5.0f);
             EXPECT_EQ(cell.getCaption(), QStringLiteral("caption"));
             EXPECT_EQ(cell.getMinT(), 10.0f);
             EXPECT_EQ(cell.getMaxT(), 20.0f);
             EXPECT_EQ(cell.getLarge(), 0);
             EXPECT_EQ(cell.getUnit(), QStringLiteral("[no]"));
             EXPECT_EQ(cell.getPrec(), 2u);
         }},
        {"bad numbers and integers",
         block({"1,5", "abc", "1e39", "", " 2 ", "m", "c", "letters", "80", "5", "u", "-1"}), 1,
         [](const Measurand_list &cells) {
             // A decimal comma, letters, an empty line and 1e39, which is beyond the largest
             // single of about 3.4e38, each give 0, while spaces around 2 are accepted. The
             // temperatures show two rules: unreadable text gives 10, but a readable 80 is pulled
             // down to 60. The integers 5 and -1 end as 1 and 6.
             const Measurand &cell = cells.item(0);
             EXPECT_EQ(cell.getCoef(0), 0.0f);
             EXPECT_EQ(cell.getCoef(1), 0.0f);
             EXPECT_EQ(cell.getCoef(2), 0.0f);
             EXPECT_EQ(cell.getCoef(3), 0.0f);
             EXPECT_EQ(cell.getCoef(4), 2.0f);
             EXPECT_EQ(cell.getMinT(), 10.0f);
             EXPECT_EQ(cell.getMaxT(), 60.0f);
             EXPECT_EQ(cell.getLarge(), 1);
             EXPECT_EQ(cell.getPrec(), 6u);
         }},
        {"integers with a point or trailing space read as 0",
         block({"0", "0", "0", "0", "0", "m", "c", "20", "20", "1.0", "u", "3 "}), 1,
         [](const Measurand_list &cells) {
             // Integers are stricter than coefficients: the trailing space in "3 " spoils the
             // number, though " 2 " was a valid coefficient above.
             EXPECT_EQ(cells.item(0).getLarge(), 0);
             EXPECT_EQ(cells.item(0).getPrec(), 0u);
         }},
        {"texts cut, unit trimmed, menu spaces kept",
         block({"0", "0", "0", "0", "0", "menu  ", "abcdefghijklmnopqrstuvwxy", "20", "20", "0",
                "  kg  ", "2"}),
         1,
         [](const Measurand_list &cells) {
             // The caption goes in with 25 letters and keeps the first 20, a to t.
             EXPECT_EQ(cells.item(0).getMenuCap(), QStringLiteral("menu  "));
             EXPECT_EQ(cells.item(0).getCaption(), QStringLiteral("abcdefghijklmnopqrst"));
             EXPECT_EQ(cells.item(0).getUnit(), QStringLiteral("kg"));
         }},
        {"a marker inside a block is a field",
         block({"0", "0", "0", "0", "0", "m", "--->", "20", "20", "0", "u", "2"}), 1,
         [](const Measurand_list &cells) {
             // Once a block has begun, its lines are taken by position, so a marker there has no
             // special meaning.
             EXPECT_EQ(cells.item(0).getCaption(), QStringLiteral("--->"));
         }},
        {"a short block swallows the next marker", "--->\r\n1\r\n2\r\n" + sugar + sugar, 2,
         [](const Measurand_list &cells) {
             EXPECT_EQ(cells.item(0).getCoef(2), 0.0f); // the marker line read as a number
             // The first block has two fields of its own, takes the marker as the third and nine
             // of the sample's twelve fields after it, so -2.5 is the sample's first coefficient.
             // The three lines left over are skipped until the second sample's marker.
             EXPECT_EQ(cells.item(0).getCoef(3), -2.5f);
             EXPECT_EQ(cells.item(1).getCaption(), QStringLiteral("Sugar content"));
         }},
        {"seven blocks are all loaded", sugar.repeated(7), 7, nullptr},
        {"last line without a line end is read whole", sugar.left(sugar.size() - 3) + "4", 1,
         [](const Measurand_list &cells) { EXPECT_EQ(cells.item(0).getPrec(), 4u); }},
        {"a NUL byte neither ends nor shifts the line: it becomes a space",
         block({"0", "0", "0", "0", "0", "aXb", "c", "20", "20", "0", "u", "2"})
             .replace("aXb", QByteArray("a\0b", 3)),
         1,
         [](const Measurand_list &cells) {
             // The X stands in for the NUL because block() takes C strings, which would end there;
             // the replacement gives its length of 3 explicitly.
             EXPECT_EQ(cells.item(0).getMenuCap(), QStringLiteral("a b"));
             EXPECT_EQ(cells.item(0).getCaption(), QStringLiteral("c"));
         }},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Measurand_list cells = read(c.bytes);
        // Stops the test on a wrong count, so that the checks below never ask for a cell that is
        // not there.
        ASSERT_EQ(cells.count(), c.count);
        // Calling an empty std::function would throw.
        if (c.check)
            c.check(cells);
    }
}

// A device that produces `lineBytes` bytes of one line, then a line end and a cell block,
// without ever holding the long line in memory.
class LongLineDevice : public QIODevice {
public:
    LongLineDevice(qint64 lineBytes, QByteArray tail) : lineBytes(lineBytes), tail(tail) {
        open(QIODevice::ReadOnly);
    }
    // Makes QIODevice treat the data as a stream, with no size to ask for and no seeking.
    bool isSequential() const override { return true; }

protected:
    // Fills the request from the long line first and then from the tail; one call may span both.
    // With a line of 10 bytes and position 12, copying resumes at tail offset 2.
    qint64 readData(char *data, qint64 maxSize) override {
        qint64 given = 0;
        while (given < maxSize) {
            if (position < lineBytes) {
                const qint64 n = std::min(maxSize - given, lineBytes - position);
                // A chunk is filled with one character, chosen by whether its start is even or
                // odd. Neither is '>', so the long line can never contain a marker.
                std::memset(data + given, position % 2 ? 'x' : '-', static_cast<size_t>(n));
                given += n;
                position += n;
            } else if (position - lineBytes < tail.size()) {
                const qint64 n = std::min(maxSize - given, tail.size() - (position - lineBytes));
                std::memcpy(data + given, tail.constData() + (position - lineBytes),
                            static_cast<size_t>(n));
                given += n;
                position += n;
            } else {
                break;
            }
        }
        return given;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 lineBytes;
    QByteArray tail;
    // Counts the bytes handed out over the line and the tail together, so it keeps growing past
    // lineBytes.
    qint64 position = 0;
};

// The tail starts with a line end to close the long line, and the block behind it must still be
// found. The second half reads such a line directly to see where it is cut.
TEST(UcdReaderTest, HundredMegabyteLineIsSkippedInBoundedMemory) {
    LongLineDevice device(100 * 1024 * 1024, "\r\n" + dataFile("sugar.ucd"));
    const Result<Measurand_list> cells = ReadUcd(device, QStringLiteral("long"), cp1251, 5);
    ASSERT_TRUE(Succeeded(cells));
    ASSERT_EQ(cells->count(), 1u);
    EXPECT_EQ(cells->item(0).getCaption(), QStringLiteral("Sugar content"));

    LongLineDevice longField(3 * UcdReader::kMaxLineBytes, QByteArray("\n"));
    UcdReader reader(longField, cp1251);
    QByteArray line;
    ASSERT_TRUE(reader.readLine(line));
    // The line is cut at the limit, not refused. The other two thirds are dropped: the next call
    // finds no further line instead of returning the remainder as one.
    EXPECT_EQ(line.size(), UcdReader::kMaxLineBytes);
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_TRUE(reader.failed());
}

TEST(UcdReaderTest, RandomBytesNeverBreakTheReader) {
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(static_cast<qsizetype>(random() % 4000), Qt::Uninitialized);
        // About one byte in eight is drawn from the characters of markers and line ends, which
        // makes lines and blocks likelier than in evenly random data.
        for (char &b : bytes)
            b = static_cast<char>(random() % 8 == 0 ? "-->\r\n"[random() % 5] : random());
        const Measurand_list cells = read(bytes);
        // These limits hold for every cell the reader returns, whatever the input: other code may
        // rely on them without checking again.
        for (const Measurand &cell : cells) {
            EXPECT_GE(cell.getMinT(), 10.0f);
            EXPECT_LE(cell.getMaxT(), 60.0f);
            EXPECT_LE(cell.getPrec(), 6u);
            EXPECT_LE(cell.getCaption().size(), 20);
            EXPECT_FALSE(cell.getMenuCap().isEmpty());
            for (int i = 0; i < Measurand::kCoefCount; ++i)
                EXPECT_TRUE(std::isfinite(cell.getCoef(i)));
        }
    }
}

// The tests compare the complete list of files in the folder, so each one needs a folder that
// starts empty.
class UcdFileTest : public TempDirTest {};

TEST_F(UcdFileTest, SaveAndLoadRoundTrip) {
    const QString file = path(QStringLiteral("cells.ucd"));
    EXPECT_TRUE(Succeeded(SaveUcdFile(file, exampleCells(), cp1251)));
    EXPECT_EQ(readAll(file), dataFile("two_cells.ucd"));
    const Result<Measurand_list> loaded = LoadUcdFile(file, cp1251, 5);
    ASSERT_TRUE(Succeeded(loaded));
    EXPECT_EQ(*loaded, exampleCells());
    // Saving again replaces the file and leaves nothing else behind.
    Measurand_list one;
    one.appendDefault();
    EXPECT_TRUE(Succeeded(SaveUcdFile(file, one, cp1251)));
    // One cell instead of three shows that the second save replaced the contents rather than
    // adding to them.
    EXPECT_EQ(LoadUcdFile(file, cp1251, 5)->count(), 1u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cells.ucd")});
}

#ifndef _WIN32
TEST_F(UcdFileTest, SaveThatFailsPartWayLeavesTheOldFile) {
    const QString file = path(QStringLiteral("old.ucd"));
    writeAll(file, "old contents\r\n");
    QString error;
    {
        // The inner scope lifts the limit before the checks run, since it applies to the whole
        // process and could also hit other files being written.
        const FileSizeLimit limit(16); // the write fails after a part of the file
        error = SaveUcdFile(file, exampleCells(), cp1251).error();
    }
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_EQ(readAll(file), QByteArray("old contents\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.ucd")});
}
#endif

TEST_F(UcdFileTest, FailuresNameTheFileAndTheReason) {
    const QString missing = path(QStringLiteral("missing.ucd"));
    const QString error = LoadUcdFile(missing, cp1251, 5).error();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No such file"))) << error.toStdString();

    const QString folder = LoadUcdFile(dir.path(), cp1251, 5).error();
    EXPECT_TRUE(folder.contains(QStringLiteral("folder"))) << folder.toStdString();

    EXPECT_TRUE(
        SaveUcdFile(dir.path(), exampleCells(), cp1251).error().contains(QStringLiteral("folder")));
    // Saving does not create missing folders; it fails and names the full path.
    const QString inMissingFolder = path(QStringLiteral("no/such/folder/cells.ucd"));
    const QString saveError = SaveUcdFile(inMissingFolder, exampleCells(), cp1251).error();
    EXPECT_TRUE(saveError.contains(QDir::toNativeSeparators(inMissingFolder)))
        << saveError.toStdString();
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}
} // namespace

namespace {
// Text without any marker is an error, so a wrongly chosen file is not shown as an empty list. A
// file of zero bytes has to load, because that is what saving an empty list writes.
TEST_F(UcdFileTest, NonEmptyFileWithoutCellBlockIsNoCellFile) {
    const QString file = path(QStringLiteral("text.ucd"));
    writeAll(file, "no marker here\r\n");
    const Result<Measurand_list> loaded = LoadUcdFile(file, cp1251, 5);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().contains(QDir::toNativeSeparators(file)))
        << loaded.error().toStdString();
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("no cell block")))
        << loaded.error().toStdString();
    writeAll(file, QByteArray());
    const Result<Measurand_list> empty = LoadUcdFile(file, cp1251, 5);
    ASSERT_TRUE(Succeeded(empty)); // empty: the empty list
    EXPECT_EQ(empty->count(), 0u);
}

#ifndef _WIN32 // signals: Linux's
// A signal that ends the process during a save takes the temporary file with it; the file being
// replaced stays as it was.
TEST_F(UcdFileTest, SignalDuringASaveLeavesNoTemporaryFile) {
    // In this style the child process starts the test program afresh and runs this test again up
    // to the EXPECT_EXIT, so the lines above it run in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString file = path(QStringLiteral("cells.ucd"));
    writeAll(file, "old\r\n");
    // The child must die of SIGTERM itself; a normal exit fails the test. Code 3 means the
    // temporary file was absent or the partial write failed, code 4 that the signal did not end
    // the process. Neither the signal nor _Exit runs the destructor of PendingSave, so the cleanup
    // cannot come from there.
    EXPECT_EXIT(
        {
            InstallFileSignalHandling();
            PendingSave save(file);
            if (!QFile::exists(save.temporaryPath()) || !save.write("partial"))
                std::_Exit(3);
            std::raise(SIGTERM);
            std::_Exit(4); // not reached
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // Hidden files are listed as well, so a temporary file whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cells.ucd")});
    EXPECT_EQ(readAll(file), QByteArray("old\r\n"));
}
#endif

#ifndef _WIN32
// The mode 0640 differs from the common 0644 of new files and 0600 of temporary ones, so a save
// that did not carry the old mode over would show.
TEST_F(UcdFileTest, ReplacedFileKeepsItsPermissions) {
    const QString file = path(QStringLiteral("cells.ucd"));
    writeAll(file, "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(Succeeded(SaveUcdFile(file, exampleCells(), cp1251)));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // The mask removes the file-type bits, which st_mode holds next to the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Confirms that the contents really changed; an untouched old file would have kept its mode
    // too.
    EXPECT_EQ(readAll(file), dataFile("two_cells.ucd"));
}
#endif
} // namespace
