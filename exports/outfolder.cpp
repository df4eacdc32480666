// The folders and files the program writes when asked to.
#include "exports/outfolder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Whether the folder holds anything but "." and ".."; -1 when it cannot be read.
int HoldsFiles(int folder) {
  // closedir closes the descriptor its stream was built on, so the stream gets a duplicate and the
  // caller's folder stays open.
  int fd = dup(folder);
  if (fd < 0) return -1;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return -1;
  }
  int found = 0;
  while (const dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) found = 1;
  closedir(dir);
  return found;
}

// write may take fewer bytes than asked: of 10000 bytes, a first call that takes 4096 leaves done
// at 4096 and the next asks for 5904. An interrupted call is repeated.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

int OpenOutputFolder(const std::string& path, bool force, std::string* error) {
  if (path.empty()) {
    *error = "the folder's name is empty";
    return -1;
  }
  bool created = mkdir(path.c_str(), 0777) == 0;
  // EEXIST also comes back for a plain file of that name; the open with O_DIRECTORY below tells
  // the two apart with ENOTDIR.
  if (!created && errno != EEXIST) {
    *error = Why("cannot create the folder " + path);
    return -1;
  }
  int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    *error = errno == ENOTDIR ? path + " is not a folder" : Why("cannot open the folder " + path);
    return -1;
  }
  int holds = created ? 0 : HoldsFiles(folder);
  if (holds < 0) *error = Why("cannot read the folder " + path);
  else if (holds > 0 && !force) *error = path + " is not empty (--force writes over the files of the same names)";
  if (holds != 0 && (holds < 0 || !force)) {
    close(folder);
    return -1;
  }
  return folder;
}

bool WriteInFolder(int folder, const std::string& name, const std::string& bytes, std::string* error) {
  const std::string part = "." + name + ".part";
  unlinkat(folder, part.c_str(), 0);  // one left by a run that was stopped
  // O_EXCL makes the open fail if anything, even a link, has that name, so the bytes go only into
  // a new file.
  int fd = openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = Why("cannot write " + name);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  // Closed even after a failed write; the close's own result counts too, as some write errors show
  // up only there.
  ok = (close(fd) == 0) && ok;
  ok = ok && renameat(folder, part.c_str(), folder, name.c_str()) == 0;
  // The reason is taken from errno before unlinkat can change it.
  if (!ok) {
    *error = Why("cannot write " + name);
    unlinkat(folder, part.c_str(), 0);
  }
  return ok;
}

void CloseOutputFolder(int folder) {
  if (folder >= 0) close(folder);
}
