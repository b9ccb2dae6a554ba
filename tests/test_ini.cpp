/*
 * Checks how INI text turns into the values the program runs on, from the bottom layer up. The
 * first tests pin the parsing rules, integer conversion and decoding of IniFile; the next ones
 * feed such files to ReadSettings and LanguageFileName, and the last ones to LoadLanguageTexts.
 * Later expectations lean on the earlier rules: a blank kept by quotes or a value read as -1
 * decides what the upper layers see. Some tests read the real language files and the guide through
 * KESTA_LANG_DIR, so editing those files can fail a test here.
 */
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

namespace {
// The page given along with raw bytes. The Encodings test shows its place: unmarked UTF-8 is still
// read as UTF-8 with this page passed in, and only bytes that do not form UTF-8 are read by it.
const CodePage cp1251 = CodePage::defaultPage();

// Starts from decoded text, so tests using it cover the parsing rules without the choice of
// encoding that fromBytes makes.
IniFile ini(const char *utf8) {
    return IniFile::fromText(QString::fromUtf8(utf8));
}

TEST(IniFileTest, ReadingRules) {
    // Each line sets up one rule. The text before any section must be unreachable, one section
    // ends its lines in CR LF, and [checkout] repeats [CheckOut] in other letters: the two act as
    // one section in which the first VName wins and Tail, found only in the second, is still seen.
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
    // A value loses its outer blanks first and then one matching pair of quotes, so Quoted keeps
    // its inner blanks. Lone is a single character and cannot be a pair, so it stays. A line
    // splits at its first equals sign: "equals=a=b" gives "a=b". Empty gives an empty string and
    // not the fallback, because the key is there; the fallback is for keys that are missing, in a
    // comment or outside a section.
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
    // The header was written with blanks both outside and inside its brackets; both are dropped,
    // and names match in any letter case.
    EXPECT_EQ(file.ReadString(QStringLiteral("other SECTION"), QStringLiteral("KEY"), fallback),
              QStringLiteral("second"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Nowhere"), QStringLiteral("VName"), fallback),
              fallback);
    // A default-constructed file has no sections, so it answers with the fallback just as a
    // missing section does.
    EXPECT_EQ(IniFile().ReadString(section, QStringLiteral("VName"), fallback), fallback);
}

TEST(IniFileTest, ReadInteger) {
    // Hex may fill all 32 bits and is then taken as signed: 0xFFFFFFFF gives -1, while 0x100000000
    // needs a 33rd bit and gives the fallback 5. Text that is not wholly a number is refused
    // rather than read up to the bad character, so "1.5" is 5 and not 1. An empty value also gives
    // the fallback, unlike in ReadString.
    const std::pair<const char *, int32_t> cases[] = {
        {"10", 10},         {"0x0A", 10}, {"0XFF", 255},      {"-3", -3},
        {"+4", 4},          {"abc", 5},   {"1.5", 5},         {"", 5},
        {"0x", 5},          {"0xZZ", 5},  {"99999999999", 5}, {"0xFFFFFFFF", -1},
        {"0x100000000", 5}, {"\"7\"", 7}, {"x10", 5},         {"$10", 5},
    };
    for (const auto &[value, expected] : cases) {
        // The joined bytes are a temporary that lives until the end of this statement, long enough
        // because ini() converts them to its own string.
        const IniFile file = ini((QByteArray("[UC]\nmax=") + value + "\n").constData());
        EXPECT_EQ(file.ReadInteger(QStringLiteral("UC"), QStringLiteral("max"), 5), expected)
            << value;
    }
}

TEST(IniFileTest, Encodings) {
    const QString text =
        QStringLiteral("[lang]\nOpenBtn=\u041E\u0442\u043A\u0440\u044B\u0442\u044C\n");
    const QString expected = QStringLiteral("\u041E\u0442\u043A\u0440\u044B\u0442\u044C");
    // encode() returns a lazy result tied to the encoder, so it is turned into a QByteArray here,
    // before the local encoder goes away.
    auto encoded = [&](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                             : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    // UTF-16 is tried only with a byte order mark. The windows-1251 bytes start with CE F2, which
    // is no valid UTF-8 sequence, so they cannot pass for the unmarked UTF-8 case.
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
    // Nothing has written this file: load() must not fail but give a file in which every key is
    // missing, so that each setting falls back to its default.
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

TEST_F(SettingsTest, ValuesAndTheirRules) {
    // The bytes C3 A9 are a small e with acute in UTF-8. It must come through decoding intact and
    // then stay small, since the upper-casing of names covers a-z only.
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
        // Values off either end are not moved to the nearest limit: 100000 gives 1 just as -2
        // does.
        const Settings odd = ReadSettings(
            IniFile::fromBytes(QByteArray("[Simulator]\nCount=") + count + "\n", cp1251));
        EXPECT_EQ(odd.simulatorCount, 1) << count;
    }
}

// The guide's settings example is meant to be copied as it stands: it must give the defaults it
// names, not values with comments in them (an instrument named "KALDOR ; ..." is never found).
TEST(SettingsRulesTest, ReadmeExampleGivesTheDefaults) {
    // KESTA_LANG_DIR is a string literal joined to the path at compile time, so the guide is
    // looked for in docs beside the language folder.
    const QByteArray readme = readAll(QStringLiteral(KESTA_LANG_DIR "/../docs/guide.md"));
    // The opening fence is 7 bytes long, hence the 7 in the offsets below. With begin at 100 and
    // the closing fence at 160, the example starts at 107 and is 160 - 100 - 7 = 53 bytes long.
    const qsizetype begin = readme.indexOf("```ini\n");
    // Stops the test here: with begin at -1 the offsets below would cut out an unrelated piece of
    // the guide.
    ASSERT_GE(begin, 0);
    // The search starts past the opening fence, which would otherwise be found as its own end.
    const qsizetype end = readme.indexOf("```", begin + 7);
    ASSERT_GT(end, begin);
    const Settings read =
        ReadSettings(IniFile::fromBytes(readme.mid(begin + 7, end - begin - 7), cp1251));
    // The reference is a default-constructed Settings, not literals, so a changed default calls
    // for a changed guide. Fields are compared one by one; a new setting is covered only once it
    // has its own line below.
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
    // Both 0 and 255 are allowed, and anything outside gives 5 instead of the nearest limit.
    // 0xFFFFFFFF is a readable number, but it reads as -1 and so falls out of range.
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
    // Only the whole value "ru", in any letter case, picks Russian; everything else gives English.
    // LanguageFileName does not trim, so " ru" is English here.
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
    // The quotes come off during reading, so the value compared is plain RU.
    EXPECT_EQ(LanguageFileName(ReadSettings(ini("[UC]\nLang=\"RU\"\n")).lang),
              QStringLiteral("kesta9_ru.lng"));
}

TEST(LanguageTextsTest, MissingKeysTakeTheEnglishDefaults) {
    const LanguageTexts english = EnglishTexts();
    // Pins the size of the control table; adding or removing a control text means changing this
    // number.
    EXPECT_EQ(english.controls.size(), 27u);
    EXPECT_EQ(english.control(QStringLiteral("OpenBtn")), QStringLiteral("Open"));
    // The last letter is the Cyrillic Es (U+0421), not a Latin C. The two look alike but do not
    // compare equal.
    EXPECT_EQ(english.control(QStringLiteral("Label3")),
              QStringLiteral("Thermostat: 20.00  \u00B0\u0421"));
    EXPECT_EQ(english.messages.rsSerialNum, QStringLiteral(". Serial num: "));
    EXPECT_EQ(english.messages.rsWriteConfirm,
              QStringLiteral("User cells in the device will be rewritten.\rProceed?"));

    // Four kinds of override: a key in other letter case still matches, an unquoted text loses its
    // trailing blanks, an empty value replaces the default with nothing, and quotes keep the
    // trailing blank. Keys left out, such as SaveBtn and rsNoDevice, keep the English text.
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
        // The fallback \x01 marks a missing key. An empty fallback could not be told from a key
        // that is present with an empty text.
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
        // A trailing blank survives reading only inside quotes, so taking the quotes off rsFile in
        // a shipped file fails here.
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
    // Keys are folded before they are counted, because lookup ignores letter case: two keys
    // differing only in case would be one key in a file.
    for (const LanguageKey &entry : known)
        knownKeys << entry.key.toCaseFolded();
    EXPECT_EQ(QSet<QString>(knownKeys.begin(), knownKeys.end()).size(), knownKeys.size())
        << "a key is defined twice";

    for (const char *name : {"kesta9_en.lng", "kesta9_ru.lng"}) {
        const IniFile file =
            IniFile::load(QStringLiteral(KESTA_LANG_DIR "/") + QString::fromLatin1(name), cp1251);
        // The list holds folded keys and contains() compares case exactly, so a name that Keys()
        // returned with a capital letter would count as unknown.
        for (const QString &key : file.Keys(QStringLiteral("lang")))
            EXPECT_TRUE(knownKeys.contains(key)) << name << ": unknown key " << key.toStdString();
        for (const LanguageKey &entry : known) {
            const QString text =
                file.ReadString(QStringLiteral("lang"), entry.key, QString(u'\x01'));
            EXPECT_NE(text, QString(u'\x01')) << name << ": no " << entry.key.toStdString();
            // Only the English wording is compared; for the Russian file this loop asks no more
            // than that the key is there.
            if (QLatin1String(name) == QLatin1String("kesta9_en.lng")) {
                // For example, "rewritten.\rProceed?" built in must read "rewritten. Proceed?" in
                // the file.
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
    // Reduces a text to its sorted set of markers, so order and repetition do not count: "%2 of
    // %1" and "%1, %2, %1" both give %1 and %2. One digit is matched, so "%10" would count as %1.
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
        // A key missing from the Russian file reads as empty here and is noticed only if its
        // English text has a marker.
        EXPECT_EQ(placeholders(russian.ReadString(QStringLiteral("lang"), entry.key, QString())),
                  placeholders(entry.english))
            << entry.key.toStdString();
    }
}
} // namespace

// A count's word takes the form its language gives it: English one/other, Russian one/few/many
// (21 is "one", 12 to 14 are "many").
TEST(LanguageTextsTest, CountsTakeTheirLanguagesPluralForms) {
    const LanguageTexts english = LoadLanguageTexts(
        IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_en.lng"), CodePage::defaultPage()));
    const LanguageTexts russian = LoadLanguageTexts(
        IniFile::load(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"), CodePage::defaultPage()));
    // The Russian form follows the last digit unless the last two are 11 to 14. So 21 takes the
    // form of 1 and 22 that of 2, but 111 ends in 11 and takes the form of 5, as 0 and 255 do.
    // English has one special case, 1 itself: 21 is "cells".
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
