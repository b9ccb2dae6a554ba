#pragma once

// Room for the longest text a cell's field holds, measured with the font in use. The instrument
// shows its texts in capitals, so a field of N characters needs room for N of the font's widest
// capital (Latin or Cyrillic) or digit: whatever the operator types within the limit is shown
// whole, in the editor and in the display view alike.

class QFontMetrics;
class QLineEdit;

// The width of `characters` of the widest capital or digit in `metrics`' font.
int TextRoom(const QFontMetrics &metrics, int characters);

// Gives `edit` the width that shows `characters` of the widest capital whole, with its frame,
// margins and the cursor behind the last one.
void SizeEditFor(QLineEdit *edit, int characters);
