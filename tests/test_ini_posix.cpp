// What only Linux has: the XDG folders, the password database's home, FIFOs and devices in place
// of the files the programs read. test_ini_windows.cpp holds the Windows places and devices.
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

class SettingsFileKindTest : public TempDirTest {};

TEST_F(SettingsFileKindTest, OnlyARegularFileOfBoundedSizeIsRead) {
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
        EXPECT_EQ(Platform::SystemSettingsFolders(), c.folders);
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
        EXPECT_EQ(Platform::InstalledProgramFolder(exeDir), c.installed);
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
