// kesta9-uc-cli's commands: their outputs, errors and exit statuses. They run in this process;
// what reads the process's standard input or writes to a full disk runs the executable.

#include "cli_runner.h"
#include "files/ucd_file.h"
#include "model/message_texts.h"
#include "udev_rule_parser.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {
// Each test works in a temporary folder of its own, so fixed names such as memory.ucd never meet
// another test's file.
class CliTest : public TempDirTest {};

// The comparison is byte for byte, both for a direct copy and for the way through JSON and back,
// so neither reader nor writer may lose or reformat anything in this file.
TEST_F(CliTest, ConvertReproducesTheExampleFile) {
    const QString ucd = path(QStringLiteral("copy.ucd"));
    const QString json = path(QStringLiteral("cells.json"));
    const QString back = path(QStringLiteral("back.ucd"));
    EXPECT_EQ(cli({QStringLiteral("convert"), data("two_cells.ucd"), ucd}).exitCode, 0);
    EXPECT_EQ(readAll(ucd), dataFile("two_cells.ucd"));
    EXPECT_EQ(cli({QStringLiteral("convert"), data("two_cells.ucd"), json}).exitCode, 0);
    // JSON shows the coefficient with few digits, not with the long tail a single has once it is
    // widened to a double. The conversion back below shows that those digits still lead to the
    // same value.
    EXPECT_TRUE(readAll(json).contains("\"coef\": [0, 1000, -1.2345e-05, 0, 0]"));
    EXPECT_EQ(cli({QStringLiteral("convert"), json, back}).exitCode, 0);
    EXPECT_EQ(readAll(back), dataFile("two_cells.ucd"));
}

// JSON is our own format: a value of the wrong kind refuses the file, naming its cell and field,
// and nothing is written; a missing field takes a new cell's default; a value beyond its field's
// limits is brought within them and told on stderr.
TEST_F(CliTest, JsonFieldsAreReadStrictly) {
    // Messages count cells from 1 but coefficients from 0, so the second number of the first cell
    // is "cell 1 coef1". 1e39 is a valid double, but the largest single is about 3.4e38, so it is
    // refused rather than held as infinity.
    const std::pair<const char *, const char *> refused[] = {
        {R"([{"coef": [12.5, 1e39, 0, 0, 0]}])", "cell 1 coef1: 1e39 lies beyond single precision"},
        {R"([{"coef": [12.5, "0,5", 0, 0, 0]}])", "cell 1 coef1: not a number"},
        {R"([{"coef": [0, 0, null, 0, 0]}])", "cell 1 coef2: not a number"},
        {R"([{"coef": [0, 0, 0, 0, "1.5x"]}])", "cell 1 coef4: not a number"},
        {R"([{"coef": 1}])", "cell 1 coef: not five numbers"},
        {R"([{"coef": [1, 2, 3, 4]}])", "cell 1 coef: not five numbers"},
        {R"([{"coef": [1, 2, 3, 4, 5, 6]}])", "cell 1 coef: not five numbers"},
        {R"([{}, {"minT": 1e39}])", "cell 2 minT: 1e39 lies beyond single precision"},
        {R"([{"maxT": "20"}])", "cell 1 maxT: not a number"},
        {R"([{"prec": 2.5}])", "cell 1 prec: 2.5 is not a whole number"},
        {R"([{"large": true}])", "cell 1 large: not a number"},
        {R"([{"menuCap": 5}])", "cell 1 menuCap: not a text"},
        {R"([{"unit": null}])", "cell 1 unit: not a text"},
        {R"([{}, 7])", "element 2 of the array is not a cell object"},
        {R"({"coef": [0, 0, 0, 0, 0]})", "expected a JSON array of cell objects"},
        {R"([{"coef": [0, 0, 0, 0, 0]})", "not valid JSON"},
    };
    const QString json = path(QStringLiteral("in.json"));
    const QString ucd = path(QStringLiteral("out.ucd"));
    const QString memory = path(QStringLiteral("memory.ucd"));
    const QString log = path(QStringLiteral("writes.jsonl"));
    // Nothing removes the output, memory or log between the rounds: the checks that they do not
    // exist cover every earlier case as well as the current one.
    for (const auto &[text, refusal] : refused) {
        SCOPED_TRACE(text);
        writeAll(json, text);
        const CliRun converted = cli({QStringLiteral("convert"), json, ucd});
        EXPECT_EQ(converted.exitCode, 1);
        EXPECT_TRUE(converted.err.contains(refusal)) << converted.err.constData();
        EXPECT_TRUE(converted.err.contains(json.toUtf8())) << converted.err.constData();
        EXPECT_FALSE(QFile::exists(ucd));
        // Nothing goes into the instrument, nothing into the log.
        const CliRun written =
            cli({QStringLiteral("write"), json, QStringLiteral("--sim=") + memory,
                 QStringLiteral("--verify"), QStringLiteral("--log"), log});
        EXPECT_EQ(written.exitCode, 1);
        EXPECT_FALSE(QFile::exists(memory));
        EXPECT_FALSE(QFile::exists(log));
    }

    // The first cell breaks the limits of five fields and has an unknown key, `note`, which is
    // passed over with all it holds. The second writes its whole numbers as 2.0 and 1e0: these are
    // taken, while 2.5 was refused above, since the value counts and not its spelling. The third
    // has no fields at all.
    writeAll(json, R"([{"coef": [1.5, 2, 0, 0, 0], "menuCap": "fourteen chars", "minT": 5,
                        "maxT": 75, "large": 3, "unit": "  kg  ", "prec": -1, "note": [1, {}]},
                       {"prec": 2.0, "large": 1e0}, {}])");
    const CliRun run = cli({QStringLiteral("convert"), json, ucd});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // A cell takes 13 lines: the marker, five coefficients, menu caption, caption, minT, maxT,
    // large, unit and prec. The menu caption loses its 14th character, and the last cell shows the
    // default of each field.
    EXPECT_EQ(readAll(ucd),
              crlfLines({"--->",      "1.5", "2",    "0",    "0",    "0",         "fourteen char",
                         "user data", "10",  "60",   "1",    "kg",   "6",         "--->",
                         "0",         "0",   "0",    "0",    "0",    "user",      "user data",
                         "20",        "20",  "1",    "[no]", "2",    "--->",      "0",
                         "0",         "0",   "0",    "0",    "user", "user data", "20",
                         "20",        "0",   "[no]", "2"}));
    // Each value the limits changed is told; blanks around a unit go without a word.
    const QStringList told = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        QStringLiteral("cell 1 menuCap: 'fourteen chars' taken as 'fourteen char'"),
        QStringLiteral("cell 1 minT: '5' taken as 10"),
        QStringLiteral("cell 1 maxT: '75' taken as 60"),
        QStringLiteral("cell 1 large: '3' taken as 1"),
        QStringLiteral("cell 1 prec: '-1' taken as 6"),
    };
    // The sizes must agree before the loop indexes both lists. A sixth note, say for the blanks
    // trimmed from the unit, would fail here.
    ASSERT_EQ(told.size(), expected.size()) << run.err.constData();
    for (qsizetype i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i], QStringLiteral("kesta9-uc-cli: note: ") + json + QStringLiteral(": ") +
                               expected[i]);
    }
}

// .ucd keeps its reading rule (a text that is no number gives the field's default: files written
// elsewhere may rely on it), but every field so replaced is told, and so is each the file ends
// before.
TEST_F(CliTest, UcdFieldsTakenOtherwiseAreTold) {
    const QString ucd = path(QStringLiteral("odd.ucd"));
    // The file stops inside its second cell. The CR LF after the last "2" leaves one empty line
    // behind it, which is read as coef2, so that note quotes '' while coef3 and the fields after
    // it are told as missing. The same 1e39 that refuses a JSON file only becomes 0 here.
    writeAll(ucd, crlfLines({"--->", "1,5", "abc", "0", "0", "1e39", "Brix", "Sugar", "5", "20",
                             "2", "kg", "9", "--->", "1", "2"}));
    const CliRun run = cli({QStringLiteral("show"), ucd});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QString err = QString::fromUtf8(run.err);
    // Only these notes are looked for, in any order; fields between them, such as the second
    // cell's captions, are told too but not checked one by one.
    for (const char *note : {"cell 1 coef0: '1,5' taken as 0", "cell 1 coef1: 'abc' taken as 0",
                             "cell 1 coef4: '1e39' taken as 0", "cell 1 minT: '5' taken as 10",
                             "cell 1 large: '2' taken as 1", "cell 1 prec: '9' taken as 6",
                             "cell 2 coef2: '' taken as 0", "cell 2 coef3: missing, taken as 0",
                             "cell 2 prec: missing, taken as 2"})
        EXPECT_TRUE(err.contains(QLatin1String(note))) << note << '\n' << run.err.constData();
    // A file read as written says nothing.
    EXPECT_TRUE(cli({QStringLiteral("show"), data("two_cells.ucd")}).err.isEmpty());
}

TEST_F(CliTest, LinesOfTheSugarCell) {
    const CliRun run = cli(
        {QStringLiteral("lines"), data("sugar.ucd"), QStringLiteral("--max"), QStringLiteral("3")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, dataFile("sugar_lines_max3.txt"));

    const CliRun five = cli({QStringLiteral("lines"), data("two_cells.ucd")});
    // Two cells of seven lines each, one line for each of the three places left of the default
    // five, and the closing ST line make 18.
    EXPECT_EQ(five.out.count('\n'), 7 + 7 + 3 + 1);
    EXPECT_TRUE(five.out.endsWith(":00000000 USERDATA.5.8 WR\r\n:00000000 USERDATA ST\r\n"));

    // Two cells do not fit into one place. The command must find this before it prints, as half a
    // list of lines would look like a complete one to whatever reads it.
    const CliRun none =
        cli({QStringLiteral("lines"), data("two_cells.ucd"), QStringLiteral("--max=1")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST_F(CliTest, EvalShowsThePreview) {
    // A null density leaves the option out, which gives the same as 0.8667; a null result stands
    // for overflow. The coefficient of 1000 dominates this cell: 0.123456 gives 123.456, shown as
    // 123.5 with the cell's one decimal, while the density itself is shown with five.
    const std::pair<const char *, const char *> cases[] = {
        {nullptr, "0.86670\n866.7\nkg/m\xC2\xB3\n"},
        {"0,8667", "0.86670\n866.7\nkg/m\xC2\xB3\n"},
        {"0.123456", "0.12346\n123.5\nkg/m\xC2\xB3\n"},
        {"-1", "-1.00000\n-1000.0\nkg/m\xC2\xB3\n"},
        {"1e300", nullptr},
    };
    for (const auto &[density, expected] : cases) {
        QStringList arguments = {QStringLiteral("eval"), data("two_cells.ucd"),
                                 QStringLiteral("--cell"), QStringLiteral("1")};
        if (density)
            arguments << QStringLiteral("--density") << QString::fromLatin1(density);
        const CliRun run = cli(arguments);
        // Overflow is a result like another: 1e300 is a valid density whose value cannot be shown,
        // so the command still ends with 0.
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        if (expected) {
            EXPECT_EQ(run.out, QByteArray(expected)) << (density ? density : "default");
        } else {
            EXPECT_TRUE(run.out.contains("\noverflow\n")) << run.out.constData();
        }
    }
    // A density that is no number is bad usage, not the value at another density.
    for (const char *density :
         {"abc", "1.211,5", "NaN", "inf", "0x10", "1e309", "\xEF\xBC\x91", "", "1 2"}) {
        // 1e309 belongs here and 1e300 does not: the first is beyond the largest double, so it is
        // no density at all. Standard output must stay empty, or a script could take a number from
        // it.
        const CliRun run =
            cli({QStringLiteral("eval"), data("two_cells.ucd"), QStringLiteral("--cell"),
                 QStringLiteral("1"), QStringLiteral("--density"), QString::fromUtf8(density)});
        EXPECT_EQ(run.exitCode, 2) << density;
        EXPECT_TRUE(run.out.isEmpty()) << density;
        EXPECT_TRUE(run.err.contains("--density takes a number")) << run.err.constData();
    }
    const CliRun second = cli({QStringLiteral("eval"), data("two_cells.ucd"),
                               QStringLiteral("--cell"), QStringLiteral("2")});
    EXPECT_EQ(second.out, QByteArray("0.86670\n0.00\n[no]\n"));
}

TEST_F(CliTest, ShowListsTheCells) {
    const CliRun run = cli({QStringLiteral("show"), data("two_cells.ucd")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("\"Density, kg/m3\""));
    // The table writes coefficients with a capital E, where the JSON of the same file has
    // -1.2345e-05.
    EXPECT_TRUE(run.out.contains("-1.2345E-05"));
    EXPECT_TRUE(run.out.contains("2 cell(s)"));
}

TEST_F(CliTest, WriteThenReadTheSimulatedInstrument) {
    const QString cells = path(QStringLiteral("cells.json"));
    const QString memory = path(QStringLiteral("memory.ucd"));
    const QString back = path(QStringLiteral("back.json"));
    // Captions of full length (13 and 20 characters) must come back whole.
    writeAll(cells, R"([{"coef": [-2.5, 1.25, 0.3, 0, 1e-05], "menuCap": "Thirteen-char",
                         "caption": "A caption of twenty!", "minT": 15, "maxT": 37.5,
                         "large": 1, "unit": "kg/m^3", "prec": 1}, {}])");
    // The two runs share nothing but the file named by --sim=, which holds the simulated
    // instrument's memory; what read finds there must have been stored by write.
    const CliRun write = cli({QStringLiteral("write"), cells, QStringLiteral("--sim=") + memory});
    ASSERT_EQ(write.exitCode, 0) << write.err.constData();
    const CliRun read = cli(
        {QStringLiteral("read"), QStringLiteral("-o"), back, QStringLiteral("--sim=") + memory});
    ASSERT_EQ(read.exitCode, 0) << read.err.constData();
    const QString original = path(QStringLiteral("original.json"));
    // The cells read back are compared with convert's output for the same input, not with the
    // input itself: that is laid out by hand and its second cell has no fields, while the program
    // writes all of them.
    ASSERT_EQ(cli({QStringLiteral("convert"), cells, original}).exitCode, 0);
    EXPECT_EQ(readAll(back), readAll(original));

    // More cells than the instrument holds: exit 1 and nothing stored.
    const QByteArray before = readAll(memory);
    // Two cells against a limit of one. The memory still holds the first write, and comparing its
    // bytes shows that the refused one did not replace even a part of it.
    const CliRun tooMany = cli({QStringLiteral("write"), cells, QStringLiteral("--max"),
                                QStringLiteral("1"), QStringLiteral("--sim=") + memory});
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_TRUE(tooMany.err.contains("at most 1")) << tooMany.err.constData();
    EXPECT_EQ(readAll(memory), before);

    // Without -o, read prints the cells as a table, in the same form as show.
    const CliRun shown = cli({QStringLiteral("read"), QStringLiteral("--sim=") + memory});
    EXPECT_TRUE(shown.out.contains("\"A caption of twenty!\"")) << shown.out.constData();
    EXPECT_TRUE(shown.out.contains("2 cell(s)"));

    const CliRun devices = cli({QStringLiteral("devices"), QStringLiteral("--sim")});
    EXPECT_EQ(devices.out, QByteArray("KALDOR\tKESTA-9\tSIM00001\tsimulated\t<- instrument\n"));
}

// With [Simulator] Enabled=1 in the settings, devices shows the simulated instrument, as read
// and write use it.
TEST_F(CliTest, DevicesFollowTheSimulatorSetting) {
    // The tests give runCliHere() this folder as the program's own, so the kesta9_uc.ini placed in
    // it is the one the run finds. It must be made first, since writeAll() creates no folders, and
    // its name ends in a slash because the file's name is simply added to it.
    const QString appDir = path(QStringLiteral("bin/"));
    ASSERT_TRUE(QDir().mkpath(appDir));
    writeAll(appDir + QStringLiteral("kesta9_uc.ini"), "[Simulator]\nEnabled=1\n");
    const CliRun devices = runCliHere({QStringLiteral("devices")}, appDir);
    EXPECT_EQ(devices.exitCode, 0) << devices.err.constData();
    EXPECT_EQ(devices.out, QByteArray("KALDOR\tKESTA-9\tSIM00001\tsimulated\t<- instrument\n"));
    // No --sim is given here: only the setting makes this succeed, as the same command ends with 1
    // when it looks for a real instrument and finds none.
    const CliRun read = runCliHere({QStringLiteral("read")}, appDir);
    EXPECT_EQ(read.exitCode, 0) << read.err.constData();
}

// udev-rule: a rule udev reads, for the settings' strings in every case of their letters, as the
// program takes them; for the seat, or for a group; nothing for a group name or a string a rule
// cannot hold.
// A settings file that is there but cannot be used is passed over with a warning naming it and
// why, and the next one in the lookup order counts (here none: the defaults), never hanging on it.
TEST_F(CliTest, UnusableSettingsFileIsPassedOverWithAWarning) {
    const QString appDir = path(QStringLiteral("bin/"));
    ASSERT_TRUE(QDir().mkpath(appDir));
    const QString settings = appDir + QStringLiteral("kesta9_uc.ini");
    // Opening a FIFO to read waits until something opens it to write, and nothing here does. The
    // program must look at the kind of file before opening it, or this test would not end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    const CliRun run = runCliHere({QStringLiteral("lines"), data("two_cells.ucd")}, appDir);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // Compared whole, so the warning comes once and no second message follows it.
    EXPECT_EQ(run.err, QByteArray("kesta9-uc-cli: warning: Settings file ") + settings.toUtf8() +
                           " not used: it is not a regular file (a device, FIFO or socket)\n");
    EXPECT_EQ(run.out.count('\n'), 7 + 7 + 3 + 1); // max=5 by default
}

// Apart from its end, the rule is not compared as text: it is parsed, and its patterns are tried
// on each spelling. A pattern written another way passes as long as it matches the same strings.
TEST_F(CliTest, UdevRuleForTheSettingsStrings) {
    const QString appDir = path(QStringLiteral("bin/"));
    ASSERT_TRUE(QDir().mkpath(appDir));
    struct Case {
        const char *name;
        const char *settings;
        QStringList options;
        QStringList vendors, products; // each matched by the rule
        // The uaccess tag gives the device to the user logged in at the seat. GROUP with MODE 0660
        // lets the group's members read and write it instead, wherever they are logged in.
        const char *access;            // the rule's access keys
    };
    const Case cases[] = {
        {"no settings: the instrument's strings",
         "",
         {},
         {"KALDOR", "kaldor", "Kaldor"},
         {"KESTA-9", "kesta-9"},
         "TAG+=\"uaccess\""},
        {"the settings' strings in another case",
         "[CheckOut]\nVName=Kaldor\nPName=kesta-9 rev2\n",
         {},
         {"Kaldor", "KALDOR", "kaldor"},
         {"kesta-9 rev2", "KESTA-9 REV2", "Kesta-9 Rev2"},
         "TAG+=\"uaccess\""},
        {"for a group",
         "[CheckOut]\nVName=Kaldor\n",
         {"--group", "plugdev"},
         {"Kaldor", "KALDOR", "kaldor"},
         {"KESTA-9"},
         "GROUP=\"plugdev\", MODE=\"0660\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, which replaces the settings of the case before; the empty
        // text of the first case leaves the built-in strings in force.
        writeAll(appDir + QStringLiteral("kesta9_uc.ini"), c.settings);
        const CliRun run = runCliHere(QStringList{QStringLiteral("udev-rule")} + c.options, appDir);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        QStringList rules;
        // Lines that start with # are comments to udev. The command uses them to tell how to
        // install the rule, so they are left out here and looked at separately below.
        for (const QString &line : QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(u'#'))
                rules << line;
        }
        // Stops the test unless there is exactly one rule, as first() on an empty list has nothing
        // to return.
        ASSERT_EQ(rules.size(), 1) << run.out.constData();
        const auto keys = ParseUdevRule(rules.first());
        ASSERT_TRUE(keys) << rules.first().toStdString();
        for (const QString &vendor : c.vendors) {
            EXPECT_TRUE(UdevMatches(
                UdevValue(*keys, QStringLiteral("ATTRS"), QStringLiteral("manufacturer")), vendor))
                << vendor.toStdString();
        }
        for (const QString &product : c.products) {
            EXPECT_TRUE(UdevMatches(
                UdevValue(*keys, QStringLiteral("ATTRS"), QStringLiteral("product")), product))
                << product.toStdString();
        }
        // Checked at the end of the rule, so that nothing may follow the access keys: in the
        // seat's case, for example, no GROUP or MODE.
        EXPECT_TRUE(rules.first().endsWith(QLatin1String(c.access))) << rules.first().toStdString();
        // How to install it: under another name than the packaged rule's.
        EXPECT_TRUE(run.out.contains("sudo tee /etc/udev/rules.d/61-kesta9-uc-local.rules"));
    }

    // Values in a rule stand between double quotes, so this name would end its value early and
    // turn the rest into something else.
    writeAll(appDir + QStringLiteral("kesta9_uc.ini"), "[CheckOut]\nVName=KAL\"DOR\n");
    const CliRun refused = runCliHere({QStringLiteral("udev-rule")}, appDir);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("KAL\"DOR")) << refused.err.constData();
    // The settings are emptied again, so that the refusals below come from the group's name and
    // not from the quote. The exit status tells them apart too: 1 for settings that make no rule,
    // 2 for a bad option.
    writeAll(appDir + QStringLiteral("kesta9_uc.ini"), QByteArray());
    // A name that begins with a dash is refused both as an argument of its own and after the
    // equals sign. The one with a line break matters because a rule ends with its line: the rest
    // would start a new one.
    for (const QStringList &group :
         {QStringList{"--group", "a b"}, QStringList{"--group", "plugdev\n"},
          QStringList{"--group", "-x"}, QStringList{"--group=-x"}, QStringList{"--group", ""},
          QStringList{"--group="}}) {
        const CliRun badGroup =
            runCliHere(QStringList{QStringLiteral("udev-rule")} + group, appDir);
        EXPECT_EQ(badGroup.exitCode, 2) << group.join(u' ').toStdString();
        EXPECT_TRUE(badGroup.out.isEmpty()) << badGroup.out.constData();
    }
}

// An empty --log (a script's unset variable) is bad usage: the log is turned off only by the
// settings, never by accident, and nothing is written.
TEST_F(CliTest, EmptyLogIsBadUsage) {
    const QString memory = path(QStringLiteral("memory.ucd"));
    const QString sim = QStringLiteral("--sim=") + memory;
    // An empty value can arrive as an argument of its own or after the equals sign, and the option
    // parser must treat both alike. The log command only reads the log, yet refuses the empty name
    // as well.
    const QStringList cases[] = {
        {"write", data("sugar.ucd"), sim, "--log", ""},
        {"write", data("sugar.ucd"), sim, "--log="},
        {"station", data("sugar.ucd"), sim, "--log", ""},
        {"log", "--log", ""},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("--log takes a file name")) << run.err.constData();
        // The memory file comes into being with the first write, so its absence shows that the
        // options were checked before the instrument was touched.
        EXPECT_FALSE(QFile::exists(memory));
    }
}

TEST_F(CliTest, RealUsbWithoutAnInstrument) {
    // No KESTA-9 is attached to a test machine: the HID survey runs, finds none and says so.
    const CliRun devices = cli({QStringLiteral("devices")});
    EXPECT_EQ(devices.exitCode, 0) << devices.err.constData();
    EXPECT_FALSE(devices.out.contains("<- instrument"));
    // Finding nothing is a valid answer for devices, which ends with 0, but it leaves read without
    // anything to read, which is a failure.
    const CliRun read = cli({QStringLiteral("read")});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.err.contains("no instrument KALDOR KESTA-9 found")) << read.err.constData();
}

TEST_F(CliTest, ErrorsAndExitStatus) {
    const QString out = path(QStringLiteral("out.ucd"));
    const QString badJson = path(QStringLiteral("bad.json"));
    writeAll(badJson, "{\"not\": \"an array\"}");
    struct Case {
        const char *name;
        QStringList arguments;
        // 2 means that the command line itself is wrong, 1 that it is well formed but could not be
        // carried out: eval without --cell gives 2, while --cell 3 on a file of two cells gives 1.
        int exitCode;
        // Only a part of the message, enough to tell the reason from other failures with the same
        // status.
        const char *message;
    };
    const Case cases[] = {
        {"no arguments", {}, 2, "usage"},
        {"unknown command", {QStringLiteral("frobnicate")}, 2, "unknown command"},
        {"missing input",
         {QStringLiteral("convert"), path(QStringLiteral("none.ucd")), out},
         1,
         "none.ucd"},
        {"input is a folder", {QStringLiteral("convert"), dir.path(), out}, 1, "folder"},
        {"output is a folder",
         {QStringLiteral("convert"), data("two_cells.ucd"), dir.path()},
         1,
         "folder"},
        {"bad JSON", {QStringLiteral("convert"), badJson, out}, 1, "array"},
        {"one file too few", {QStringLiteral("convert"), data("two_cells.ucd")}, 2, "takes 2"},
        {"unknown option",
         {QStringLiteral("show"), data("two_cells.ucd"), QStringLiteral("--x")},
         2,
         "unknown option"},
        {"unknown code page",
         {QStringLiteral("show"), data("two_cells.ucd"), QStringLiteral("--codepage"),
          QStringLiteral("ebcdic")},
         2,
         "code page"},
        {"no such cell",
         {QStringLiteral("eval"), data("two_cells.ucd"), QStringLiteral("--cell"),
          QStringLiteral("3")},
         1,
         "no cell 3"},
        {"cell missing", {QStringLiteral("eval"), data("two_cells.ucd")}, 2, "--cell"},
        {"read into a folder",
         {QStringLiteral("read"), QStringLiteral("-o"), dir.path(), QStringLiteral("--sim")},
         1,
         "folder"},
        {"simulator memory is a folder",
         {QStringLiteral("write"), data("two_cells.ucd"), QStringLiteral("--sim=") + dir.path()},
         1,
         "folder"},
        {"read takes no file", {QStringLiteral("read"), data("two_cells.ucd")}, 2, "no file"},
        {"bad latency",
         {QStringLiteral("read"), QStringLiteral("--sim"), QStringLiteral("--sim-latency"),
          QStringLiteral("-5")},
         2,
         "--sim-latency"},
        {"max out of range",
         {QStringLiteral("lines"), data("two_cells.ucd"), QStringLiteral("--max"),
          QStringLiteral("256")},
         2,
         "--max"},
    };
    for (const Case &c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.constData();
        // Checked after every case, also those that do not name this file: a conversion that fails
        // must not leave an empty or partial output behind.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}
// Scripts read the messages: with Russian chosen, new cells take the Russian default texts, but
// every message stays as in English.
TEST_F(CliTest, MessagesStayEnglishWhateverTheLanguage) {
    const MessageTexts before = Messages(); // the run installs the Russian cell texts
    // The language needs both files beside the program: the settings choose it, and the .lng file
    // copied next to them holds its texts.
    writeAll(path(QStringLiteral("kesta9_uc.ini")), "[UC]\nLang=RU\n");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"),
                            path(QStringLiteral("kesta9_ru.lng"))));
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = dir.path() + u'/';
    const CliRun failed = runCliHere({QStringLiteral("show"), folder}, program);
    EXPECT_EQ(failed.exitCode, 1);
    // The whole message is compared, so a single translated word would fail the test.
    EXPECT_EQ(failed.err, "kesta9-uc-cli: Cannot read '" + folder.toUtf8() + "': it is a folder\n");

    // A cell without fields takes all its texts from the defaults, the one place where the chosen
    // language may show.
    writeAll(path(QStringLiteral("new.json")), "[{}]");
    const CliRun made = runCliHere({QStringLiteral("convert"), path(QStringLiteral("new.json")),
                                    path(QStringLiteral("new.ucd"))},
                                   program);
    EXPECT_EQ(made.exitCode, 0) << made.err.constData();
    // A .ucd file holds bytes and does not tell their code page, so the reader has to be given the
    // one the Russian texts were written in.
    const Result<Measurand_list> cells = LoadUcdFile(
        path(QStringLiteral("new.ucd")), *CodePage::byName(QStringLiteral("windows-1251")), 255);
    ASSERT_TRUE(cells.ok()) << cells.error().toStdString();
    EXPECT_EQ(cells->item(0).getMenuCap(), QStringLiteral("польз."));
    // The texts belong to the process, not to one run of a command. Without this line, tests that
    // run later in the same program would get Russian captions in their new cells.
    SetMessages(before);
}

// By hand: 0.5 + 2 − 1 = 1.5 at 1, 0.5 + 3 − 2.25 = 1.25 at 1.5, and 0.5 + 4 − 4 = 0.5 at 2.
TEST_F(CliTest, FitPrintsTheHeldCoefficientsAndTheirResiduals) {
    // Three points on 0.5 + 2ρ − ρ²: degree 2 passes through them with coefficients a single
    // holds exactly.
    const QString table = path(QStringLiteral("table.txt"));
    // The lines differ on purpose: a heading behind #, a semicolon with a blank, a tab, and
    // decimal commas with a semicolon between the numbers. In the last one the commas must not be
    // taken for separators.
    writeAll(table, "# rho; value\n1.0; 1.5\n1.5\t1.25\n2,0;0,5\n");
    const CliRun run =
        cli({QStringLiteral("fit"), table, QStringLiteral("--degree"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // All five coefficients are listed, those above the degree as zero. A line for each point
    // follows, with its density, its given and fitted values, which are equal here, and the
    // residual.
    EXPECT_EQ(run.out, QByteArray("coef0 5E-01\n"
                                  "coef1 2E+00\n"
                                  "coef2 -1E+00\n"
                                  "coef3 0E+00\n"
                                  "coef4 0E+00\n"
                                  "1\t1.5\t1.5\t0\n"
                                  "1.5\t1.25\t1.25\t0\n"
                                  "2\t0.5\t0.5\t0\n"
                                  "max |residual| 0\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();

    // A straight line through them: the residuals of the held coefficients.
    const CliRun line =
        cli({QStringLiteral("fit"), table, QStringLiteral("--degree"), QStringLiteral("1")});
    ASSERT_EQ(line.exitCode, 0) << line.err.constData();
    // The means are 1.5 and 1.08333 and the slope is -1, so coef0 is 2.58333. The middle point
    // lies farthest off, by one sixth. The printed digits part from 0.1666666... at the seventh
    // because the residual is worked out with coef0 as a single holds it, about 2.58333325.
    EXPECT_TRUE(line.out.startsWith("coef0 2.5833333E+00\ncoef1 -1E+00\n")) << line.out.constData();
    EXPECT_TRUE(line.out.endsWith("max |residual| 0.16666674613952637\n")) << line.out.constData();
}

TEST_F(CliTest, FitNarrowRangeWarnsAndNamesABetterDegree) {
    QByteArray table;
    // 21 densities from 0.995 to 1.005, with values between about 10 and 14. The curve is written
    // around 1, but the fit is in powers of the density itself, where the coefficients grow large
    // and cancel: the second is about 1.2e7. Singles of that size lie 1 apart, so rounding it may
    // shift the result by up to 0.5.
    for (int i = 0; i <= 20; ++i) {
        const double x = 0.995 + 0.0005 * i;
        const double u = x - 1;
        // 17 significant digits give back the same double when the text is read, so the table adds
        // no rounding of its own.
        table += QByteArray::number(x, 'g', 17) + ' ' +
                 QByteArray::number(11.87 + 352.3 * u + 4012.7 * u * u + 9.13e4 * u * u * u +
                                        2.07e6 * u * u * u * u,
                                    'g', 17) +
                 '\n';
    }
    // The dash makes fit read its table from standard input, so this needs the executable and not
    // the call within this process. Without --degree the fit is of degree 4.
    const CliRun run = cliProcess({QStringLiteral("fit"), QStringLiteral("-")}, table);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // The poor fit is a warning only: the coefficients are still printed and the command ends with
    // 0.
    EXPECT_TRUE(run.err.contains("warning: rounded to what the instrument holds"))
        << run.err.constData();
    EXPECT_TRUE(run.err.contains("degree 3 fits best once rounded")) << run.err.constData();
}

// Over a range of densities a millionth of a millionth wide, the coefficients of degree 4 lie
// beyond the instrument's numbers: that degree fails alone, and the warning for degree 2 still
// names the degree that fits best.
TEST_F(CliTest, DegreeThatCannotBeFittedLeavesTheOthers) {
    QByteArray table;
    for (int i = 0; i < 8; ++i) {
        // The values go up and down, 10, 10.6, 11.2, 10.3 and so on, over a width of only 7e-12.
        // Doubles near 1 lie about 2e-16 apart, so the densities stay distinct when written with
        // 17 digits.
        table += QByteArray::number(1 + i * 1e-12, 'g', 17) + ' ' +
                 QByteArray::number(10 + (i % 3) * 0.5 + i * 0.1, 'g', 17) + '\n';
    }
    // A change of about 1 across that width calls for a fourth coefficient in the order of 1 /
    // (7e-12)^4, or 4e44, where a single ends at about 3.4e38.
    const CliRun four = cliProcess({QStringLiteral("fit"), QStringLiteral("-")}, table);
    EXPECT_EQ(four.exitCode, 1);
    EXPECT_TRUE(four.err.contains("degree 4 lie beyond the instrument's numbers"))
        << four.err.constData();
    // Degree 2 needs only some 1e22, which a single can hold, but with a rounding error far larger
    // than the values themselves. A constant therefore fits best. The search for the best degree
    // also tries degree 4 and must carry on when that one fails.
    const CliRun two = cliProcess({QStringLiteral("fit"), QStringLiteral("-"),
                                   QStringLiteral("--degree"), QStringLiteral("2")},
                                  table);
    EXPECT_EQ(two.exitCode, 0) << two.err.constData();
    EXPECT_TRUE(two.err.contains("degree 0 fits best once rounded")) << two.err.constData();
}

TEST_F(CliTest, FitIntoChangesOnlyThatCellsCoefficients) {
    const QString table = path(QStringLiteral("table.txt"));
    writeAll(table, "1.0 1.5\n1.5 1.25\n2.0 0.5\n");
    const QString cells = path(QStringLiteral("cells.ucd"));
    // The command changes the file it is given, so the test works on a copy and leaves the shared
    // example as it is.
    writeAll(cells, readAll(data("two_cells.ucd")));
    const Measurand_list before = *LoadUcdFile(cells, CodePage::defaultPage(), 0);
    const CliRun run =
        cli({QStringLiteral("fit"), table, QStringLiteral("--degree"), QStringLiteral("2"),
             QStringLiteral("--into"), cells, QStringLiteral("--cell"), QStringLiteral("2")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    Measurand_list expected = before;
    // --cell counts from 1 and item() from 0, so cell 2 is item 1. The points are those of the
    // parabola used above, hence these coefficients. Comparing the whole lists shows that
    // captions, limits and the first cell came through unchanged.
    expected.item(1).setCoefs({0.5f, 2.0f, -1.0f, 0, 0});
    EXPECT_EQ(*LoadUcdFile(cells, CodePage::defaultPage(), 0), expected);

    // Failures leave the file as it is.
    const QByteArray kept = readAll(cells);
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // The first table has a word in place of a number on its second line; the second gives two
    // values for one density, which no curve can pass through both.
    writeAll(path(QStringLiteral("bad.txt")), "1.0 1.5\n1.5 oops\n");
    writeAll(path(QStringLiteral("twice.txt")), "1.0 1.5\n1.0 2\n2.0 3\n");
    // The case with too few points leaves out --degree: the default of 4 has five coefficients to
    // find, and the table has three points.
    const Case cases[] = {
        {"no such cell",
         {table, "--degree", "2", "--into", cells, "--cell", "3"},
         1,
         "there is no cell 3"},
        {"bad line",
         {path(QStringLiteral("bad.txt")), "--into", cells, "--cell", "1"},
         1,
         "line 2"},
        {"duplicate density",
         {path(QStringLiteral("twice.txt")), "--degree", "1", "--into", cells, "--cell", "1"},
         1,
         "same density"},
        {"too few points",
         {table, "--into", cells, "--cell", "1"},
         1,
         "degree 4 needs at least 5 points"},
        {"cell without --into", {table, "--cell", "1"}, 2, "go together"},
        {"degree out of range", {table, "--degree", "5"}, 2, "--degree"},
    };
    for (const Case &c : cases) {
        const CliRun failed = cli(QStringList{QStringLiteral("fit")} + c.arguments);
        EXPECT_EQ(failed.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(failed.err.contains(c.message)) << c.name << ": " << failed.err.constData();
        EXPECT_TRUE(failed.out.isEmpty()) << c.name;
        EXPECT_EQ(readAll(cells), kept) << c.name;
    }
    // The four are table.txt, cells.ucd, bad.txt and twice.txt. A temporary file left by a save,
    // whether it worked or not, would be a fifth.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no temporary file left

    // FILE is written last: a report that cannot be written (a full disk) leaves it as it was.
    QProcess full;
    // Every write to /dev/full fails as on a full disk. This sets the standard output of a whole
    // process, so the executable is run here instead of cli().
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(KESTA_CLI),
               {QStringLiteral("fit"), table, QStringLiteral("--degree"), QStringLiteral("1"),
                QStringLiteral("--into"), cells, QStringLiteral("--cell"), QStringLiteral("1")});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_TRUE(full.readAllStandardError().contains("No space left on device"));
    // The fit itself would succeed and give the first cell new coefficients, so unchanged bytes
    // prove that the report was tried before the file was saved.
    EXPECT_EQ(readAll(cells), kept);
}
} // namespace
