// What the instrument really holds, from the command line: write --verify, verify, diff, and the
// write log that every write attempt appends to.

#include "base/number_text.h"
#include "base/platform.h"
#include "cli_runner.h"
#include "files/json_cells.h"
#include "files/program_files.h"
#include "files/ucd_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// The instrument's memory holds three cells; IN two others; SAME the memory's three.
class CliTrustTest : public TempDirTest {
public:
    void SetUp() override {
        const Measurand_list held = heldCells();
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        ASSERT_TRUE(Succeeded(SaveUcdFile(same(), held, cp1251)));
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), writtenCells(), cp1251)));
    }

    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    // The first two of the memory's three cells.
    QString firstTwo() const {
        const QString name = path(QStringLiteral("first-two.ucd"));
        Measurand_list two;
        const Measurand_list held = *LoadUcdFile(same(), cp1251, 0);
        two.append(held.item(0));
        two.append(held.item(1));
        EXPECT_TRUE(Succeeded(SaveUcdFile(name, two, cp1251)));
        return name;
    }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString same() const { return path(QStringLiteral("same.ucd")); }
    QString log() const { return path(QStringLiteral("log/writes.jsonl")); }

    // The log's lines, each parsed; a line that is no JSON object fails the test.
    std::vector<QJsonObject> logEntries() const { return jsonLines(log()); }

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
        {"unplugged",
         {QStringLiteral("remove@4")},
         1,
         "",
         "went away",
         "not done",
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
    // The last column is who wrote it: the login name the password database gives.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\S+Z +SIM00001 +done +2 +not verified +- +)") +
                           QRegularExpression::escape(Platform::LoginName()) + u'$')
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
// What the CLI tells is what the instrument holds: a list that ended in silence may go on, a line
// that is no reply is no answer, a store that the memory cannot keep is refused. Commands of a
// write of two cells with room for five: 0-13 the fields, 14-16 the clears, 17 the store, then
// the read-back from 18 (cell 3 at 30).
TEST_F(CliTrustTest, NeverToldSameOrDoneWhenItIsNot) {
    const QString sim = QStringLiteral("--sim=") + memory();
    const QString notAFolder = path(QStringLiteral("in.ucd/memory.ucd"));
    struct Case {
        const char *name;
        QStringList arguments;
        std::vector<const char *> error; // parts of the message on stderr
        const char *outcome;             // the log's; nullptr: no log line
        bool memoryKept;                 // the instrument's memory byte for byte
    };
    const Case cases[] = {
        {"verify, the list ended in silence at cell 3",
         {"verify", firstTwo(), sim, "--sim-fault", "silent@12"},
         {"verifying is not done", "the list ends at cell 3", "may hold further cells"},
         nullptr,
         true},
        {"write --verify, a clear answered by noise, then silence",
         {"write", firstTwo(), sim, "--verify", "--sim-fault", "garbage@14", "--sim-fault",
          "silent@30"},
         {"writing is not done", "did not answer ':00000000 USERDATA.3.8 WR'",
          "nothing was stored"},
         "not done",
         true},
        {"write --verify, the read-back ended in silence",
         {"write", in(), sim, "--verify", "--sim-fault", "silent@30"},
         {"writing is done, but reading the cells back is not done", "the list ends at cell 3",
          "may hold further cells"},
         "done",
         false},
        {"read, noise in reply to a field",
         {"read", sim, "--sim-fault", "garbage@2"},
         {"reading is not done", "did not answer ':00000000 USERDATA.1.3 RD'"},
         nullptr,
         true},
        {"write --verify, noise in reply to the store",
         {"write", in(), sim, "--verify", "--sim-fault", "garbage@17"},
         {"writing is not done", "did not answer ':00000000 USERDATA ST'", "may have stored"},
         "may have stored",
         true},
        {"write, a memory file that cannot be saved",
         {"write", in(), QStringLiteral("--sim=") + notAFolder},
         {"refused ':00000000 USERDATA ST'", "refused to store the cells", "memory.ucd"},
         "not done",
         true},
    };
    const QByteArray held = readAll(memory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        writeAll(memory(), held);
        const CliRun run = cli(c.arguments + QStringList{QStringLiteral("--log"), log()});
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
        for (const char *part : c.error)
            EXPECT_TRUE(run.err.contains(part)) << part << " in " << run.err.constData();
        if (c.memoryKept) {
            EXPECT_EQ(readAll(memory()), held);
        }
        const std::vector<QJsonObject> entries = logEntries();
        ASSERT_EQ(entries.size(), c.outcome ? 1u : 0u);
        if (c.outcome) {
            EXPECT_EQ(entries.front()[QStringLiteral("outcome")].toString(),
                      QLatin1String(c.outcome));
            EXPECT_TRUE(entries.front()[QStringLiteral("verification")].isNull());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(notAFolder));
}

// The other way round: what the instrument holds exactly what was sent is never called
// different. A coefficient whose 8-digit text is 1E-04 is held as the single that text gives,
// whose own text is 9.9999997E-05; captions with blanks or a tab at their end come back without
// them (a reply line cannot carry them); a NUL in a caption is a space.
TEST_F(CliTrustTest, SameWhenTheInstrumentHoldsWhatWasSent) {
    Measurand cell = SugarCell();
    int k = 0;
    for (const char *text : {"1E-04", "1E-20", "1E+31", "1E+34"}) {
        const float held = *ParseSingle(QString::fromLatin1(text));
        float sent = held;
        for (const float next : {std::nextafter(held, 0.0f), std::nextafter(held, 2 * held)}) {
            if (FormatCoef(next) == QLatin1String(text))
                sent = next;
        }
        ASSERT_NE(sent, held) << text;
        ASSERT_NE(FormatCoef(held), QLatin1String(text));
        cell.setCoef(k++, sent);
    }
    cell.setMenuCap(QStringLiteral("Brix\t"));
    cell.setCaption(QStringLiteral("Sugar content  "));
    Measurand_list cells;
    cells.append(cell);
    ASSERT_TRUE(Succeeded(SaveUcdFile(in(), cells, cp1251)));
    const QString withNul = path(QStringLiteral("null.json"));
    writeAll(withNul, R"([{"caption": "a\u0000b", "menuCap": "Brix\u0000"}])");

    const QString sim = QStringLiteral("--sim=") + memory();
    for (const QString &file : {in(), withNul}) {
        SCOPED_TRACE(file.toStdString());
        QFile::remove(log());
        for (int round = 0; round < 2; ++round) { // writing again changes nothing
            const CliRun written =
                cli({QStringLiteral("write"), file, sim, QStringLiteral("--verify"),
                     QStringLiteral("--log"), log()});
            EXPECT_EQ(written.exitCode, 0) << written.out.constData() << written.err.constData();
        }
        const CliRun verified = cli({QStringLiteral("verify"), file, sim});
        EXPECT_EQ(verified.exitCode, 0) << verified.out.constData() << verified.err.constData();
        for (const QJsonObject &entry : logEntries()) {
            EXPECT_EQ(entry[QStringLiteral("outcome")].toString(), QStringLiteral("done"));
            EXPECT_EQ(entry[QStringLiteral("verification")][QStringLiteral("equal")],
                      QJsonValue(true));
        }
        EXPECT_EQ(logEntries().size(), 2u);
    }
}

// A JSON number goes through the same rule as the same text in a .ucd file: 1.0000000596046448
// lies just above the midpoint of two singles, which the nearest double is exactly.
TEST_F(CliTrustTest, JsonAndUcdNumbersFollowOneRule) {
    const QString json = path(QStringLiteral("mid.json"));
    writeAll(json, R"([{"coef": [1.0000000596046448, 0, 0, 0, 0]}])");
    Measurand cell;
    cell.setCoef(0, *ParseSingle(u"1.0000000596046448"));
    Measurand_list cells;
    cells.append(cell);
    ASSERT_TRUE(Succeeded(SaveUcdFile(in(), cells, cp1251)));
    const CliRun run = cli({QStringLiteral("diff"), json, in()});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData() << run.err.constData();
    EXPECT_TRUE(cli({QStringLiteral("show"), json}).out.contains("1.0000001E+00"));
}
} // namespace

namespace {
// A letter the code page lacks travels as '?': each text that changes on the way is named
// before the write, the write is done and read back the same (the instrument holds what was
// sent), and the log holds the texts as sent, never as typed.
TEST_F(CliTrustTest, TextsAreLoggedAsSent) {
    const QString json = path(QStringLiteral("de.json"));
    writeAll(json,
             R"([{"coef":[0,1,0,0,0],"menuCap":"Süße","caption":"Zuckergehalt ä","unit":"%"}])");
    ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), Measurand_list(), cp1251)));
    const CliRun run = cli({"write", json, "--sim=" + memory(), "--verify", "--log", log()});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.err, QByteArray("kesta9-uc-cli: note: cell 1 menuCap: 'Süße' will be stored as "
                                  "'S??e' (windows-1251)\n"
                                  "kesta9-uc-cli: note: cell 1 caption: 'Zuckergehalt ä' will be "
                                  "stored as 'Zuckergehalt ?' (windows-1251)\n"));
    const Measurand_list held = *LoadUcdFile(memory(), cp1251, 0);
    ASSERT_EQ(held.count(), 1U);
    EXPECT_EQ(held.item(0).getMenuCap(), QStringLiteral("S??e"));
    const std::vector<QJsonObject> entries = logEntries();
    ASSERT_EQ(entries.size(), 1U);
    const QJsonObject cell = entries[0][QStringLiteral("cells")].toArray()[0].toObject();
    EXPECT_EQ(cell[QStringLiteral("menuCap")].toString(), QStringLiteral("S??e"));
    EXPECT_EQ(cell[QStringLiteral("caption")].toString(), QStringLiteral("Zuckergehalt ?"));
    EXPECT_EQ(entries[0][QStringLiteral("readBack")].toString(), QStringLiteral("same"));
    // verify compares what a write would send with what the instrument holds: the same.
    EXPECT_EQ(cli({"verify", json, "--sim=" + memory()}).exitCode, 0);
    // Texts the code page carries are told of by nothing.
    const CliRun plain = cli({"write", in(), "--sim=" + memory(), "--log", log()});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.constData();
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.constData();
}
} // namespace
