/*
 * Turns an ini file into a Settings value, falling back to a usable value where an entry is out of
 * range instead of reporting an error. ReadSettings starts from a default-built Settings, and
 * several reads pass a member's present value as the fallback, so such a member must not be
 * changed before its own read.
 */
#include "settings.h"

#include "base/number_text.h"
#include "base/text_rules.h"

Settings ReadSettings(const IniFile &file) {
    Settings settings;
    settings.vendorNameGiven =
        file.ReadString(QStringLiteral("CheckOut"), QStringLiteral("VName"), settings.vendorName);
    settings.productNameGiven =
        file.ReadString(QStringLiteral("CheckOut"), QStringLiteral("PName"), settings.productName);
    settings.vendorName = UpperAscii(settings.vendorNameGiven);
    settings.productName = UpperAscii(settings.productNameGiven);
    const int32_t max = file.ReadInteger(QStringLiteral("UC"), QStringLiteral("max"),
                                         static_cast<int32_t>(Settings::kDefaultMaxCells));
    // 0 and 255 are both accepted; -1 and 256 both give 5. The sign is tested before the cast,
    // which would turn a negative number into a large positive one.
    settings.maxCells = max < 0 || static_cast<uint32_t>(max) > Settings::kMostCells
                            ? Settings::kDefaultMaxCells
                            : static_cast<uint32_t>(max);
    settings.lang = file.ReadString(QStringLiteral("UC"), QStringLiteral("Lang"), settings.lang);
    const QString codePage =
        file.ReadString(QStringLiteral("UC"), QStringLiteral("CodePage"), settings.codePage);
    if (CodePage::byName(codePage))
        settings.codePage = codePage;
    settings.simulatorEnabled =
        file.ReadInteger(QStringLiteral("Simulator"), QStringLiteral("Enabled"), 0) != 0;
    settings.simulatorFile =
        file.ReadString(QStringLiteral("Simulator"), QStringLiteral("File"), QString());
    const int32_t count = file.ReadInteger(QStringLiteral("Simulator"), QStringLiteral("Count"), 1);
    settings.simulatorCount = count < 1 || count > Settings::kMostSimulated ? 1 : count;
    const std::optional<double> plotMin =
        ParseDouble(file.ReadString(QStringLiteral("Plot"), QStringLiteral("Min"), QString()));
    const std::optional<double> plotMax =
        ParseDouble(file.ReadString(QStringLiteral("Plot"), QStringLiteral("Max"), QString()));
    // The bounds are taken as a pair or not at all: a file with only Min=1 keeps 0.6 to 2.0 and
    // does not become 1 to 2.0. Equal bounds are refused too, as they leave no range to draw.
    if (plotMin && plotMax && *plotMin < *plotMax) {
        settings.plotMin = *plotMin;
        settings.plotMax = *plotMax;
    }
    // The fallback decides what a missing key means: checking and logging are on unless turned
    // off, the simulator is off unless turned on.
    settings.verify = file.ReadInteger(QStringLiteral("UC"), QStringLiteral("Verify"), 1) != 0;
    settings.logEnabled =
        file.ReadInteger(QStringLiteral("Log"), QStringLiteral("Enabled"), 1) != 0;
    settings.logFile = file.ReadString(QStringLiteral("Log"), QStringLiteral("File"), QString());
    // Only the word itself turns a rule on, whatever its case and the blanks around it: "Required"
    // does, "1" or "yes" does not.
    auto required = [&file](const char *section, const char *key) {
        return file.ReadString(QLatin1String(section), QLatin1String(key), QString())
                   .trimmed()
                   .compare(u"required", Qt::CaseInsensitive) == 0;
    };
    settings.reasonRequired = required("Log", "Reason");
    settings.approvalRequired = required("Write", "Approval");
    settings.approvers =
        file.ReadString(QStringLiteral("Write"), QStringLiteral("Approvers"), QString());
    return settings;
}
