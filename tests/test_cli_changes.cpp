// Controlled changes from the command line: every write first reads what the instrument held and
// keeps it in its line with why, when (the clock's offset and state) and the cells' hash; a
// reading that fails sends nothing; a reason where the settings require one.

#include "base/platform.h"
#include "cli_runner.h"
#include "files/json_cells.h"
#include "files/ucd_file.h"
#include "files/write_log.h"
#include "protocol/cells_hash.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

#include <unistd.h>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// The instrument's memory holds three cells ("held 1" …); IN two others.
class CliChangesTest : public TempDirTest {
public:
    void SetUp() override {
        held = heldCells();
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        written = writtenCells();
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), written, cp1251)));
    }

    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString log() const { return path(QStringLiteral("writes.jsonl")); }
    Measurand_list memoryCells() const { return *LoadUcdFile(memory(), cp1251, 0); }

    // The cells of a line's member `key`, read as the log's reader reads them.
    static Measurand_list cellsOf(const QJsonObject &line, const char *key) {
        const QByteArray json = QJsonDocument(line.value(QLatin1String(key)).toArray()).toJson();
        const Result<Measurand_list> cells = CellsFromJson(json);
        EXPECT_TRUE(Succeeded(cells));
        return cells ? *cells : Measurand_list();
    }

    // Runs the CLI as a process of its own whose user settings are in `user` and system-wide
    // settings in `system` (each a folder holding kesta9-uc/kesta9_uc.ini, or none).
    static CliRun cliWithSettings(const QStringList &arguments, const QString &user,
                                  const QString &system) {
        QProcess process;
        QProcessEnvironment environment = cliEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user);
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), system);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTA_CLI), arguments);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // A settings file in `folder`/kesta9-uc/.
    static void settings(const QString &folder, const QByteArray &text) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/kesta9-uc")));
        writeAll(folder + QStringLiteral("/kesta9-uc/kesta9_uc.ini"), text);
    }

    Measurand_list held;
    Measurand_list written;
};

// Each face of the CLI that writes keeps, in each line, what the instrument held before, why,
// the writer's clock and the hash of the cells written.
TEST_F(CliChangesTest, EveryWriteLineKeepsWhatItHeldWhyAndWhen) {
    const QString sim = QStringLiteral("--sim=") + memory();
    struct Case {
        const char *name;
        std::function<void()> first; // what the instrument went through before
        QStringList arguments;
        int lines; // the lines it appends
        Measurand_list before;
        Measurand_list cells;
    };
    const Case cases[] = {
        {"write", [] {}, {"write", in(), sim, "--verify"}, 1, held, written},
        {"station", [] {}, {"station", in(), sim, "--sim-instruments", "2"}, 2, held, written},
        // The restore of that write: what it held before the restore is what the write wrote.
        {"restore",
         [&] {
             ASSERT_EQ(cli({"write", in(), sim, "--log", log()}).exitCode, 0);
         },
         {"restore", "--serial", "SIM00001", sim},
         1,
         written,
         held},
    };
    static const QRegularExpression offset(QStringLiteral("^[+-][0-9]{2}:[0-9]{2}$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        c.first();
        const size_t earlier = jsonLines(log()).size();
        const CliRun run =
            cli(c.arguments + QStringList{"--reason", "Sugar line, batch 7 «Б»", "--log", log()});
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        const std::vector<QJsonObject> lines = jsonLines(log());
        ASSERT_EQ(lines.size(), earlier + static_cast<size_t>(c.lines));
        for (size_t i = earlier; i < lines.size(); ++i) {
            const QJsonObject &line = lines[i];
            EXPECT_EQ(line.value("outcome").toString(), "done");
            EXPECT_EQ(cellsOf(line, "before"), c.before);
            EXPECT_EQ(cellsOf(line, "cells"), c.cells);
            EXPECT_EQ(line.value("reason").toString(), "Sugar line, batch 7 «Б»");
            EXPECT_TRUE(offset.match(line.value("tz").toString()).hasMatch())
                << line.value("tz").toString().toStdString();
            EXPECT_TRUE(QStringList({"synchronized", "unsynchronized", "unknown"})
                            .contains(line.value("clock").toString()));
            EXPECT_EQ(line.value("cellsHash").toString(), CellsHash(c.cells, cp1251));
            EXPECT_FALSE(line.contains("kind")); // a write
        }
    }
}

// What the instrument held cannot be read whole: nothing is sent, and the line says why, at the
// step "before", with no `before`.
TEST_F(CliChangesTest, AReadingBeforeThatFailsSendsNothing) {
    struct Case {
        const char *fault;
        const char *kind;
        const char *error;
    };
    const Case cases[] = {
        {"silent@0", "silent", "did not answer ':00000000 USERDATA.1.1 RD'"},
        {"refuse@2", "refused", "refused ':00000000 USERDATA.1.3 RD'"},
        {"garbage@9", "silent", "did not answer ':00000000 USERDATA.2.4 RD'"}, // no reply line
        {"remove@4", "removed", "went away"},
        // The first field of cell 2 gets no answer: the list may go on, so it is not whole.
        {"silent@6", "ended in silence", "the list ends at cell 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QFile::remove(log());
        const CliRun run = cli({"write", in(), QStringLiteral("--sim=") + memory(), "--verify",
                                "--sim-fault-before", c.fault, "--log", log()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("reading what the instrument held before the write is not "
                                     "done"))
            << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.constData();
        EXPECT_TRUE(run.err.contains("nothing was sent")) << run.err.constData();
        EXPECT_EQ(memoryCells(), held);
        const std::vector<QJsonObject> lines = jsonLines(log());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].value("outcome").toString(), "not done");
        const QJsonObject failure = lines[0].value("failure").toObject();
        EXPECT_EQ(failure.value("step").toString(), "before");
        EXPECT_EQ(failure.value("kind").toString(), c.kind);
        EXPECT_FALSE(lines[0].contains("before"));
    }
}

// --sim-fault keeps counting from the write's first command, whatever the reading before it sent.
TEST_F(CliChangesTest, FaultsStillCountFromTheWritesFirstCommand) {
    const QList<QByteArray> sent = cli({"lines", in()}).out.split('\n');
    const CliRun run = cli({"write", in(), QStringLiteral("--sim=") + memory(), "--sim-fault",
                            "refuse@2", "--log", log()});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<QJsonObject> lines = jsonLines(log());
    ASSERT_EQ(lines.size(), 1u);
    const QJsonObject failure = lines[0].value("failure").toObject();
    EXPECT_EQ(failure.value("step").toString(), "write");
    EXPECT_EQ(failure.value("command").toString().toLatin1() + '\r', sent[2]);
    EXPECT_EQ(cellsOf(lines[0], "before"), held);
}

// A reason is one line; where a settings file of the lookup requires one, a write and a station
// run without it are refused before anything is sent or logged, and a later file cannot lift it.
TEST_F(CliChangesTest, AReasonIsRequiredWhereTheSettingsSaySo) {
    const QString user = path(QStringLiteral("user"));
    const QString system = path(QStringLiteral("system"));
    settings(user, "[Log]\nReason=optional\n");
    settings(system, "[Log]\nReason=required\n");
    const QString sim = QStringLiteral("--sim=") + memory();
    // Every face that changes the instrument or approves cells.
    const QList<QStringList> faces = {
        {"write", in(), sim},
        {"station", in(), sim},
        {"restore", "--serial", "SIM00001", sim},
        {"approve", in(), "--meaning", "approved"},
    };
    for (const QStringList &face : faces) {
        SCOPED_TRACE(face.first().toStdString());
        const CliRun refused = cliWithSettings(face + QStringList{"--log", log()}, user, system);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.err.contains("a reason is required for every write"))
            << refused.err.constData();
        EXPECT_TRUE(refused.err.contains(QFile::encodeName(system))) << refused.err.constData();
        EXPECT_FALSE(QFileInfo::exists(log()));
    }
    const CliRun twoLines =
        cliWithSettings({"write", in(), sim, "--reason", "one\ntwo", "--log", log()}, user, system);
    EXPECT_EQ(twoLines.exitCode, 2);
    EXPECT_TRUE(twoLines.err.contains("one line")) << twoLines.err.constData();
    EXPECT_EQ(memoryCells(), held);
    const CliRun given = cliWithSettings(
        {"write", in(), sim, "--reason", "recalibrated", "--log", log()}, user, system);
    EXPECT_EQ(given.exitCode, 0) << given.err.constData();
    const std::vector<QJsonObject> lines = jsonLines(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value("reason").toString(), "recalibrated");
}
// restore writes back what the instrument held before a write, as a logged write that names the
// entry it restores, done only when the instrument then holds it; log --changes shows both.
TEST_F(CliChangesTest, RestorePutsTheInstrumentBack) {
    const QString sim = QStringLiteral("--sim=") + memory();
    ASSERT_EQ(cli({"write", in(), sim, "--log", log()}).exitCode, 0);
    const CliRun run =
        cli({"restore", "--serial", "SIM00001", sim, "--reason", "wrong list", "--log", log()});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(memoryCells(), held);
    EXPECT_EQ(cli({"verify", path(QStringLiteral("held.ucd")), sim}).exitCode, 1); // no such file
    ASSERT_TRUE(Succeeded(SaveUcdFile(path(QStringLiteral("held.ucd")), held, cp1251)));
    EXPECT_EQ(cli({"verify", path(QStringLiteral("held.ucd")), sim}).exitCode, 0);
    const QList<QByteArray> raw = readAll(log()).split('\n');
    const std::vector<QJsonObject> lines = jsonLines(log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].value("restores").toString(), LogLineHash(raw[0]));
    EXPECT_EQ(lines[1].value("reason").toString(), "wrong list");
    EXPECT_EQ(lines[1].value("verification").toObject().value("equal"), QJsonValue(true));
    EXPECT_EQ(cellsOf(lines[1], "before"), written);

    const CliRun changes = cli({"log", "--serial", "SIM00001", "--changes", "--log", log()});
    EXPECT_EQ(changes.exitCode, 0);
    for (const char *expected :
         {"cell 1 caption: held 1 | Sugar content\n", "cell 2 caption: held 2 | Sugar content\n",
          "cell 2 unit: % | g/l\n", "cell 3: only in before\n",
          "cell 1 caption: Sugar content | held 1\n", "cell 3: only in written\n",
          "reason: wrong list\n"})
        EXPECT_TRUE(changes.out.contains(expected)) << expected << changes.out.constData();
    EXPECT_EQ(cli({"log", "--changes", "--log", log()}).exitCode, 2); // which instrument?
    EXPECT_EQ(cli({"log", "--serial", "SIM00001", "--changes", "--format", "csv", "--log", log()})
                  .exitCode,
              2);
}

// restore refuses, with a message that says why, whatever it cannot put back as it was.
TEST_F(CliChangesTest, RestoreRefusesWhatItCannotPutBack) {
    const QString sim = QStringLiteral("--sim=") + memory();
    const QString older = path(QStringLiteral("older.jsonl"));
    QFile::copy(data("writes_v0.1.jsonl"), older);
    const QString empty = path(QStringLiteral("empty.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(empty, Measurand_list(), cp1251)));
    struct Case {
        const char *name;
        std::function<void()> before; // what the log holds first
        QStringList arguments;
        int exitCode;
        const char *error;
    };
    const Case cases[] = {
        {"another instrument attached",
         [&] {
             cli({"station", in(), sim, "--sim-instruments", "2", "--log", log()});
         },
         {"--serial", "SIM00002"},
         1,
         "no instrument KALDOR KESTA-9 with serial SIM00002 found; attached: serial SIM00001"},
        {"no entry holds a before",
         [] {},
         {"--serial", "SIM00001", "--log", older},
         1,
         "no write into serial SIM00001 in"},
        {"no such entry",
         [&] {
             cli({"write", in(), sim, "--log", log()});
         },
         {"--serial", "SIM00001", "--entry", QString(64, u'a')},
         1,
         "has the hash aaaa"},
        {"no serial", [] {}, {}, 2, "'restore' needs --serial S"},
        {"an empty before",
         [&] {
             (void)SaveUcdFile(memory(), Measurand_list(), cp1251);
             cli({"write", in(), sim, "--log", log()});
         },
         {"--serial", "SIM00001"},
         1,
         "held no cells before the write of"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        c.before();
        const Measurand_list now = memoryCells();
        const qsizetype lines = jsonLines(log()).size();
        QStringList arguments = QStringList{"restore", sim} + c.arguments;
        if (!arguments.contains("--log"))
            arguments << "--log" << log();
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.constData();
        EXPECT_EQ(memoryCells(), now); // nothing written
        // Refused before anything was sent: no line for it.
        EXPECT_EQ(static_cast<qsizetype>(jsonLines(log()).size()), lines);
    }
    // An empty before (the last case's) is written back when asked for.
    const CliRun allowed =
        cli({"restore", sim, "--serial", "SIM00001", "--allow-empty", "--log", log()});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err.constData();
    EXPECT_EQ(memoryCells().count(), 0u);
}

// Four eyes, signed: with [Write] Approval=required, cells are written only when the log holds an
// `approved` line for their hash whose SSH signature verifies, against the laboratory's
// allowed-signers file, for someone other than the writer. The second person is another user
// (nobody), who signs with a key of their own.
class CliApprovalTest : public CliChangesTest {
public:
    void SetUp() override {
        CliChangesTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "approving as another user needs root (setpriv)";
#ifdef __SANITIZE_THREAD__
        // Each CLI here runs ssh-keygen before its worker starts; after that, the sanitizer
        // reports accesses that both hold the worker's lock as racing (see tests/CMakeLists.txt).
        // The write's threads are run under it by the other tests of this program.
        GTEST_SKIP() << "the CLIs run other programs before their worker starts";
#endif
        // Everyone may reach the folder: the other user signs and appends from it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther);
        ASSERT_EQ(run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key(false)}), 0);
        ASSERT_EQ(asOther({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key(true)}), 0);
        writeAll(path(QStringLiteral("allowed_signers")),
                 (Platform::LoginName() + u' ').toUtf8() + readAll(key(false) + ".pub") +
                     "nobody " + readAll(key(true) + ".pub"));
        settings(path(QStringLiteral("system")),
                 "[Write]\nApproval=required\nApprovers=" +
                     QFile::encodeName(path(QStringLiteral("allowed_signers"))) + "\n");
        writeAll(log(), QByteArray());
        QFile::setPermissions(log(), QFileDevice::ReadOther | QFileDevice::WriteOther |
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString key(bool other) const {
        return path(other ? QStringLiteral("other_key") : QStringLiteral("own_key"));
    }
    static int run(const QStringList &command) {
        return QProcess::execute(command.first(), command.mid(1));
    }
    // `command` as the user nobody, with the test's settings.
    int asOther(const QStringList &command) const {
        return run(QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env",
                               "XDG_CONFIG_HOME=" + path(QStringLiteral("user")),
                               "XDG_CONFIG_DIRS=" + path(QStringLiteral("system"))} +
                   command);
    }
    CliRun cliHere(const QStringList &arguments) const {
        return cliWithSettings(arguments, path(QStringLiteral("user")),
                               path(QStringLiteral("system")));
    }
    int approve(const QString &file, bool other) const {
        const QStringList arguments = {"approve", file,       "--meaning", "approved",
                                       "--key",   key(other), "--log",     log()};
        if (other)
            return asOther(QStringList{QStringLiteral(KESTA_CLI)} + arguments);
        return cliHere(arguments).exitCode;
    }
};

TEST_F(CliApprovalTest, OnlyCellsApprovedBySomeoneElseAreWritten) {
    const QString sim = QStringLiteral("--sim=") + memory();
    const QString asJson = path(QStringLiteral("in.json"));
    ASSERT_EQ(cli({"convert", in(), asJson}).exitCode, 0);
    Measurand_list edited = written;
    edited.item(1).setCaption(QStringLiteral("Sugar content, edited"));
    const QString editedFile = path(QStringLiteral("edited.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(editedFile, edited, cp1251)));
    // The other user's approval of IN, changed by hand to name the edited cells (the last line:
    // the chain needs no re-linking).
    auto forge = [&] {
        QList<QByteArray> lines = readAll(log()).split('\n');
        lines[lines.size() - 2].replace(CellsHash(written, cp1251).toLatin1(),
                                        CellsHash(edited, cp1251).toLatin1());
        writeAll(log(), lines.join('\n'));
    };
    struct Case {
        const char *name;
        std::function<void()> approvals;
        QString file;
        bool written;
    };
    const Case cases[] = {
        {"no approval", [] {}, in(), false},
        {"approved by the writer", [&] { EXPECT_EQ(approve(in(), false), 0); }, in(), false},
        {"approved by someone else", [&] { EXPECT_EQ(approve(in(), true), 0); }, in(), true},
        {"the same cells from JSON", [&] { EXPECT_EQ(approve(in(), true), 0); }, asJson, true},
        {"one field edited", [&] { EXPECT_EQ(approve(in(), true), 0); }, editedFile, false},
        {"a forged approval",
         [&] {
             EXPECT_EQ(approve(in(), true), 0);
             forge();
         },
         editedFile, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(log(), QByteArray());
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        c.approvals();
        const size_t approvals = jsonLines(log()).size();
        const CliRun run = cliHere({"write", c.file, sim, "--log", log()});
        EXPECT_EQ(run.exitCode, c.written ? 0 : 1) << run.err.constData();
        EXPECT_EQ(jsonLines(log()).size(), approvals + (c.written ? 1 : 0)); // refusals: no line
        if (!c.written) {
            EXPECT_EQ(memoryCells(), held);
            for (const QString &part :
                 {QStringLiteral("are not approved"),
                  QStringLiteral("someone other than ") + Platform::LoginName()})
                EXPECT_TRUE(run.err.contains(part.toUtf8())) << run.err.constData();
        }
    }
    // The forged line still chains (only its signature gives it away), and lists as an approval.
    const CliRun check = cli({"log", "--check", "--log", log()});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData();
    EXPECT_TRUE(cli({"log", "--log", log()}).out.contains("signed by nobody"));
    // A station run and a restore are held to the same rule.
    const CliRun station = cliHere({"station", editedFile, sim, "--log", log()});
    EXPECT_EQ(station.exitCode, 1);
    EXPECT_TRUE(station.err.contains("are not approved")) << station.err.constData();
}
} // namespace
