/*
 * Writes a file by way of a temporary one and a rename. Open picks the target and the temporary
 * name, Write adds bytes and keeps the first failure in error_, and Commit or Discard ends the
 * file. An empty temporary_ marks writing in place, for which no rename or unlink follows.
 */
#include "render/outfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stdio call can fail with errno left at 0; EIO stands in, since an error_ of 0 would count as
// success.
int Errno() { return errno ? errno : EIO; }

}  // namespace

bool OutFile::Open(const std::string& path, int* why) {
  Discard();
  error_ = 0;
  target_ = path;
  struct stat st;
  // rename would replace the link itself, so the target becomes the path it resolves to.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) target_ = resolved;
  }
  bool inPlace = stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (inPlace) {
    file_ = std::fopen(target_.c_str(), "wb");
    if (!file_) *why = Errno();
    return file_ != nullptr;
  }
  // The temporary shares the target's folder because rename cannot cross file systems: "out/a.txt"
  // in process 42 goes by "out/.a.txt.42.part".
  size_t slash = target_.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  temporary_ = folder + "." + name + "." + std::to_string(getpid()) + ".part";
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 2; ++tries) {
    fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && tries == 0) unlink(temporary_.c_str());  // left by a process of this number
    else if (fd < 0) break;
  }
  if (fd >= 0) file_ = fdopen(fd, "wb");
  if (!file_) {
    *why = Errno();
    // An open fd here means fdopen failed and no stream owns it. *why is taken first, as close and
    // unlink may change errno.
    if (fd >= 0) {
      close(fd);
      unlink(temporary_.c_str());
    }
    temporary_.clear();
    return false;
  }
  return true;
}

bool OutFile::Write(const char* bytes, size_t count) {
  if (!file_ || error_) return false;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) error_ = Errno();
  return error_ == 0;
}

bool OutFile::Commit(int* why) {
  if (!file_) {
    *why = error_ ? error_ : EBADF;
    return false;
  }
  errno = 0;
  if (std::fflush(file_) != 0 && !error_) error_ = Errno();
  // Buffered bytes may fail only at the flush or close, so both come before the rename; the close
  // runs even after an error, to release the stream.
  if (std::fclose(file_) != 0 && !error_) error_ = Errno();
  file_ = nullptr;
  if (!error_ && !temporary_.empty() && rename(temporary_.c_str(), target_.c_str()) != 0) error_ = Errno();
  if (error_ && !temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  *why = error_;
  return error_ == 0;
}

void OutFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, int* why) {
  OutFile out;
  if (!out.Open(path, why)) return false;
  // The result can be ignored: Commit reports the failure that Write kept.
  out.Write(bytes);
  return out.Commit(why);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  int why = 0;
  if (WriteWholeFile(path, bytes, &why)) return true;
  *error = "cannot write " + path + ": " + std::strerror(why);
  return false;
}
