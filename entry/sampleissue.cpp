// Finding the sample issue for a run in a folder that holds no issue.
#include "entry/sampleissue.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app.h"
#include "platform/pc.h"

namespace {

constexpr int kFileNotFound = 2, kPathNotFound = 3;

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the current folder holds a file of that name, in any letter case.
bool Holds(const char* name) {
  int handle = 0;
  int error = PcOpenFile(name, &handle);
  if (error == 0) PcCloseFile(handle);
  return error != kFileNotFound && error != kPathNotFound;
}

}  // namespace

std::string ProgramFolder() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
  return dir.substr(0, dir.find_last_of('/') + 1);
}

std::string FindSampleIssue() {
  const std::string dir = ProgramFolder();
  if (dir.empty()) return "";
  for (const std::string& folder : {dir + BCNEWS_ISSUE_FROM_BIN, dir + "sample-issue"}) {
    if (!IsFolder(folder)) continue;
    char real[PATH_MAX];
    return realpath(folder.c_str(), real) ? std::string(real) : folder;
  }
  return "";
}

bool CurrentFolderHoldsNoIssueFile() {
  for (const char* name : IssueFileNames())
    if (Holds(name)) return false;
  return true;
}
