// The sample issue that comes with the program, found relative to where the
// program stands: installed, in share/bcnews/issue beside its bin/; in the
// build tree, the source's issue/, which the configure step links beside the
// program as sample-issue.
#pragma once

#include <string>

// The folder the running program stands in, with a trailing '/'; "" if unknown.
std::string ProgramFolder();

// The sample issue's folder; "" where there is none.
std::string FindSampleIssue();

// Whether the current folder holds none of the issue's files (its articles
// and its title picture, letter case ignored as the PC's files are found).
bool CurrentFolderHoldsNoIssueFile();
