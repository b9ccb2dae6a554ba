#pragma once

#include <QStringList>

#include <cstdio>

// kesta9-uc-cli: runs one command and returns the exit status (0 success, 1 failure, 2 bad
// usage). Results go to `out`, the one-line error message to `err`.
int RunCli(const QStringList &arguments, const QString &appDir, std::FILE *out, std::FILE *err);
