// kesta9-uc-cli under faults and hostile input: a simulated instrument that misbehaves, texts with
// line breaks, and inputs and outputs that are not plain files. Nothing may be lost or reported
// as done when it is not.

#include "cli_runner.h"
#include "files/ucd_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// The instrument's cells, and the new ones a write sends: numbered apart, so that they differ
// cell by cell.
Measurand_list heldCells(int count) {
    return distinctCells(count, 0);
}
Measurand_list newCells(int count) {
    return distinctCells(count, 7);
}

Measurand_list loaded(const QString &path) {
    const Result<Measurand_list> cells = LoadUcdFile(path, cp1251, 0);
    return cells ? *cells : Measurand_list();
}

// A text field of a cell by its JSON key.
QString textOf(const Measurand &cell, const char *field) {
    const QLatin1String key(field);
    return key == QLatin1String("menuCap")   ? cell.getMenuCap()
           : key == QLatin1String("caption") ? cell.getCaption()
                                             : cell.getUnit();
}

// A program run in a folder of its own: the instrument's memory holds five cells, IN two others,
// OUT holds old bytes.
class CliFaultTest : public TempDirTest {
public:
    void SetUp() override {
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), heldCells(5), cp1251)));
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), newCells(2), cp1251)));
        writeAll(out(), kOldOut);
        memoryBefore = readAll(memory());
    }

    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString out() const { return path(QStringLiteral("out.ucd")); }

    // The arguments with {M}, {IN} and {OUT} put in.
    QStringList expand(const QStringList &arguments) const {
        QStringList expanded;
        for (QString argument : arguments) {
            argument.replace(QStringLiteral("{M}"), memory());
            argument.replace(QStringLiteral("{IN}"), in());
            argument.replace(QStringLiteral("{OUT}"), out());
            expanded << argument;
        }
        return expanded;
    }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    const QByteArray kOldOut = "old contents\r\n";
    QByteArray memoryBefore;
};

TEST_F(CliFaultTest, TransfersUnderFaults) {
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QStringList stderrHas;
        // What OUT and the memory file hold after: nullptr for unchanged.
        std::function<void(CliFaultTest &)> outCheck;
        std::function<void(CliFaultTest &)> memoryCheck;
    };
    auto outHolds = [](int count) {
        return [count](CliFaultTest &t) { EXPECT_EQ(loaded(t.out()), heldCells(count)); };
    };
    auto memoryHoldsIn = [](CliFaultTest &t) { EXPECT_EQ(loaded(t.memory()), newCells(2)); };
    const QStringList read = {"read", "--sim={M}", "-o", "{OUT}"};
    const QStringList write = {"write", "{IN}", "--sim={M}"};
    const Case cases[] = {
        {"read, no fault", read, 0, {}, outHolds(5), nullptr},
        {"read, an instrument that answers late",
         read + QStringList{"--sim-latency", "600"},
         1,
         {"reading is not done", "did not answer ':00000000 USERDATA.1.1 RD' within 500 ms"},
         nullptr,
         nullptr},
        {"read, reply lost at the first command",
         read + QStringList{"--sim-fault", "silent@0"},
         1,
         {"did not answer ':00000000 USERDATA.1.1 RD'"},
         nullptr,
         nullptr},
        {"read, reply lost in the middle of cell 4",
         read + QStringList{"--sim-fault", "silent@20"},
         1,
         {"reading is not done", "did not answer ':00000000 USERDATA.4.3 RD'"},
         nullptr,
         nullptr},
        {"read, field refused in the middle of cell 2",
         read + QStringList{"--sim-fault", "refuse@9"},
         1,
         {"refused ':00000000 USERDATA.2.4 RD'"},
         nullptr,
         nullptr},
        {"read, instrument removed",
         read + QStringList{"--sim-fault", "remove@5"},
         1,
         {"went away"},
         nullptr,
         nullptr},
        {"read, the first field of cell 3 unanswered: the list ends, with a note",
         read + QStringList{"--sim-fault", "silent@12"},
         0,
         {"note: the list ends at cell 3", "':00000000 USERDATA.3.1 RD'", "may only be slow"},
         outHolds(2),
         nullptr},
        {"read, replies split over reports of 3 bytes",
         read + QStringList{"--sim-split", "3"},
         0,
         {},
         outHolds(5),
         nullptr},
        {"read, a late answer still in time",
         read + QStringList{"--sim-fault", "late:300@0"},
         0,
         {},
         outHolds(5),
         nullptr},
        {"write, no fault", write, 0, {}, nullptr, memoryHoldsIn},
        {"write, a field refused",
         write + QStringList{"--sim-fault", "refuse@3"},
         1,
         {"writing is not done", "refused ':00000000 USERDATA.1.4 WR Display caption nr.7'",
          "nothing was stored"},
         nullptr,
         nullptr},
        {"write, a garbage reply",
         write + QStringList{"--sim-fault", "garbage@2"},
         1,
         {"did not answer ':00000000 USERDATA.1.3 WR Menu caption7'", "nothing was stored"},
         nullptr,
         nullptr},
        {"write, reply lost at a clear",
         write + QStringList{"--sim-fault", "silent@15"},
         1,
         {"did not answer ':00000000 USERDATA.4.8 WR'", "nothing was stored"},
         nullptr,
         nullptr},
        {"write, reply lost at the store: the instrument did store",
         write + QStringList{"--sim-fault", "silent@17"},
         1,
         {"did not answer ':00000000 USERDATA ST'", "may have stored the cells"},
         nullptr,
         memoryHoldsIn},
        {"write, an instrument that answers late",
         write + QStringList{"--sim-latency", "600"},
         1,
         {"reading what the instrument held before the write is not done",
          "did not answer ':00000000 USERDATA.1.1 RD", "nothing was sent"},
         nullptr,
         nullptr},
        {"write, instrument removed",
         write + QStringList{"--sim-fault", "remove@5"},
         1,
         {"went away", "nothing was stored"},
         nullptr,
         nullptr},
        {"write, a field stored otherwise than sent (acknowledged all the same)",
         write + QStringList{"--sim-fault", "store-other@2"},
         0,
         {},
         nullptr,
         [](CliFaultTest &t) {
             // "Menu caption7" sent, its last character dropped on the way in
             EXPECT_EQ(loaded(t.memory()).item(0).getMenuCap(), QStringLiteral("Menu caption"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const CliRun run = cli(expand(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        for (const QString &part : c.stderrHas)
            EXPECT_TRUE(run.err.contains(part.toUtf8())) << run.err.constData();
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData(); // one line
        }
        if (c.outCheck)
            c.outCheck(*this);
        else
            EXPECT_EQ(readAll(out()), kOldOut);
        if (c.memoryCheck)
            c.memoryCheck(*this);
        else
            EXPECT_EQ(readAll(memory()), memoryBefore);
        EXPECT_EQ(files(), (QStringList{"in.ucd", "memory.ucd", "out.ucd"}));
    }
}

TEST_F(CliFaultTest, WritingAnEmptyListNeedsToBeAskedFor) {
    writeAll(in(), QByteArray());
    const CliRun refused = cli(expand({"write", "{IN}", "--sim={M}"}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("--allow-empty")) << refused.err.constData();
    EXPECT_EQ(readAll(memory()), memoryBefore);

    const CliRun cleared = cli(expand({"write", "{IN}", "--sim={M}", "--allow-empty"}));
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err.constData();
    EXPECT_EQ(loaded(memory()).count(), 0u);
}

TEST_F(CliFaultTest, FilesThatAreNoCellFilesChangeNothing) {
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : dataFile("sugar.ucd")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::pair<const char *, QByteArray> cases[] = {
        {"random bytes", QByteArray("\x8f\x01\xfe garbage \x00\x7f", 14)},
        {"a UTF-16 cell file", utf16},
        {"text without a marker line", "just some text\r\n"},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeAll(in(), bytes);
        for (const QStringList &arguments :
             {QStringList{"convert", "{IN}", "{OUT}"}, QStringList{"show", "{IN}"},
              QStringList{"lines", "{IN}"}, QStringList{"eval", "{IN}", "--cell", "1"},
              QStringList{"write", "{IN}", "--sim={M}", "--allow-empty"}}) {
            const CliRun run = cli(expand(arguments));
            EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString();
            EXPECT_TRUE(run.err.contains("no cell block")) << run.err.constData();
            EXPECT_TRUE(run.err.contains(in().toUtf8())) << run.err.constData();
            EXPECT_TRUE(run.out.isEmpty());
        }
        EXPECT_EQ(readAll(out()), kOldOut);
        EXPECT_EQ(readAll(memory()), memoryBefore);
    }
}

TEST_F(CliFaultTest, SimulatedMemoryKeepsEachCellsNumber) {
    // Seven cells held, two written with room for five: cells 3 to 5 are cleared, 6 and 7 stay
    // cells 6 and 7, also once the memory file has been saved and loaded again.
    ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), heldCells(7), cp1251)));
    ASSERT_EQ(cli(expand({"write", "{IN}", "--sim={M}"})).exitCode, 0);
    ASSERT_EQ(cli(expand({"write", "{IN}", "--sim={M}"})).exitCode, 0); // loads what it saved
    const CliRun seven = cli(expand({"read", "--sim={M}", "--max", "7", "-o", "{OUT}"}));
    EXPECT_EQ(seven.exitCode, 0) << seven.err.constData();
    EXPECT_EQ(loaded(out()), newCells(2)); // the list ends at cell 3
    Measurand_list expected = newCells(2);
    expected.append(heldCells(7).item(5));
    expected.append(heldCells(7).item(6));
    EXPECT_EQ(loaded(memory()), expected); // any .ucd reader reads the four cells
    EXPECT_TRUE(readAll(memory()).contains("cell 6\r\n--->\r\n"));
}

// Texts holding control characters go through every path as the setters leave them: each CR, LF,
// tab, NUL, ESC or DEL a space, every other character as it was. No field is ever shifted or cut
// short, no command line ends early.
TEST_F(CliFaultTest, ControlCharactersInTextsBecomeSpaces) {
    struct Case {
        const char *name;
        const char *typed;  // JSON string contents
        const char *stored; // what every path keeps
    };
    const Case cases[] = {
        {"LF", "a\\nb", "a b"},
        {"CR", "a\\rb", "a b"},
        {"CR LF", "a\\r\\nb", "a  b"},
        {"tab", "a\\tb", "a b"},
        {"control", "a\\u0001b", "a b"},
        {"NUL", "a\\u0000b", "a b"},
        {"escape sequence", "a\\u001b[2Jb", "a [2Jb"},
        {"DEL", "a\\u007fb", "a b"},
    };
    for (const Case &c : cases) {
        for (const char *field : {"menuCap", "caption", "unit"}) {
            SCOPED_TRACE(std::string(c.name) + " in " + field);
            const QString json = path(QStringLiteral("in.json"));
            writeAll(json, QByteArray("[{\"") + field + "\": \"" + c.typed + "\"}, {}]");
            // JSON to .ucd: two blocks of thirteen lines, the text on its line as stored.
            ASSERT_EQ(cli({QStringLiteral("convert"), json, out()}).exitCode, 0);
            const QByteArray ucd = readAll(out());
            EXPECT_EQ(ucd.count("\r\n"), 26);
            EXPECT_EQ(ucd.count('\r'), 26);
            EXPECT_EQ(ucd.count('\n'), 26);
            const Measurand_list back = loaded(out());
            ASSERT_EQ(back.count(), 2u);
            EXPECT_EQ(textOf(back.item(0), field), QString::fromLatin1(c.stored));
            EXPECT_EQ(back.item(1), Measurand());
            // The command lines of a write: one CR each, at its end.
            const CliRun lines = cli({QStringLiteral("lines"), json});
            ASSERT_EQ(lines.exitCode, 0);
            EXPECT_EQ(lines.out.count('\r'), lines.out.count('\n'));
            EXPECT_EQ(lines.out.count('\n'), 7 * 2 + 3 + 1);
        }
    }
    // A lone CR inside a line of a .ucd file is a space too, in the cells read and in the JSON.
    writeAll(in(), dataFile("sugar.ucd").replace("Sugar content", "Sugar\rcontent"));
    const QString json = path(QStringLiteral("out.json"));
    ASSERT_EQ(cli({QStringLiteral("convert"), in(), json}).exitCode, 0);
    EXPECT_TRUE(readAll(json).contains("\"caption\": \"Sugar content\"")) << readAll(json).data();
}
} // namespace

namespace {
class CliFileTest : public TempDirTest {
protected:
    QStringList files() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    bool makeFifo(const QString &name) const {
        return ::mkfifo(QFile::encodeName(path(name)).constData(), 0600) == 0;
    }
    bool isFifo(const QString &name) const {
        struct stat info {};
        return ::lstat(QFile::encodeName(path(name)).constData(), &info) == 0 &&
               S_ISFIFO(info.st_mode);
    }
};

// Every input is a regular file or standard input, read whole and within bounds; anything else is
// refused at once, naming it, and nothing is written.
TEST_F(CliFileTest, Inputs) {
    const QByteArray sugar = dataFile("sugar.ucd");
    writeAll(path(QStringLiteral("cells.ucd")), sugar);
    writeAll(path(QStringLiteral("empty.ucd")), QByteArray());
    ASSERT_TRUE(makeFifo(QStringLiteral("fifo.ucd")));
    {
        QFile big(path(QStringLiteral("big.ucd")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize((qint64{64} << 20) + 1));
    }
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    struct Case {
        const char *name;
        QString in;
        QByteArray stdinBytes;
        QStringList extra;
        int exitCode;
        const char *message; // in stderr; for success, what OUT holds is checked
        int cells;
    };
    const QByteArray json = R"([{"caption": "from JSON"}])";
    const Case cases[] = {
        {"regular file", path(QStringLiteral("cells.ucd")), {}, {}, 0, "", 1},
        {"empty file: no cells", path(QStringLiteral("empty.ucd")), {}, {}, 0, "", 0},
        {"standard input", QStringLiteral("-"), sugar, {}, 0, "", 1},
        {"standard input as JSON", QStringLiteral("-"), json, {"--format", "json"}, 0, "", 1},
        {"/dev/stdin", QStringLiteral("/dev/stdin"), sugar, {}, 0, "", 1},
        {"FIFO without a writer",
         path(QStringLiteral("fifo.ucd")),
         {},
         {},
         1,
         "not a regular file",
         0},
        {"/dev/zero", QStringLiteral("/dev/zero"), {}, {}, 1, "not a regular file", 0},
        {"/dev/urandom", QStringLiteral("/dev/urandom"), {}, {}, 1, "not a regular file", 0},
        {"folder", path(QStringLiteral("folder")), {}, {}, 1, "it is a folder", 0},
        {"past the size limit", path(QStringLiteral("big.ucd")), {}, {}, 1, "more than 64 MiB", 0},
        {"missing", path(QStringLiteral("none.ucd")), {}, {}, 1, "No such file or directory", 0},
    };
    const QString out = path(QStringLiteral("out.ucd"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out);
        const QStringList before = files();
        // Standard input is the process's own: the executable runs.
        const CliRun run = cliProcess(QStringList{"convert", c.in, out} + c.extra, c.stdinBytes);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        if (c.exitCode == 0) {
            EXPECT_EQ(loaded(out).count(), static_cast<size_t>(c.cells));
        } else {
            EXPECT_TRUE(run.err.contains(c.in.toUtf8())) << run.err.constData();
            EXPECT_EQ(files(), before);
        }
    }
    // A FIFO or a device in place of the simulated instrument's memory is refused as well.
    const CliRun memory = cli({"read", "--sim=" + path(QStringLiteral("fifo.ucd"))});
    EXPECT_EQ(memory.exitCode, 1);
    EXPECT_TRUE(memory.err.contains("not a regular file")) << memory.err.constData();
    EXPECT_TRUE(isFifo(QStringLiteral("fifo.ucd")));
}

// An output is standard output, or a regular file replaced whole; nothing else is replaced, and
// no temporary file is left behind.
TEST_F(CliFileTest, Outputs) {
    const QString in = data("sugar.ucd");
    const QByteArray sugar = dataFile("sugar.ucd");
    writeAll(path(QStringLiteral("old.ucd")), "old\r\n");
    writeAll(path(QStringLiteral("target.ucd")), "old\r\n");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.ucd")), path(QStringLiteral("link.ucd"))));
    ASSERT_TRUE(makeFifo(QStringLiteral("fifo.ucd")));
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const bool device = ::mknod(QFile::encodeName(path(QStringLiteral("null.ucd"))).constData(),
                                S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char *name;
        QString out;
        QStringList extra;
        int exitCode;
        const char *message;
        QByteArray stdoutBytes;
    };
    const Case cases[] = {
        {"new file", path(QStringLiteral("new.ucd")), {}, 0, "", {}},
        {"existing file replaced", path(QStringLiteral("old.ucd")), {}, 0, "", {}},
        {"through a link", path(QStringLiteral("link.ucd")), {}, 0, "", {}},
        {"standard output", QStringLiteral("-"), {}, 0, "", sugar},
        {"standard output as JSON",
         QStringLiteral("-"),
         {"--format", "json"},
         0,
         "",
         "[\n  {\"coef\""},
        {"/dev/stdout", QStringLiteral("/dev/stdout"), {}, 0, "", sugar},
        {"FIFO", path(QStringLiteral("fifo.ucd")), {}, 1, "not a regular file", {}},
        {"folder", path(QStringLiteral("folder")), {}, 1, "it is a folder", {}},
        {"missing folder",
         path(QStringLiteral("no/such.ucd")),
         {},
         1,
         "No such file or directory",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // /dev/stdout is the process's own standard output: the executable runs.
        const CliRun run = cliProcess(QStringList{"convert", in, c.out} + c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.out.startsWith(c.stdoutBytes)) << run.out.constData();
        if (c.exitCode == 0 && c.stdoutBytes.isEmpty()) {
            EXPECT_EQ(readAll(c.out), sugar);
        }
    }
    EXPECT_EQ(readAll(path(QStringLiteral("target.ucd"))), sugar);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.ucd"))).isSymLink());
    // Standard output that cannot take the bytes is a failure, whichever command writes there.
    for (const QStringList &arguments :
         {QStringList{"convert", in, "-"}, QStringList{"show", in}, QStringList{"lines", in}}) {
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(KESTA_CLI), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains("No space left on device"));
    }
    EXPECT_TRUE(isFifo(QStringLiteral("fifo.ucd")));
    if (device) {
        const CliRun run = cli({"convert", in, path(QStringLiteral("null.ucd"))});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.constData();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("null.ucd"))).constData(), &info),
                  0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    QStringList expected = {"fifo.ucd", "folder", "link.ucd", "new.ucd", "old.ucd", "target.ucd"};
    if (device)
        expected << "null.ucd";
    expected.sort();
    EXPECT_EQ(files(), expected);
}

// A full disk and a read-only folder, each on a file system of its own: mounted in a mount
// namespace of the test's own where the machine allows it.
TEST_F(CliFileTest, FullDiskAndReadOnlyFolder) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() || QProcess::execute(unshare, {"-rm", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace to be had here";
    writeAll(path(QStringLiteral("big.ucd")), dataFile("sugar.ucd").repeated(400));
    const QString script = QStringLiteral(R"(
set -e
mkdir -p "$D/disk"
mount -t tmpfs -o size=16k tmpfs "$D/disk"
printf 'old\r\n' > "$D/disk/cells.ucd"
"$CLI" convert "$D/big.ucd" "$D/disk/cells.ucd" 2> "$D/full.err" && echo "full: $?" || echo "full: $?"
ls -A "$D/disk" > "$D/full.ls"
cat "$D/disk/cells.ucd" > "$D/full.kept"
mount -o remount,ro "$D/disk"
"$CLI" convert "$D/big.ucd" "$D/disk/new.ucd" 2> "$D/ro.err" && echo "ro: $?" || echo "ro: $?"
ls -A "$D/disk" > "$D/ro.ls"
)");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("D"), dir.path());
    environment.insert(QStringLiteral("CLI"), QStringLiteral(KESTA_CLI));
    process.setProcessEnvironment(environment);
    process.start(unshare, {"-rm", "sh", "-c", script});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    if (!out.contains("full:"))
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << process.readAllStandardError().data();
    EXPECT_TRUE(out.contains("full: 1")) << out.constData();
    EXPECT_TRUE(readAll(path(QStringLiteral("full.err"))).contains("No space left on device"))
        << readAll(path(QStringLiteral("full.err"))).constData();
    EXPECT_EQ(readAll(path(QStringLiteral("full.ls"))), QByteArray("cells.ucd\n"));
    EXPECT_EQ(readAll(path(QStringLiteral("full.kept"))), QByteArray("old\r\n"));
    EXPECT_TRUE(out.contains("ro: 1")) << out.constData();
    EXPECT_TRUE(readAll(path(QStringLiteral("ro.err"))).contains("Read-only file system"))
        << readAll(path(QStringLiteral("ro.err"))).constData();
    EXPECT_EQ(readAll(path(QStringLiteral("ro.ls"))), QByteArray("cells.ucd\n"));
}
// A name that is not UTF-8 cannot be told apart from another once read as text: it is refused,
// naming it, and no other file is read or written in its place.
TEST_F(CliFileTest, NamesThatAreNotUtf8AreRefused) {
    writeAll(path(QStringLiteral("two.ucd")), dataFile("two_cells.ucd"));
    writeAll(path(QStringLiteral("in\xEF\xBF\xBD.ucd")), dataFile("two_cells.ucd")); // U+FFFD
    const QStringList before = files();
    const QString script = QStringLiteral(R"sh(
cd "$D"
"$CLI" convert two.ucd "$(printf 'out\376.ucd')"; echo "out: $?"
"$CLI" show "$(printf 'in\376.ucd')"; echo "in: $?"
"$CLI" read --sim="$(printf 'memory\376.ucd')"; echo "sim: $?"
)sh");
    QProcess process;
    QProcessEnvironment environment = cliEnvironment();
    environment.insert(QStringLiteral("D"), dir.path());
    environment.insert(QStringLiteral("CLI"), QStringLiteral(KESTA_CLI));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(out, QByteArray("out: 1\nin: 1\nsim: 1\n"));
    for (const char *name : {"'out\\xFE.ucd'", "'in\\xFE.ucd'", "'--sim=memory\\xFE.ucd'"})
        EXPECT_TRUE(err.contains(QByteArray(name) + ": the name is not UTF-8 text")) << err.data();
    EXPECT_EQ(files(), before);
}

// Control characters from files, the log or a device never reach the terminal raw: the CLI shows
// them as \xHH in its tables, difference lines and messages.
TEST_F(CliFileTest, ControlCharactersFromOutsideAreShownEscaped) {
    const QString c1 = path(QStringLiteral("c1.json"));
    writeAll(c1, R"([{"caption": "a\u009b2Jb", "unit": "\u0085"}])");
    const QString escaped = path(QStringLiteral("esc\x1B[2J.ucd"));
    writeAll(escaped, dataFile("two_cells.ucd"));
    const QString log = path(QStringLiteral("writes.jsonl"));
    writeAll(log,
             R"({"time":"t\u001b]0;owned\u0007","serial":"\u001b[2J","outcome":"done","cells":[]})"
             "\n");
    struct Case {
        const char *name;
        QStringList arguments;
        QByteArray shown; // in stdout or stderr
    };
    const Case cases[] = {
        {"show", {QStringLiteral("show"), c1}, "\"a\\x9B2Jb\""},
        {"eval",
         {QStringLiteral("eval"), c1, QStringLiteral("--cell"), QStringLiteral("1")},
         "\\x85"},
        {"diff",
         {QStringLiteral("diff"), escaped, c1},
         "only in " + QByteArray(path(QStringLiteral("esc\\x1B[2J.ucd")).toUtf8())},
        {"log", {QStringLiteral("log"), QStringLiteral("--log"), log}, "t\\x1B]0;owned\\x07"},
        {"log serial", {QStringLiteral("log"), QStringLiteral("--log"), log}, "\\x1B[2J"},
        {"a message naming a file",
         {QStringLiteral("show"), path(QStringLiteral("missing\x1B[2J.ucd"))},
         "missing\\x1B[2J.ucd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.arguments);
        const QByteArray all = run.out + run.err;
        EXPECT_TRUE(all.contains(c.shown)) << all.constData();
        for (const char raw : {'\x1B', '\x07'})
            EXPECT_FALSE(all.contains(raw)) << all.constData();
        EXPECT_FALSE(all.contains("\xC2\x9B")) << "a C1 control in UTF-8";
        EXPECT_FALSE(all.contains("\xC2\x85")) << "a C1 control in UTF-8";
    }
}
} // namespace

namespace {
class CliMemoryTest : public TempDirTest {};

// A cell file takes memory in proportion to its size, whatever its shape: a 60 MB JSON object of
// small members and a 60 MB list of 635,000 cells each convert in a process whose address space
// is limited to 10 times the file's bytes. (A sanitizer's shadow memory does not fit such a limit.)
TEST_F(CliMemoryTest, SixtyMegabytesOfJsonInTenTimesTheirSize) {
#ifdef KESTA_SANITIZED
    GTEST_SKIP() << "address-space limits do not apply under sanitizers";
#endif
    constexpr qsizetype kBytes = qsizetype{60} * 1000 * 1000;
    const QString members = path(QStringLiteral("members.json"));
    {
        QByteArray bytes = "[{";
        for (qsizetype i = 0; bytes.size() < kBytes; ++i)
            bytes +=
                (i ? ",\"m" : "\"m") + QByteArray::number(i) + "\":" + QByteArray::number(i % 10);
        writeAll(members, bytes + "}]");
    }
    const QString cells = path(QStringLiteral("cells.json"));
    const QByteArray cell = R"({"coef":[0,1000,-1.2345e-05,0,0],"menuCap":"Brix",)"
                            R"("caption":"Sugar content","unit":"%","prec":2})";
    constexpr int kCells = 635000;
    {
        QByteArray bytes = "[";
        bytes.reserve(kCells * (cell.size() + 1) + 1);
        for (int i = 0; i < kCells; ++i)
            bytes += (i ? "," : "") + cell;
        writeAll(cells, bytes + "]");
    }
    const std::pair<QString, size_t> files[] = {{members, 1}, {cells, kCells}};
    for (const auto &[file, count] : files) {
        SCOPED_TRACE(file.toStdString());
        const rlim_t limit = static_cast<rlim_t>(QFileInfo(file).size()) * 10;
        QProcess process;
        process.setProcessEnvironment(cliEnvironment());
        process.setChildProcessModifier([limit] {
            const rlimit space{limit, limit};
            ::setrlimit(RLIMIT_AS, &space);
        });
        const QString out = file + QStringLiteral(".ucd");
        process.start(QStringLiteral(KESTA_CLI), {QStringLiteral("convert"), file, out});
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        EXPECT_EQ(loaded(out).count(), count);
    }
}
} // namespace
