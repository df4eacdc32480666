// Snapshots of the emulated screen, as files in a folder.
//   text screen:     NAME.txt  25 lines of the 80 cells' glyphs in UTF-8 (byte 0 as a space)
//                    NAME.attr 25 lines of 160 upper-case hexadecimal digits, each cell's attribute
//   graphics screen: NAME.pgm  binary PGM, 320x200, each byte a pixel's palette index
//                    NAME.pal  256 lines "R G B", the 6-bit components in decimal
//   both, when built with libpng: NAME.png, the screen as the window shows it
//                    (text 720x400 with blinking cells visible, graphics 640x480)
#pragma once

#include <string>
#include <vector>

// The text forms, as they would be written.
std::string SnapshotText();
std::string SnapshotAttributes();

// As at the start: the note that pictures are missing not yet given.
void ResetSnapshots();

// Every file a snapshot of the name may write in the folder, on either screen.
std::vector<std::string> SnapshotFiles(const std::string& folder, const std::string& name);

// Writes NAME.* for the screen now shown; false with a reason on failure.
bool WriteSnapshot(const std::string& folder, const std::string& name, std::string* error);
