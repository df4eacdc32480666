// Files that the program is asked to write: a folder of files whose names
// the program fixes, and a single file named on the command line.
#pragma once

#include <string>

// Opens the folder for writing into, creating it when missing (its parent
// must exist). An existing folder that holds anything is refused unless
// force. Returns a descriptor of the folder, or -1 with the reason.
int OpenOutputFolder(const std::string& path, bool force, std::string* error);
// Writes bytes as the file name in the folder: a new file is written beside
// it and renamed over it, so that a link of that name is replaced rather
// than followed and nothing outside the folder is written. Pre: name is one
// of the program's own (no '/'). False with the reason.
bool WriteInFolder(int folder, const std::string& name, const std::string& bytes, std::string* error);
void CloseOutputFolder(int folder);
