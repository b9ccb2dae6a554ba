// Test main shared by the core test programs: the English message texts are installed first, as
// start-up does, so that new cells take the English default texts.

#include "files/language_texts.h"
#include "support.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    SetMessages(EnglishTexts().messages);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
