#include "base/platform.h"
#include "device/sim/sim_endpoint.h"
#include "files/file_io.h"
#include "files/ini_file.h"
#include "files/language_texts.h"
#include "files/program_files.h"
#include "files/settings.h"
#include "files/ucd_file.h"
#include "files/window_state.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

IniFile ini(const char *utf8) {
    return IniFile::fromText(QString::fromUtf8(utf8));
}

TEST(IniFileTest, ReadingRules) {
    const IniFile file = ini("top=ignored\n"
                             "[CheckOut]\n"
                             "VName = kaldor  \n"
                             "Quoted=\"  spaced  \"\n"
                             "Single='x'\n"
                             "Mismatched=\"x'\n"
                             "Lone=\"\n"
                             "Empty=\n"
                             "Inner=a \"b\" c\n"
                             "equals=a=b\n"
                             "; comment=1\n"
                             "no equals sign\n"
                             "  [ Other Section ]  \r\n"
                             "Key=second\n"
                             "[checkout]\n"
                             "VName=later duplicate\n"
                             "Tail=from second section\n");
    const QString section = QStringLiteral("CheckOut");
    const QString fallback = QStringLiteral("default");
    const std::pair<const char *, const char *> cases[] = {
        {"VName", "kaldor"},
        {"vname", "kaldor"},
        {"Quoted", "  spaced  "},
        {"Single", "x"},
        {"Mismatched", "\"x'"},
        {"Lone", "\""},
        {"Empty", ""},
        {"Inner", "a \"b\" c"},
        {"equals", "a=b"},
        {"Missing", "default"},
        {"; comment", "default"},
        {"top", "default"},
        {"Tail", "from second section"},
    };
    for (const auto &[key, value] : cases)
        EXPECT_EQ(file.ReadString(section, QString::fromLatin1(key), fallback),
                  QString::fromUtf8(value))
            << key;
    EXPECT_EQ(file.ReadString(QStringLiteral("other SECTION"), QStringLiteral("KEY"), fallback),
              QStringLiteral("second"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Nowhere"), QStringLiteral("VName"), fallback),
              fallback);
    EXPECT_EQ(IniFile().ReadString(section, QStringLiteral("VName"), fallback), fallback);
}

TEST(IniFileTest, ReadInteger) {
    const std::pair<const char *, int32_t> cases[] = {
        {"10", 10},         {"0x0A", 10}, {"0XFF", 255},      {"-3", -3},
        {"+4", 4},          {"abc", 5},   {"1.5", 5},         {"", 5},
        {"0x", 5},          {"0xZZ", 5},  {"99999999999", 5}, {"0xFFFFFFFF", -1},
        {"0x100000000", 5}, {"\"7\"", 7}, {"x10", 5},         {"$10", 5},
    };
    for (const auto &[value, expected] : cases) {
        const IniFile file = ini((QByteArray("[UC]\nmax=") + value + "\n").constData());
        EXPECT_EQ(file.ReadInteger(QStringLiteral("UC"), QStringLiteral("max"), 5), expected)
            << value;
    }
}

TEST(IniFileTest, Encodings) {
    const QString text =
        QStringLiteral("[lang]\nOpenBtn=\u041E\u0442\u043A\u0440\u044B\u0442\u044C\n");
    const QString expected = QStringLiteral("\u041E\u0442\u043A\u0440\u044B\u0442\u044C");
    auto encoded = [&](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                             : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const std::pair<const char *, QByteArray> cases[] = {
        {"UTF-8 with BOM", encoded(QStringConverter::Utf8, true)},
        {"UTF-8", encoded(QStringConverter::Utf8, false)},
        {"UTF-16 LE with BOM", encoded(QStringConverter::Utf16LE, true)},
        {"UTF-16 BE with BOM", encoded(QStringConverter::Utf16BE, true)},
        {"windows-1251", cp1251.fromUnicode(text)},
    };
    for (const auto &[name, bytes] : cases) {
        const IniFile file = IniFile::fromBytes(bytes, cp1251);
        EXPECT_EQ(file.ReadString(QStringLiteral("lang"), QStringLiteral("OpenBtn"), QString()),
                  expected)
            << name;
    }
}

class SettingsTest : public TempDirTest {};

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
    const Settings settings =
        ReadSettings(IniFile::load(path(QStringLiteral("kesta9_uc.ini")), cp1251));
    EXPECT_EQ(settings.vendorName, QStringLiteral("KALDOR"));
    EXPECT_EQ(settings.productName, QStringLiteral("KESTA-9"));
    EXPECT_EQ(settings.maxCells, 5);
    EXPECT_EQ(LanguageFileName(settings.lang), QStringLiteral("kesta9_en.lng"));
    EXPECT_EQ(settings.codePage, QStringLiteral("windows-1251"));
    EXPECT_FALSE(settings.simulatorEnabled);
    // A folder in place of the file reads as a missing file.
    EXPECT_EQ(ReadSettings(IniFile::load(dir.path(), cp1251)).maxCells, 5);
}

TEST_F(SettingsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    // A FIFO without a writer, a device that never ends and a file past the size limit read as a
    // missing file, at once: the program starts with its defaults.
    const QString fifo = path(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = path(QStringLiteral("big.ini"));
    writeAll(big, "[UC]\nmax=7\n");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(kMaxSettingsBytes + 1));
    }
    for (const QString &name : {fifo, QStringLiteral("/dev/zero"), big})
        EXPECT_EQ(ReadSettings(IniFile::load(name, cp1251)).maxCells, 5) << name.toStdString();
}

TEST_F(SettingsTest, ValuesAndTheirRules) {
    writeAll(path(QStringLiteral("kesta9_uc.ini")),
             "[CheckOut]\nVName=kaldor\nPName=kesta-9\xC3\xA9\n[UC]\nmax=0x0A\nLang=\" ru \"\n"
             "CodePage=KOI8-R\n[Simulator]\nEnabled=1\nFile=mem.ucd\nCount=3\n");
    const Settings settings =
        ReadSettings(IniFile::load(path(QStringLiteral("kesta9_uc.ini")), cp1251));
    EXPECT_EQ(settings.vendorName, QStringLiteral("KALDOR"));
    EXPECT_EQ(settings.productName, QStringLiteral("KESTA-9\u00E9")); // only a-z upper-cased
    EXPECT_EQ(settings.maxCells, 10);
    EXPECT_EQ(settings.lang, QStringLiteral(" ru ")); // inside quotes blanks stay
    EXPECT_EQ(settings.codePage, QStringLiteral("KOI8-R"));
    EXPECT_TRUE(settings.simulatorEnabled);
    EXPECT_EQ(settings.simulatorFile, QStringLiteral("mem.ucd"));
    EXPECT_EQ(settings.simulatorCount, 3);
    // A count that is no number of instruments gives one.
    for (const char *count : {"0", "-2", "100000", "many"}) {
        const Settings odd = ReadSettings(
            IniFile::fromBytes(QByteArray("[Simulator]\nCount=") + count + "\n", cp1251));
        EXPECT_EQ(odd.simulatorCount, 1) << count;
    }
}

// The guide's settings example is meant to be copied as it stands: it must give the defaults it
// names, not values with comments in them (an instrument named "KALDOR ; ..." is never found).
TEST(SettingsRulesTest, ReadmeExampleGivesTheDefaults) {
    const QByteArray readme = readAll(QStringLiteral(KESTA_LANG_DIR "/../docs/guide.md"));
    const qsizetype begin = readme.indexOf("```ini\n");
    ASSERT_GE(begin, 0);
    const qsizetype end = readme.indexOf("```", begin + 7);
    ASSERT_GT(end, begin);
    const Settings read =
        ReadSettings(IniFile::fromBytes(readme.mid(begin + 7, end - begin - 7), cp1251));
    const Settings defaults;
    EXPECT_EQ(read.vendorName, defaults.vendorName);
    EXPECT_EQ(read.productName, defaults.productName);
    EXPECT_EQ(read.maxCells, defaults.maxCells);
    EXPECT_EQ(read.lang, defaults.lang);
    EXPECT_EQ(read.codePage, defaults.codePage);
    EXPECT_EQ(read.simulatorEnabled, defaults.simulatorEnabled);
    EXPECT_EQ(read.simulatorFile, defaults.simulatorFile);
    EXPECT_EQ(read.simulatorCount, defaults.simulatorCount);
    EXPECT_EQ(read.plotMin, defaults.plotMin);
    EXPECT_EQ(read.plotMax, defaults.plotMax);
    EXPECT_EQ(read.verify, defaults.verify);
    EXPECT_EQ(read.logEnabled, defaults.logEnabled);
    EXPECT_EQ(read.logFile, defaults.logFile);
}

TEST(SettingsRulesTest, MaxOutsideRangeGivesFive) {
    const std::pair<const char *, int32_t> cases[] = {
        {"0", 0},   {"255", 255}, {"256", 5}, {"-1", 5},
        {"abc", 5}, {"1.5", 5},   {"", 5},    {"0xFFFFFFFF", 5},
    };
    for (const auto &[value, expected] : cases) {
        const IniFile file = ini((QByteArray("[UC]\nmax=") + value + "\n").constData());
        EXPECT_EQ(ReadSettings(file).maxCells, expected) << value;
    }
}

TEST(SettingsRulesTest, LanguageSelection) {
    const std::pair<const char *, const char *> cases[] = {
        {"ru", "kesta9_ru.lng"},  {"Ru", "kesta9_ru.lng"},    {"RU", "kesta9_ru.lng"},
        {"RUS", "kesta9_en.lng"}, {"ru-RU", "kesta9_en.lng"}, {"de", "kesta9_en.lng"},
        {"", "kesta9_en.lng"},    {" ru", "kesta9_en.lng"},
    };
    for (const auto &[lang, file] : cases)
        EXPECT_EQ(LanguageFileName(QString::fromLatin1(lang)), QString::fromLatin1(file)) << lang;
    // Blanks around an unquoted value are removed by the reading rules.
    EXPECT_EQ(LanguageFileName(ReadSettings(ini("[UC]\nLang=  Ru  \n")).lang),
              QStringLiteral("kesta9_ru.lng"));
    EXPECT_EQ(LanguageFileName(ReadSettings(ini("[UC]\nLang=\"RU\"\n")).lang),
              QStringLiteral("kesta9_ru.lng"));
}

// An installed tree: <root>/usr/bin with <root>/usr/share/kesta9-uc, and the user's config and
// state folders under <root>/home.
class ProgramFilesTest : public TempDirTest {
protected:
    void SetUp() override {
        makeTree();
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        savedState = qgetenv("XDG_STATE_HOME");
        savedHome = qgetenv("HOME");
        savedConfigDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("etc/xdg"))));
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        qputenv("XDG_STATE_HOME", savedState);
        qputenv("HOME", savedHome);
    }
    void makeTree() const {
        QDir(path(QStringLiteral("usr"))).removeRecursively();
        QDir(path(QStringLiteral("home"))).removeRecursively();
        QDir(path(QStringLiteral("etc"))).removeRecursively();
        for (const char *folder : {"usr/bin", "usr/share/kesta9-uc", "home/config/kesta9-uc"})
            ASSERT_TRUE(QDir().mkpath(path(QLatin1String(folder))));
    }
    QString bin() const { return path(QStringLiteral("usr/bin/")); }
    QByteArray savedConfig, savedState, savedHome, savedConfigDirs;
};

TEST_F(ProgramFilesTest, BesideTheExecutableFirstThenTheUsersOrTheShared) {
    struct Case {
        const char *name;
        std::vector<const char *> files; // made under the root
        const char *configHome;          // XDG_CONFIG_HOME under the root; "" unset, "rel" relative
        const char *settings;            // the settings file found, under the root
        const char *language;            // kesta9_ru.lng found, under the root
    };
    const Case cases[] = {
        {"portable: both beside",
         {"usr/bin/kesta9_uc.ini", "usr/bin/kesta9_ru.lng", "home/config/kesta9-uc/kesta9_uc.ini",
          "usr/share/kesta9-uc/kesta9_ru.lng"},
         "home/config",
         "usr/bin/kesta9_uc.ini",
         "usr/bin/kesta9_ru.lng"},
        {"installed: the user's settings, the shared language file",
         {"home/config/kesta9-uc/kesta9_uc.ini", "usr/share/kesta9-uc/kesta9_ru.lng"},
         "home/config",
         "home/config/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"XDG_CONFIG_HOME unset: ~/.config",
         {},
         "",
         "home/.config/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"XDG_CONFIG_HOME relative: ignored",
         {},
         "rel",
         "home/.config/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"a folder of the name beside is no file",
         {"usr/bin/kesta9_uc.ini/", "usr/bin/kesta9_ru.lng/"},
         "home/config",
         "home/config/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"the user has none: the system's",
         {"etc/xdg/kesta9-uc/kesta9_uc.ini"},
         "home/config",
         "etc/xdg/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"the user's before the system's",
         {"etc/xdg/kesta9-uc/kesta9_uc.ini", "home/config/kesta9-uc/kesta9_uc.ini"},
         "home/config",
         "home/config/kesta9-uc/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
        {"beside before the system's",
         {"etc/xdg/kesta9-uc/kesta9_uc.ini", "usr/bin/kesta9_uc.ini"},
         "home/config",
         "usr/bin/kesta9_uc.ini",
         "usr/share/kesta9-uc/kesta9_ru.lng"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeTree();
        for (const char *file : c.files) {
            const QString made = path(QLatin1String(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(made).absolutePath()));
            if (made.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(made));
            else
                writeAll(made, "[UC]\n");
        }
        if (!*c.configHome)
            qunsetenv("XDG_CONFIG_HOME");
        else if (QLatin1String(c.configHome) == QLatin1String("rel"))
            qputenv("XDG_CONFIG_HOME", "config");
        else
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QLatin1String(c.configHome))));
        EXPECT_EQ(FindSettingsFile(bin()).file, path(QLatin1String(c.settings)));
        EXPECT_EQ(FindLanguageFile(bin(), QStringLiteral("kesta9_ru.lng")),
                  path(QLatin1String(c.language)));
    }
}

// $XDG_CONFIG_DIRS: its folders in order, each looked in until one holds the settings; the
// relative ones are left out, and none left means /etc/xdg.
TEST_F(ProgramFilesTest, SystemSettingsFromEachConfigFolder) {
    const QString a = path(QStringLiteral("etc/a")), b = path(QStringLiteral("etc/b"));
    struct Case {
        const char *name;
        QByteArray value; // of XDG_CONFIG_DIRS; null: unset
        QStringList folders;
    };
    const Case cases[] = {
        {"unset", QByteArray(), {QStringLiteral("/etc/xdg")}},
        {"empty", QByteArray(""), {QStringLiteral("/etc/xdg")}},
        {"two folders", QFile::encodeName(a + u':' + b + u'/'), {a, b}},
        {"a relative one left out", QFile::encodeName(QStringLiteral("etc::") + b), {b}},
        {"only relative ones", QByteArray("etc:xdg"), {QStringLiteral("/etc/xdg")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value.isNull())
            qunsetenv("XDG_CONFIG_DIRS");
        else
            qputenv("XDG_CONFIG_DIRS", c.value);
        EXPECT_EQ(XdgConfigDirs(), c.folders);
    }

    // The first folder that holds a settings file gives it.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(a + u':' + b));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/config"))));
    for (const QString &folder : {a, b})
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/kesta9-uc")));
    writeAll(b + QStringLiteral("/kesta9-uc/kesta9_uc.ini"), "[UC]\nmax=7\n");
    EXPECT_EQ(FindSettingsFile(bin()).file, b + QStringLiteral("/kesta9-uc/kesta9_uc.ini"));
    EXPECT_EQ(LocateProgramFiles(bin()).settings.maxCells, 7u);
    writeAll(a + QStringLiteral("/kesta9-uc/kesta9_uc.ini"), "[UC]\nmax=3\n");
    EXPECT_EQ(LocateProgramFiles(bin()).settings.maxCells, 3u);
}

// Installed under /usr, nothing beside the executable is looked for; a build or a copied folder
// elsewhere keeps its own settings first.
TEST_F(ProgramFilesTest, BesideTheExecutableOnlyOutsideUsr) {
    qputenv("XDG_CONFIG_HOME", "/home/u/.config");
    qputenv("XDG_CONFIG_DIRS", "/etc/xdg");
    const QStringList system = {QStringLiteral("/home/u/.config/kesta9-uc/kesta9_uc.ini"),
                                QStringLiteral("/etc/xdg/kesta9-uc/kesta9_uc.ini")};
    struct Case {
        const char *exeDir;
        bool installed;
    };
    const Case cases[] = {
        {"/usr/bin/", true},        {"/usr/local/bin/", true},
        {"/opt/kesta9-uc/", false}, {"/home/u/kesta9-uc/build/bin/", false},
        {"/usrx/bin/", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exeDir);
        const QString exeDir = QLatin1String(c.exeDir);
        EXPECT_EQ(InstalledUnderUsr(exeDir), c.installed);
        EXPECT_EQ(SettingsCandidates(exeDir),
                  c.installed ? system
                              : QStringList{exeDir + QStringLiteral("kesta9_uc.ini")} + system);
        // With none there, the user's is named.
        EXPECT_EQ(FindSettingsFile(exeDir).file, system.first());
    }
}

TEST_F(ProgramFilesTest, RelativePathsInTheSettingsStartAtTheirFolder) {
    const QString config = path(QStringLiteral("home/config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("home/state"))));
    const QString settingsFile = FindSettingsFile(bin()).file;
    EXPECT_EQ(FolderOf(settingsFile), config + QStringLiteral("/kesta9-uc/"));
    Settings settings;
    EXPECT_EQ(WriteLogPath(settings, FolderOf(settingsFile)).value(),
              path(QStringLiteral("home/state/kesta9-uc/writes.jsonl")));
    settings.logFile = QStringLiteral("logs/w.jsonl");
    EXPECT_EQ(WriteLogPath(settings, FolderOf(settingsFile)).value(),
              config + QStringLiteral("/kesta9-uc/logs/w.jsonl"));
    settings.logEnabled = false;
    EXPECT_EQ(WriteLogPath(settings, FolderOf(settingsFile)).value(), QString());
}

// Without HOME (a service, a container), the state and settings folders lie in the home the
// password database gives, never under "/" by accident.
TEST_F(ProgramFilesTest, WithoutHomeThePasswordDatabaseGivesIt) {
    qunsetenv("HOME");
    qunsetenv("XDG_STATE_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const struct passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString home = QDir::cleanPath(QFile::decodeName(user->pw_dir));
    const QString prefix = home == u'/' ? QString() : home;
    EXPECT_EQ(Platform::HomeFolder(), home);
    EXPECT_EQ(WriteLogPath(Settings(), FolderOf(path(QStringLiteral("x.ini")))).value(),
              prefix + QStringLiteral("/.local/state/kesta9-uc/writes.jsonl"));
    EXPECT_FALSE(FindSettingsFile(bin()).file.startsWith(QStringLiteral("//")));
    EXPECT_EQ(WindowStatePath(), prefix + QStringLiteral("/.local/state/kesta9-uc/window.ini"));
}

// A settings file that is there but cannot be used is passed over, with its reason, and the next
// one in the lookup order is used: an unusable file of the user's never hides the machine's.
TEST_F(ProgramFilesTest, AnUnusableSettingsFileIsPassedOverForTheNext) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/config"))));
    const QString users = path(QStringLiteral("home/config/kesta9-uc/kesta9_uc.ini"));
    const QString machines = path(QStringLiteral("etc/xdg/kesta9-uc/kesta9_uc.ini"));
    struct Case {
        const char *name;
        std::function<bool()> make; // puts the unusable file in the user's place
        const char *reason;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(users).constData(), 0600) == 0; },
         "not a regular file"},
        {"too large",
         [&] {
             QFile file(users);
             return file.open(QIODevice::WriteOnly) && file.resize(kMaxSettingsBytes + 1);
         },
         "more than 1 MiB"},
        {"a folder", [&] { return QDir().mkpath(users); }, "folder"},
        {"unreadable",
         [&] {
             writeAll(users, "[UC]\nmax=2\n");
             return ::chmod(QFile::encodeName(users).constData(), 0) == 0;
         },
         "Permission denied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (QLatin1String(c.name) == QLatin1String("unreadable") && ::geteuid() == 0)
            continue; // root reads it all the same
        makeTree();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(machines).absolutePath()));
        writeAll(machines, "[UC]\nmax=7\n");
        ASSERT_TRUE(c.make());
        const SettingsLookup lookup = FindSettingsFile(bin());
        EXPECT_EQ(lookup.file, machines);
        ASSERT_EQ(lookup.passedOver.size(), 1);
        EXPECT_EQ(lookup.passedOver.first().file, users);
        EXPECT_TRUE(lookup.passedOver.first().reason.contains(QLatin1String(c.reason)))
            << lookup.passedOver.first().reason.toStdString();
        const ProgramFiles files = LocateProgramFiles(bin());
        EXPECT_EQ(files.settings.maxCells, 7u);
        EXPECT_EQ(files.passedOver.size(), 1);
        ::chmod(QFile::encodeName(users).constData(), 0600);
    }
}

TEST(LanguageTextsTest, MissingKeysTakeTheEnglishDefaults) {
    const LanguageTexts english = EnglishTexts();
    EXPECT_EQ(english.controls.size(), 27u);
    EXPECT_EQ(english.control(QStringLiteral("OpenBtn")), QStringLiteral("Open"));
    EXPECT_EQ(english.control(QStringLiteral("Label3")),
              QStringLiteral("Thermostat: 20.00  \u00B0\u0421"));
    EXPECT_EQ(english.messages.rsSerialNum, QStringLiteral(". Serial num: "));
    EXPECT_EQ(english.messages.rsWriteConfirm,
              QStringLiteral("User cells in the device will be rewritten.\rProceed?"));

    const LanguageTexts partial = LoadLanguageTexts(
        ini("[lang]\nopenbtn=\u041E\u0442\u043A\u0440\u044B\u0442\u044C\nrsFile=File:  \n"
            "rsEmpty=\nrsUserUnit=\"[ - ] \"\n"));
    EXPECT_EQ(partial.control(QStringLiteral("OpenBtn")),
              QStringLiteral("\u041E\u0442\u043A\u0440\u044B\u0442\u044C"));
    EXPECT_EQ(partial.control(QStringLiteral("SaveBtn")), QStringLiteral("Save"));
    EXPECT_EQ(partial.messages.rsFile, QStringLiteral("File:"));
    EXPECT_EQ(partial.messages.rsEmpty, QString());
    EXPECT_EQ(partial.messages.rsUserUnit, QStringLiteral("[ - ] "));
    EXPECT_EQ(partial.messages.rsNoDevice, QStringLiteral("No device"));
}

TEST(LanguageTextsTest, ShippedFilesHoldEveryKey) {
    const LanguageTexts english = EnglishTexts();
    for (const char *name : {"kesta9_en.lng", "kesta9_ru.lng"}) {
        const IniFile file =
            IniFile::load(QStringLiteral(KESTA_LANG_DIR "/") + QString::fromLatin1(name), cp1251);
        for (const auto *table : {&english.controls, &english.menus}) {
            for (const auto &control : *table) {
                EXPECT_NE(
                    file.ReadString(QStringLiteral("lang"), control.key, QStringLiteral("\x01")),
                    QStringLiteral("\x01"))
                    << name << ' ' << control.key.toStdString();
            }
        }
        const LanguageTexts loaded = LoadLanguageTexts(file);
        EXPECT_FALSE(loaded.messages.rsUserMenuCap.isEmpty()) << name;
        EXPECT_TRUE(loaded.messages.rsFile.endsWith(u' ')) << name;
    }
    const LanguageTexts english2 =
        LoadLanguageTexts(IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_en.lng"), cp1251));
    EXPECT_EQ(english2.control(QStringLiteral("Label3")),
              english.control(QStringLiteral("Label3")));
    EXPECT_EQ(english2.messages.rsSerialNum, english.messages.rsSerialNum);
}

// The English file and the built-in English texts are one set of texts: every key the program
// knows stands in both shipped files, no file holds a key the program does not know, and every
// English text in the file is the built-in one (a line break, which a file line cannot hold,
// stands there as a blank).
TEST(LanguageTextsTest, EnglishFileIsTheBuiltInTexts) {
    const std::vector<LanguageKey> known = LanguageKeys();
    QStringList knownKeys;
    for (const LanguageKey &entry : known)
        knownKeys << entry.key.toCaseFolded();
    EXPECT_EQ(QSet<QString>(knownKeys.begin(), knownKeys.end()).size(), knownKeys.size())
        << "a key is defined twice";

    for (const char *name : {"kesta9_en.lng", "kesta9_ru.lng"}) {
        const IniFile file =
            IniFile::load(QStringLiteral(KESTA_LANG_DIR "/") + QString::fromLatin1(name), cp1251);
        for (const QString &key : file.Keys(QStringLiteral("lang")))
            EXPECT_TRUE(knownKeys.contains(key)) << name << ": unknown key " << key.toStdString();
        for (const LanguageKey &entry : known) {
            const QString text =
                file.ReadString(QStringLiteral("lang"), entry.key, QString(u'\x01'));
            EXPECT_NE(text, QString(u'\x01')) << name << ": no " << entry.key.toStdString();
            if (QLatin1String(name) == QLatin1String("kesta9_en.lng")) {
                EXPECT_EQ(text, QString(entry.english).replace(u'\r', u' '))
                    << entry.key.toStdString();
            }
        }
    }
}

// A translated text takes the same values as the English one: every %1, %2… it fills in stands in
// the Russian text too, and no other.
TEST(LanguageTextsTest, RussianTextsTakeTheSamePlaceholders) {
    const IniFile russian =
        IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"), CodePage::defaultPage());
    auto placeholders = [](const QString &text) {
        static const QRegularExpression marker(QStringLiteral("%[1-9]"));
        QStringList found;
        for (const QRegularExpressionMatch &match : marker.globalMatch(text))
            found << match.captured();
        found.sort();
        found.removeDuplicates();
        return found;
    };
    for (const LanguageKey &entry : LanguageKeys()) {
        EXPECT_EQ(placeholders(russian.ReadString(QStringLiteral("lang"), entry.key, QString())),
                  placeholders(entry.english))
            << entry.key.toStdString();
    }
}
} // namespace

namespace {
// Every file the programs read from outside is opened one way: only a regular file, within its
// size limit, never waited on. A FIFO without a writer, a device that never ends and a file past
// the limit are each refused with the reason (or, for the files a program merely prefers to
// have, taken as missing), and nothing hangs: the watchdog fails the run if anything waits.
class OutsideFilesTest : public TempDirTest {
protected:
    void SetUp() override {
        fifo = path(QStringLiteral("fifo"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        big = path(QStringLiteral("big"));
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kMaxInputBytes + 1));
        bigSettings = path(QStringLiteral("big.ini"));
        writeAll(bigSettings, QByteArray("[Window]\nGeometry=AAAA\n") +
                                  QByteArray(static_cast<qsizetype>(kMaxSettingsBytes), ';'));
    }
    QString fifo, big, bigSettings;
};

TEST_F(OutsideFilesTest, EveryReaderRefusesWhatIsNoRegularFile) {
    struct Reader {
        const char *name;
        std::function<QString(const QString &)> read; // the error, empty when read
        bool settingsLimit;                           // its limit is kMaxSettingsBytes
    };
    const CodePage page = CodePage::defaultPage();
    const Reader readers[] = {
        {"a cell file", [&](const QString &file) { return LoadUcdFile(file, page, 5).error(); },
         false},
        {"a table of measurements",
         [&](const QString &file) { return ReadRegularFile(file).error(); }, false},
        {"the simulated instrument's memory",
         [&](const QString &file) { return SimInstrument().LoadMemoryFile(file).error(); }, false},
        {"the write log",
         [&](const QString &file) {
             return ReadWriteLog(file, [](const WriteLogEntry &) {}).error();
         },
         false},
        {"a settings or language file",
         [&](const QString &file) {
             return RegularFileProblem(file, kMaxSettingsBytes).value_or(QString());
         },
         true},
    };
    for (const Reader &reader : readers) {
        SCOPED_TRACE(reader.name);
        const Watchdog watchdog(reader.name);
        const std::pair<QString, const char *> refused[] = {
            {fifo, "not a regular file"},
            {QStringLiteral("/dev/zero"), "not a regular file"},
            {dir.path(), "folder"},
        };
        for (const auto &[file, reason] : refused) {
            const QString error = reader.read(file);
            EXPECT_TRUE(error.contains(QLatin1String(reason))) << error.toStdString();
        }
        // The write log has no size limit: it is read line by line, keeping only what is shown.
        if (QLatin1String(reader.name) != QLatin1String("the write log")) {
            const QString error = reader.read(reader.settingsLimit ? bigSettings : big);
            EXPECT_TRUE(error.contains(
                QLatin1String(reader.settingsLimit ? "more than 1 MiB" : "more than 64 MiB")))
                << error.toStdString();
        }
    }
    // A settings or language file that cannot be used reads as none at all.
    const Watchdog watchdog("the settings");
    for (const QString &file : {fifo, QStringLiteral("/dev/zero"), bigSettings})
        EXPECT_EQ(ReadSettings(IniFile::load(file, page)).maxCells, 5) << file.toStdString();
}

// What the window remembers is its own small file: only the keys it knows are kept, a file that
// cannot be used is replaced at the next save (never kept growing), and a FIFO in its place is
// neither waited on nor written.
TEST_F(OutsideFilesTest, TheWindowsStateFileIsReplacedNeverKeptGrowing) {
    const Watchdog watchdog("the window's state");
    WindowState state;
    state.geometry = QByteArray("\x01\x02\xFF geometry", 12);
    state.recentFiles = {QStringLiteral(" a b.ucd "), QStringLiteral("/x/\"q\".ucd"),
                         QStringLiteral("/x/line\nbreak.ucd"), QStringLiteral("/\u0444.ucd")};
    state.lastFolder = QStringLiteral("/x/y");
    const QString file = path(QStringLiteral("state/window.ini"));
    ASSERT_TRUE(Succeeded(SaveWindowState(file, state)));
    const WindowState back = LoadWindowState(file);
    EXPECT_EQ(back.geometry, state.geometry);
    // A name with a line break cannot stand on a line: it is not remembered.
    EXPECT_EQ(back.recentFiles,
              (QStringList{state.recentFiles[0], state.recentFiles[1], state.recentFiles[3]}));
    EXPECT_EQ(back.lastFolder, state.lastFolder);

    // Other keys and junk go at the next save; a file past the limit reads as none and is
    // replaced.
    for (const QByteArray &before :
         {QByteArray("[Junk]\nkey=value\n") + WindowStateBytes(state), readAll(bigSettings)}) {
        writeAll(file, before);
        const WindowState read = LoadWindowState(file);
        ASSERT_TRUE(Succeeded(SaveWindowState(file, read)));
        EXPECT_EQ(readAll(file), WindowStateBytes(read));
        EXPECT_LT(readAll(file).size(), 1024);
    }

    EXPECT_TRUE(LoadWindowState(fifo).geometry.isEmpty());
    const Result<void> saved = SaveWindowState(fifo, state);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().contains(QLatin1String("not a regular file")))
        << saved.error().toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
} // namespace

// A count's word takes the form its language gives it: English one/other, Russian one/few/many
// (21 is "one", 12 to 14 are "many").
TEST(LanguageTextsTest, CountsTakeTheirLanguagesPluralForms) {
    const LanguageTexts english = LoadLanguageTexts(
        IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_en.lng"), CodePage::defaultPage()));
    const LanguageTexts russian = LoadLanguageTexts(
        IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"), CodePage::defaultPage()));
    const struct {
        qint64 number;
        const char *english;
        const char16_t *russian;
    } cases[] = {
        {0, "0 cells", u"0 ячеек"},       {1, "1 cell", u"1 ячейка"},
        {2, "2 cells", u"2 ячейки"},      {4, "4 cells", u"4 ячейки"},
        {5, "5 cells", u"5 ячеек"},       {11, "11 cells", u"11 ячеек"},
        {12, "12 cells", u"12 ячеек"},    {14, "14 cells", u"14 ячеек"},
        {21, "21 cells", u"21 ячейка"},   {22, "22 cells", u"22 ячейки"},
        {111, "111 cells", u"111 ячеек"}, {255, "255 cells", u"255 ячеек"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.number);
        EXPECT_EQ(english.count(QStringLiteral("Cells"), test.number),
                  QString::fromLatin1(test.english));
        EXPECT_EQ(russian.count(QStringLiteral("Cells"), test.number),
                  QString::fromUtf16(test.russian));
    }
    // Without a language file, the built-in English texts count as English does.
    EXPECT_EQ(LoadLanguageTexts(IniFile()).count(QStringLiteral("Cells"), 1),
              QStringLiteral("1 cell"));
}
