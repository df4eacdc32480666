// The PC's files: opened by name relative to the current directory, for
// reading only; failures numbered as the operating system's extended error
// codes. Nothing here ever writes, creates or removes a file.
//
// Only regular files open: a directory, a FIFO, a device or a socket is
// refused with 5 (access denied), so that no read can wait forever or read
// an endless device. A file that another process holds under a write lock is
// refused with 33 (lock violation).
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc.h"

namespace {

constexpr int kFirstHandle = 5;  // 0 to 4 belong to the standard devices
constexpr int kMaxFiles = 8;

int gFds[kMaxFiles] = {-1, -1, -1, -1, -1, -1, -1, -1};  // descriptor per handle, -1 free

// The extended error code for an errno value.
int ExtendedError(int err) {
  switch (err) {
    case ENOENT: return 2;                         // file not found
    case ENOTDIR: return 3;                        // path not found
    case EMFILE: case ENFILE: return 4;            // too many open files
    case EACCES: case EPERM: case EISDIR:
    case EROFS: case ELOOP: case ENXIO: return 5;  // access denied
    case EBADF: return 6;                          // invalid handle
    case EAGAIN: return 33;                        // lock violation
    case ENOMEM: return 8;                         // insufficient memory
    case EIO: default: return 31;                  // device error 12: general failure
  }
}

int* Slot(int handle) {
  int i = handle - kFirstHandle;
  return (i >= 0 && i < kMaxFiles) ? &gFds[i] : nullptr;
}

// The name as the local file system spells it: DOS separators become '/'.
std::string LocalName(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool ParentExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LockedByOther(int fd) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  return lock.l_type == F_WRLCK;
}

}  // namespace

int PcOpenFile(const char* name, int* handle) {
  *handle = -1;
  int* slot = nullptr;
  for (int h = kFirstHandle; h < kFirstHandle + kMaxFiles && !slot; ++h)
    if (*Slot(h) < 0) slot = Slot(h), *handle = h;
  if (!slot) return 4;
  std::string path = LocalName(name);
  if (path.empty()) {
    *handle = -1;
    return 2;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *slot = fd;
  return 0;
}

int PcReadFile(int handle, void* buffer, size_t count, size_t* got) {
  *got = 0;
  int* slot = Slot(handle);
  if (!slot || *slot < 0) return 6;
  char* p = static_cast<char*>(buffer);
  while (*got < count) {
    ssize_t n = read(*slot, p + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ExtendedError(errno);
    }
    if (n == 0) break;
    *got += size_t(n);
  }
  return 0;
}

int PcCloseFile(int handle) {
  int* slot = Slot(handle);
  if (!slot || *slot < 0) return 6;
  int fd = *slot;
  *slot = -1;
  return close(fd) == 0 ? 0 : ExtendedError(errno);
}
