// What the instrument really holds, from the command line: write --verify, verify, diff, and the
// write log that every write attempt appends to.

#include "cli_runner.h"
#include "files/json_cells.h"
#include "files/ucd_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// The instrument's memory holds three cells; IN two others; SAME the memory's three.
class CliTrustTest : public TempDirTest {
public:
    void SetUp() override {
        Measurand_list held;
        for (int i = 0; i < 3; ++i) {
            Measurand cell = SugarCell();
            cell.setCaption(QStringLiteral("held %1").arg(i + 1));
            held.append(cell);
        }
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        ASSERT_TRUE(Succeeded(SaveUcdFile(same(), held, cp1251)));
        Measurand_list written;
        written.append(SugarCell());
        Measurand other = SugarCell();
        other.setUnit(QStringLiteral("g/l"));
        written.append(other);
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), written, cp1251)));
    }

    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString same() const { return path(QStringLiteral("same.ucd")); }
    QString log() const { return path(QStringLiteral("log/writes.jsonl")); }

    // The log's lines, each parsed; a line that is no JSON object fails the test.
    std::vector<QJsonObject> logEntries() const {
        std::vector<QJsonObject> entries;
        for (const QByteArray &line : readAll(log()).split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            EXPECT_TRUE(document.isObject()) << error.errorString().toStdString();
            entries.push_back(document.object());
        }
        return entries;
    }

    // How many commands a write of IN sends: the read-back starts after them.
    int writeCommands() const {
        return static_cast<int>(cli({QStringLiteral("lines"), in()}).out.count('\n'));
    }
};

TEST_F(CliTrustTest, WriteVerifiesAndLogsEveryAttempt) {
    const int readBack = writeCommands();
    struct Case {
        const char *name;
        QStringList faults;
        int exitCode;
        const char *out;   // the difference list
        const char *error; // on stderr
        const char *outcome;
        QJsonValue equal; // the verification's "equal"; null when not read back
    };
    const Case cases[] = {
        {"matching", {}, 0, "", "", "done", true},
        {"stored otherwise",
         {QStringLiteral("store-other@3")},
         1,
         "cell 1 caption: Sugar content | Sugar conten\n",
         "holds other cells than",
         "done",
         false},
        {"read-back silent",
         {QStringLiteral("silent@%1").arg(readBack + 1)},
         1,
         "",
         "reading the cells back is not done",
         "done",
         QJsonValue::Null},
        {"refused", {QStringLiteral("refuse@2")}, 1, "", "refused", "not done", QJsonValue::Null},
        {"interrupted",
         {QStringLiteral("remove@4")},
         1,
         "",
         "went away",
         "interrupted",
         QJsonValue::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), Measurand_list(), cp1251)));
        QStringList arguments = {QStringLiteral("write"),
                                 in(),
                                 QStringLiteral("--sim=") + memory(),
                                 QStringLiteral("--verify"),
                                 QStringLiteral("--log"),
                                 log()};
        for (const QString &fault : c.faults)
            arguments << QStringLiteral("--sim-fault") << fault;
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_EQ(run.out, QByteArray(c.out));
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.constData();

        const std::vector<QJsonObject> entries = logEntries();
        ASSERT_EQ(entries.size(), 1u);
        const QJsonObject &entry = entries.front();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"))
                .match(entry[QStringLiteral("time")].toString())
                .hasMatch())
            << entry[QStringLiteral("time")].toString().toStdString();
        EXPECT_EQ(entry[QStringLiteral("version")].toString(), QStringLiteral(KESTA_VERSION));
        EXPECT_EQ(entry[QStringLiteral("vendor")].toString(), QStringLiteral("KALDOR"));
        EXPECT_EQ(entry[QStringLiteral("product")].toString(), QStringLiteral("KESTA-9"));
        EXPECT_EQ(entry[QStringLiteral("serial")].toString(), QStringLiteral("SIM00001"));
        EXPECT_EQ(entry[QStringLiteral("source")].toString(), QFileInfo(in()).absoluteFilePath());
        EXPECT_EQ(entry[QStringLiteral("outcome")].toString(), QLatin1String(c.outcome));
        // The cells are those of convert's JSON.
        const CliRun json = cli({QStringLiteral("convert"), in(), QStringLiteral("-"),
                                 QStringLiteral("--format"), QStringLiteral("json")});
        EXPECT_EQ(entry[QStringLiteral("cells")].toArray(),
                  QJsonDocument::fromJson(json.out).array());
        const QJsonValue verification = entry[QStringLiteral("verification")];
        if (c.equal.isNull()) {
            EXPECT_TRUE(verification.isNull());
        } else {
            EXPECT_EQ(verification[QStringLiteral("equal")], c.equal);
            QStringList differences;
            for (const QByteArray &line : QByteArray(c.out).split('\n')) {
                if (!line.isEmpty())
                    differences << QString::fromUtf8(line);
            }
            EXPECT_EQ(verification[QStringLiteral("differences")].toArray(),
                      QJsonArray::fromStringList(differences));
        }
    }
}

TEST_F(CliTrustTest, VerifyAndDiffTellTheDifferences) {
    const QString json = path(QStringLiteral("same.json"));
    ASSERT_EQ(cli({QStringLiteral("convert"), same(), json}).exitCode, 0);
    const QString empty = path(QStringLiteral("empty.json"));
    writeAll(empty, "[]");
    const QString sim = QStringLiteral("--sim=") + memory();
    // Against the three held cells: the second cell's caption and the first two cells' units
    // differ, the third is only in the instrument.
    const QByteArray inVersusHeld = QStringLiteral("cell 1 caption: Sugar content | held 1\n"
                                                   "cell 2 caption: Sugar content | held 2\n"
                                                   "cell 2 unit: g/l | %\n"
                                                   "cell 3: only in instrument\n")
                                        .toUtf8();
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QByteArray out;
    };
    const Case cases[] = {
        {"verify, equal", {QStringLiteral("verify"), same(), sim}, 0, {}},
        {"verify, JSON file equal", {QStringLiteral("verify"), json, sim}, 0, {}},
        {"verify, different", {QStringLiteral("verify"), in(), sim}, 1, inVersusHeld},
        {"diff, equal (.ucd and .json)", {QStringLiteral("diff"), same(), json}, 0, {}},
        {"diff, different",
         {QStringLiteral("diff"), in(), same()},
         1,
         QByteArray(inVersusHeld).replace("only in instrument", "only in " + same().toUtf8())},
        {"diff, one side empty",
         {QStringLiteral("diff"), empty, in()},
         1,
         ("cell 1: only in " + in() + "\ncell 2: only in " + in() + "\n").toUtf8()},
        {"diff, two empty lists", {QStringLiteral("diff"), empty, empty}, 0, {}},
    };
    const QByteArray memoryBefore = readAll(memory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_EQ(run.out, c.out);
        if (c.exitCode == 1) {
            EXPECT_TRUE(run.err.contains("difference(s)")) << run.err.constData();
        }
    }
    // Comparing writes nothing: neither into the instrument nor into the log.
    EXPECT_EQ(readAll(memory()), memoryBefore);
    EXPECT_FALSE(QFileInfo::exists(QDir(testStateHome()).filePath("kesta9-uc/writes.jsonl")));

    // A file that cannot be read is an error, not a difference.
    const CliRun missing =
        cli({QStringLiteral("diff"), same(), path(QStringLiteral("missing.ucd"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("missing.ucd")) << missing.err.constData();
}

TEST_F(CliTrustTest, LogIsShownAsATable) {
    for (const char *fault : {"", "refuse@0"}) {
        QStringList arguments = {QStringLiteral("write"), in(), QStringLiteral("--sim=") + memory(),
                                 QStringLiteral("--log"), log()};
        if (*fault)
            arguments << QStringLiteral("--sim-fault") << QLatin1String(fault);
        cli(arguments);
    }
    const CliRun all = cli({QStringLiteral("log"), QStringLiteral("--log"), log()});
    ASSERT_EQ(all.exitCode, 0) << all.err.constData();
    const QList<QByteArray> rows = all.out.split('\n');
    ASSERT_EQ(rows.size(), 5) << all.out.constData(); // heading, two entries, count, ""
    EXPECT_TRUE(rows[0].startsWith("time")) << rows[0].constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\S+Z +SIM00001 +done +2 +-$)"))
                    .match(QString::fromUtf8(rows[1]))
                    .hasMatch())
        << rows[1].constData();
    EXPECT_TRUE(rows[2].contains("not done")) << rows[2].constData();
    EXPECT_EQ(rows[3], QByteArray("2 entries"));

    struct Case {
        QStringList options;
        const char *count;
    };
    const Case cases[] = {
        {{QStringLiteral("--last"), QStringLiteral("1")}, "1 entry"},
        {{QStringLiteral("--serial"), QStringLiteral("SIM00001")}, "2 entries"},
        {{QStringLiteral("--serial"), QStringLiteral("OTHER")}, "0 entries"},
    };
    for (const Case &c : cases) {
        const CliRun shown =
            cli(QStringList{QStringLiteral("log"), QStringLiteral("--log"), log()} + c.options);
        EXPECT_TRUE(shown.out.contains(c.count)) << shown.out.constData();
    }
    const CliRun last = cli({QStringLiteral("log"), QStringLiteral("--log"), log(),
                             QStringLiteral("--last"), QStringLiteral("1")});
    EXPECT_TRUE(last.out.contains("not done")) << last.out.constData();
    EXPECT_EQ(cli({QStringLiteral("log"), QStringLiteral("--last"), QStringLiteral("x")}).exitCode,
              2);
}

// A log that cannot be written is told, but a write that is done stays done.
TEST_F(CliTrustTest, UnwritableLogDoesNotFailTheWrite) {
    const CliRun run = cli({QStringLiteral("write"), in(), QStringLiteral("--sim=") + memory(),
                            QStringLiteral("--log"), in() + QStringLiteral("/writes.jsonl")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("warning: the write log")) << run.err.constData();
    EXPECT_EQ(*LoadUcdFile(memory(), cp1251, 5), *LoadUcdFile(in(), cp1251, 5));
}

// Programs that append at once each leave whole lines: long ones (every cell the instrument can
// hold), from four processes started together, several rounds.
TEST_F(CliTrustTest, ConcurrentWritersLeaveWholeLines) {
    Measurand_list many;
    for (int i = 0; i < 255; ++i)
        many.append(SugarCell());
    const QString big = path(QStringLiteral("big.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(big, many, cp1251)));
    constexpr int kProcesses = 4;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < kProcesses; ++i) {
            auto process = std::make_unique<QProcess>();
            // Refused at once: the attempt is logged with all its cells, and quickly.
            process->start(QStringLiteral(KESTA_CLI),
                           {QStringLiteral("write"), big, QStringLiteral("--max"),
                            QStringLiteral("255"),
                            QStringLiteral("--sim=") + path(QStringLiteral("m%1.ucd").arg(i)),
                            QStringLiteral("--sim-fault"), QStringLiteral("refuse@0"),
                            QStringLiteral("--log"), log()});
            processes.push_back(std::move(process));
        }
        for (const auto &process : processes)
            ASSERT_TRUE(process->waitForFinished(60000));
    }
    const std::vector<QJsonObject> entries = logEntries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(kProcesses * kRounds));
    for (const QJsonObject &entry : entries)
        EXPECT_EQ(entry[QStringLiteral("cells")].toArray().size(), 255);
}
} // namespace
