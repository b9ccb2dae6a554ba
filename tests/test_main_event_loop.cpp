// Test main shared by the test programs that run an event loop (the worker, the owner's calls,
// the station): the application object their queued calls and timers need, and the English
// message texts, as start-up installs them.

#include "files/language_texts.h"
#include "support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
