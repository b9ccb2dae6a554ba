// The Windows places of the program's files, and the devices that stand where a file is read on
// Windows: test_ini_posix.cpp holds their Linux counterparts.
#include "base/platform.h"
#include "files/file_io.h"
#include "files/ini_file.h"
#include "files/program_files.h"
#include "files/settings.h"
#include "files/ucd_file.h"
#include "files/window_state.h"
#include "files/write_log.h"
#include "support.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <windows.h>

namespace {
// %APPDATA%, %PROGRAMDATA% and %LOCALAPPDATA% pointed into the test's folder, and the installer's
// registry key of the current user removed, for the test's time.
class WindowsPlacesTest : public TempDirTest {
protected:
    void SetUp() override {
        for (const char *variable : {"APPDATA", "PROGRAMDATA", "LOCALAPPDATA"}) {
            saved.append({variable, qgetenv(variable)});
            qputenv(variable, QDir::toNativeSeparators(path(QLatin1String(variable))).toUtf8());
        }
        ASSERT_TRUE(QDir().mkpath(bin()));
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }
    void TearDown() override {
        for (const auto &[variable, value] : saved)
            qputenv(variable, value);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }
    QString bin() const { return path(QStringLiteral("Programs/KESTA-9 UC/")); }
    QString inFolder(const char *variable) const {
        return path(QLatin1String(variable)) + QStringLiteral("/kesta9-uc/kesta9_uc.ini");
    }
    // The installer's mark: the folder it installed into, as Windows writes paths.
    void markInstalled(const QString &folder) {
        const std::wstring value = QDir::toNativeSeparators(folder).toStdWString();
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"InstallDir", REG_SZ, value.c_str(),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static constexpr const wchar_t *kKey = L"Software\\kesta9-uc";
    QList<std::pair<const char *, QByteArray>> saved;
};

TEST_F(WindowsPlacesTest, SettingsBesideThenTheUsersThenTheMachines) {
    const QStringList outside = {inFolder("APPDATA"), inFolder("PROGRAMDATA")};
    EXPECT_EQ(SettingsCandidates(bin()),
              QStringList{bin() + QStringLiteral("kesta9_uc.ini")} + outside);
    // None there: the user's is named, where one would be made.
    EXPECT_EQ(FindSettingsFile(bin()).file, outside.first());

    struct Case {
        const char *name;
        QStringList files;
        QString found;
    };
    const Case cases[] = {
        {"the machine's", {outside[1]}, outside[1]},
        {"the user's before the machine's", outside, outside[0]},
        {"beside the program first (the portable zip)",
         outside + QStringList{bin() + QStringLiteral("kesta9_uc.ini")},
         bin() + QStringLiteral("kesta9_uc.ini")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &file : c.files) {
            ASSERT_TRUE(QDir().mkpath(FolderOf(file)));
            writeAll(file, "[UC]\nmax=3\n");
        }
        EXPECT_EQ(FindSettingsFile(bin()).file, c.found);
        EXPECT_EQ(LocateProgramFiles(bin()).settings.maxCells, 3u);
    }
}

// Installed, the registry key names the program's folder (in Windows' spelling, any case):
// settings beside it are not looked for; another folder keeps its own.
TEST_F(WindowsPlacesTest, InstalledProgramsTakeNoSettingsBesideThem) {
    markInstalled(bin().toUpper());
    EXPECT_TRUE(Platform::InstalledProgramFolder(bin()));
    EXPECT_EQ(SettingsCandidates(bin()),
              (QStringList{inFolder("APPDATA"), inFolder("PROGRAMDATA")}));
    const QString copied = path(QStringLiteral("copy/"));
    EXPECT_FALSE(Platform::InstalledProgramFolder(copied));
    EXPECT_EQ(SettingsCandidates(copied).first(), copied + QStringLiteral("kesta9_uc.ini"));
}

// The write log and what the window remembers go to the user's local folder, never beside the
// program or into the roaming profile.
TEST_F(WindowsPlacesTest, LogAndStateInTheLocalFolder) {
    const QString local = path(QStringLiteral("LOCALAPPDATA/kesta9-uc/"));
    EXPECT_EQ(WriteLogPath(Settings(), bin()).value(), local + QStringLiteral("writes.jsonl"));
    EXPECT_EQ(WindowStatePath(), local + QStringLiteral("window.ini"));
}

// A file another program holds open cannot be replaced on Windows (Wine lets it be): the save
// fails, and says why in words an operator can act on.
TEST(WindowsDevicesTest, AFileHeldOpenElsewhereIsSaidSo) {
    EXPECT_TRUE(SystemError(EBUSY).contains(QStringLiteral("another program holds the file open")));
    EXPECT_EQ(SystemError(ENOENT), QStringLiteral("No such file or directory"));
}

// A device name where a file is read (the console, which would wait for typing; the null
// device; a serial port) is refused without being opened for reading, as a FIFO is on Linux.
TEST(WindowsDevicesTest, DeviceNamesAreNoFilesToRead) {
    const Watchdog watchdog("reading a device name");
    for (const char *name : {"CON", "NUL", "COM1", "con", "C:\\NUL", "AUX"}) {
        SCOPED_TRACE(name);
        const QString file = QLatin1String(name);
        const std::optional<QString> problem = RegularFileProblem(file);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(Platform::StatusOf(file).kind == Platform::FileKind::Other ||
                      Platform::StatusOf(file).kind == Platform::FileKind::Missing,
                  true);
        EXPECT_FALSE(LoadUcdFile(file, CodePage::defaultPage(), 5).ok());
        EXPECT_EQ(ReadSettings(IniFile::load(file, CodePage::defaultPage())).maxCells, 5);
    }
}
} // namespace
