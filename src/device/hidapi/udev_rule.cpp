#include "udev_rule.h"

QString UdevRule(const QString &vendor, const QString &product) {
    return QStringLiteral(
               "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", ATTRS{manufacturer}==\"%1\", "
               "ATTRS{product}==\"%2\", TAG+=\"uaccess\"")
        .arg(vendor, product);
}
