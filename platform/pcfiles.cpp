// The PC's files: opened by name in the issue's folder, for reading only;
// failures numbered as the operating system's extended error codes. Nothing
// here ever writes, creates or removes a file.
//
// Only regular files open: a directory, a FIFO, a device or a socket is
// refused with 5 (access denied). A file that another process holds under a
// write lock is refused with 33 (lock violation). Files stay non-blocking
// while open, so that a regular file whose read would wait (such as the
// kernel's log in /proc) gives 5 at once instead of holding the program.
//
// The PC's file system ignores letter case, so a name is first tried as
// written and then matched without regard to case, part by part.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/issuearchive.h"
#include "platform/pc.h"

namespace {

constexpr int kMember = -2;                                 // the handle reads a member of the issue's archive
int gFds[kFileHandles] = {-1, -1, -1, -1, -1, -1, -1, -1};  // descriptor per handle, kMember, or -1 free

struct Issue {
  int folder = AT_FDCWD;  // the issue's folder: a descriptor of it, or AT_FDCWD for the current one
  bool archive = false;   // the issue is the archive file below, not a folder
  dev_t device = 0;       // the issue's archive file or folder
  ino_t inode = 0;
};
Issue gIssue;

// The extended error code for an errno value.
int ExtendedError(int err) {
  switch (err) {
    case ENOENT: return 2;   // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ELOOP:
    case ENXIO: return 5;    // access denied
    case EBADF: return 6;    // invalid handle
    case EAGAIN: return 33;  // lock violation
    case ENOMEM: return 8;   // insufficient memory
    case EIO:
    default: return 31;  // device error 12: general failure
  }
}

int* Slot(int handle) {
  int i = handle - kFirstFileHandle;
  return (i >= 0 && i < kFileHandles) ? &gFds[i] : nullptr;
}

// The name as the local file system spells it: DOS separators become '/'.
std::string LocalName(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The entry of the folder whose name is part ignoring case, the first in byte
// order where several are; "" when none is.
std::string MatchIgnoringCase(const std::string& folder, const std::string& part) {
  int fd = openat(gIssue.folder, folder.empty() ? "." : folder.c_str(),
                  O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return "";
  }
  std::string best;
  while (const dirent* e = readdir(dir))
    if (SameNameIgnoringCase(part, e->d_name) && (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
      best = e->d_name;
  closedir(dir);
  return best;
}

// The path with each part that does not exist as written replaced by the
// folder's entry that differs from it only in letter case, where there is one.
std::string PathIgnoringCase(const std::string& path) {
  std::string done;  // the parts so far, as found, each with its '/'
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = std::min(path.find('/', at), path.size());
    std::string part = path.substr(at, end - at);
    struct stat st;
    if (!part.empty() && part != "." && part != ".." && fstatat(gIssue.folder, (done + part).c_str(), &st, 0) != 0 &&
        errno == ENOENT) {
      std::string found = MatchIgnoringCase(done, part);
      if (!found.empty()) part = found;
    }
    done += part;
    if (end < path.size()) done += '/';
    at = end + 1;
  }
  return done;
}

bool ParentExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  return fstatat(gIssue.folder, slash == 0 ? "/" : path.substr(0, slash).c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool LockedByOther(int fd) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  return lock.l_type == F_WRLCK;
}

}  // namespace

bool PcOpenIssue(const std::string& path, std::string* error) {
  PcCloseIssue();
  if (path.empty()) return true;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    *error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode)) {
    std::string why;
    if (OpenIssueArchive(fd, &why)) {
      gIssue.archive = true, gIssue.device = st.st_dev, gIssue.inode = st.st_ino;
      return true;
    }
    *error = path + ": " + why;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    close(fd);
    *error = path + ": is neither a folder nor an archive";
    return false;
  }
  gIssue.folder = fd;
  gIssue.device = st.st_dev, gIssue.inode = st.st_ino;
  return true;
}

std::string PcWriteOverIssue(const std::string& path, const char* const* names, int count) {
  struct stat out, issue;
  bool exists = stat(path.c_str(), &out) == 0;
  if (gIssue.archive) return exists && out.st_dev == gIssue.device && out.st_ino == gIssue.inode ? "the archive" : "";
  if (gIssue.folder == AT_FDCWD && stat(".", &issue) != 0) return "";
  if (gIssue.folder != AT_FDCWD) issue.st_dev = gIssue.device, issue.st_ino = gIssue.inode;
  size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat in;
  bool inIssue = stat(parent.c_str(), &in) == 0 && in.st_dev == issue.st_dev && in.st_ino == issue.st_ino;
  for (int k = 0; k < count; ++k) {
    if (inIssue && SameNameIgnoringCase(base, names[k])) return names[k];
    struct stat file;
    if (exists && fstatat(gIssue.folder, PathIgnoringCase(names[k]).c_str(), &file, 0) == 0 &&
        file.st_dev == out.st_dev && file.st_ino == out.st_ino)
      return names[k];
  }
  return "";
}

void PcCloseIssue() {
  if (gIssue.folder != AT_FDCWD) close(gIssue.folder);
  CloseIssueArchive();
  gIssue = Issue();
}

int PcOpenFile(const char* name, int* handle) {
  *handle = -1;
  int* slot = nullptr;
  for (int h = kFirstFileHandle; h < kFirstFileHandle + kFileHandles && !slot; ++h)
    if (*Slot(h) == -1) slot = Slot(h), *handle = h;  // free: neither a descriptor nor an archive member
  if (!slot) return 4;
  std::string path = LocalName(name);
  if (path.empty()) {
    *handle = -1;
    return 2;
  }
  if (IssueArchiveOpen()) {
    int error = OpenArchiveMember(*handle - kFirstFileHandle, path);
    if (error) *handle = -1;
    else *slot = kMember;
    return error;
  }
  // The name as written first: only when it is missing are its parts looked
  // up ignoring case, so the common open costs one call.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = openat(gIssue.folder, path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    path = PathIgnoringCase(path);
    fd = openat(gIssue.folder, path.c_str(), kFlags);
  }
  if (fd < 0) {
    int err = errno;
    *handle = -1;
    if (err == ENOENT && !ParentExists(path)) return 3;  // a folder of the name is missing
    return ExtendedError(err);
  }
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) error = ExtendedError(errno);
  else if (!S_ISREG(st.st_mode)) error = 5;
  else if (LockedByOther(fd)) error = 33;
  if (error) {
    close(fd);
    *handle = -1;
    return error;
  }
  *slot = fd;
  return 0;
}

int PcReadFile(int handle, void* buffer, size_t count, size_t* got) {
  *got = 0;
  int* slot = Slot(handle);
  if (!slot || *slot == -1) return 6;
  if (*slot == kMember) return ReadArchiveMember(handle - kFirstFileHandle, buffer, count, got);
  char* p = static_cast<char*>(buffer);
  while (*got < count) {
    ssize_t n = read(*slot, p + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return (errno == EAGAIN || errno == EWOULDBLOCK) ? 5 : ExtendedError(errno);  // a read that would wait
    }
    if (n == 0) break;
    bool shortRead = size_t(n) < count - *got;
    *got += size_t(n);
    if (shortRead) break;  // only regular files are opened: a short read is the file's end
  }
  return 0;
}

int PcCloseFile(int handle) {
  int* slot = Slot(handle);
  if (!slot || *slot == -1) return 6;
  int fd = *slot;
  *slot = -1;
  if (fd == kMember) {
    CloseArchiveMember(handle - kFirstFileHandle);
    return 0;
  }
  return close(fd) == 0 ? 0 : ExtendedError(errno);
}
