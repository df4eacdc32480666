// What the console's own files share: the cursor writes of the error report
// and the keyboard calls. Not for the rest of the program.
#pragma once

#include <string>

// Writes s at the cursor, character by character with the wrap at column 80,
// leaving each cell's attribute as it is; the whole screen is the band that
// it scrolls, whatever the view. No control bytes are interpreted.
void WriteKeepingColours(const std::string& s);
// A line end with the whole screen as the band; a scroll blanks the new
// bottom row in the attribute that its first cell had.
void LineEndWholeScreen();

// Discards every key waiting in the keyboard queue.
void DiscardWaitingKeys();
