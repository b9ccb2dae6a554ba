#pragma once

#include "base/codepage.h"

#include <QByteArrayView>
#include <QString>

// Decodes a settings or language file: UTF-8 with a byte-order mark, UTF-16 LE or BE with a
// byte-order mark, UTF-8 without one when the bytes are valid UTF-8, otherwise the code page.
QString DecodeTextFile(QByteArrayView bytes, const CodePage &page);
