/*
 * Keeps one process-wide set of texts, created empty on first use and overwritten in place, so
 * references from Messages() stay valid.
 */
#include "message_texts.h"

namespace {
MessageTexts &storage() {
    static MessageTexts texts;
    return texts;
}
} // namespace

const MessageTexts &Messages() {
    return storage();
}

void SetMessages(const MessageTexts &texts) {
    storage() = texts;
}
