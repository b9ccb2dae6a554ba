// udev-rule: the udev rule for the instrument's USB strings as the settings give them, to be
// installed under /etc/udev/rules.d/ beside (not over) the packaged rule.

#include "backends/usb_access.h"
#include "cli_commands.h"

namespace {
Result<void> run(const CliContext &context) {
    context.files(); // none: a file given is bad usage
    const Settings &settings = context.settings;
    const std::optional<QString> group = context.args.value(cli_option::kGroup);
    if (group && !IsGroupName(*group))
        throw UsageError("--group takes a group name: a lower-case letter or '_', then lower-case "
                         "letters, digits, '_' or '-', at most 32 characters");
    // The program takes the strings in any case of their letters a to z; so does the rule.
    const Result<QString> rule =
        UdevRule(settings.vendorNameGiven, settings.productNameGiven, group.value_or(QString()));
    if (!rule)
        return Error{QStringLiteral("no udev rule: ") + rule.error()};
    const QString who =
        group ? QStringLiteral("# It gives the instrument to the members of the group %1, wherever "
                               "they log in\n# (SSH, a service, a script); add a user with: "
                               "sudo usermod -aG %1 USER\n")
                    .arg(*group)
              : QStringLiteral("# It gives the instrument to the user at the machine's local "
                               "seat; --group NAME gives it\n# to a group instead.\n");
    const QString text =
        QStringLiteral("# KESTA-9 density meter (kesta9-uc): its hidraw node, for the USB "
                       "strings the settings name\n# ([CheckOut] VName, PName), in any case of "
                       "their letters, as the program takes them.\n") +
        who +
        QStringLiteral("# Install it beside the package's %1, under another name:\n"
                       "#   kesta9-uc-cli udev-rule%2 | sudo tee %3 >/dev/null\n"
                       "#   sudo udevadm control --reload   (then plug the instrument in again)\n")
            .arg(QLatin1String(kPackagedRuleName),
                 group ? QStringLiteral(" --group ") + *group : QString(),
                 QLatin1String(kLocalRuleFile)) +
        *rule + u'\n';
    return context.show(text.toUtf8());
}
} // namespace

const CliCommand &UdevRuleCommand() {
    static const CliCommand command{
        "udev-rule",           {}, "a udev rule for the instrument as the settings name it",
        {&cli_option::kGroup}, {}, run};
    return command;
}
