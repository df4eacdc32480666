#include "platform/issuearchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if BCNEWS_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>

#include "platform/latelib.h"
#include "platform/pc.h"
#endif

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y))) return false;
  }
  return true;
}

#if BCNEWS_HAVE_LIBARCHIVE
namespace {

// The archive library's calls. The library is opened at the first archive
// (platform/latelib.h), so that a run on a folder never loads it.
#define BCNEWS_ARCHIVE_CALLS(X) \
  X(archive_entry_filetype) \
  X(archive_entry_hardlink) \
  X(archive_entry_is_encrypted) \
  X(archive_entry_pathname) \
  X(archive_entry_size) \
  X(archive_entry_size_is_set) \
  X(archive_error_string) \
  X(archive_read_data) \
  X(archive_read_data_skip) \
  X(archive_read_free) \
  X(archive_read_new) \
  X(archive_read_next_header) \
  X(archive_read_open1) \
  X(archive_read_set_callback_data) \
  X(archive_read_set_read_callback) \
  X(archive_read_set_seek_callback) \
  X(archive_read_set_skip_callback) \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_compress) \
  X(archive_read_support_filter_gzip) \
  X(archive_read_support_filter_lz4) \
  X(archive_read_support_filter_lzip) \
  X(archive_read_support_filter_lzma) \
  X(archive_read_support_filter_xz) \
  X(archive_read_support_filter_zstd) \
  X(archive_read_support_format_7zip) \
  X(archive_read_support_format_ar) \
  X(archive_read_support_format_cab) \
  X(archive_read_support_format_cpio) \
  X(archive_read_support_format_iso9660) \
  X(archive_read_support_format_lha) \
  X(archive_read_support_format_rar) \
  X(archive_read_support_format_rar5) \
  X(archive_read_support_format_tar) \
  X(archive_read_support_format_zip) \
  X(archive_set_error)

struct ArchiveCalls {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the name declared, which takes no parentheses
#define BCNEWS_ARCHIVE_CALL(name) decltype(&::name) name = nullptr;
  BCNEWS_ARCHIVE_CALLS(BCNEWS_ARCHIVE_CALL)
#undef BCNEWS_ARCHIVE_CALL
};
ArchiveCalls gArchiveCalls;  // the archive library's calls, bound by BindArchive; nullptr until then

// The library's binding: made at the first archive and kept for the
// program's life, as the library stays loaded (not the state of a run).
struct ArchiveLibrary {
  LateLibrary library{BCNEWS_LIBARCHIVE_LIBRARY, false, nullptr, ""};
  bool tried = false, bound = false;
  std::string why;  // why the library or one of its calls is missing
};
ArchiveLibrary gLibrary;

// Binds the calls at the first archive; false with the reason, then and at
// every later call, when the library or one of them is missing.
bool BindArchive(std::string* error) {
  ArchiveLibrary& l = gLibrary;
  if (!l.tried) {
    l.tried = l.bound = true;
#define BCNEWS_ARCHIVE_CALL(name) l.bound = l.bound && LateBind(&l.library, #name, &gArchiveCalls.name, &l.why);
    BCNEWS_ARCHIVE_CALLS(BCNEWS_ARCHIVE_CALL)
#undef BCNEWS_ARCHIVE_CALL
  }
  if (!l.bound) *error = l.why;
  return l.bound;
}

constexpr size_t kChunk = 65536;  // bytes unpacked at a time when passing over a member

// A member's name as the issue's files are named: '/' between folders, no
// leading "./" or '/'; "" for a name that climbs out with "..".
std::string MemberName(const char* raw) {
  std::string s = raw ? raw : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  while (s.rfind("./", 0) == 0 || s.rfind('/', 0) == 0) s.erase(0, s[0] == '/' ? 1 : 2);
  if (s == ".." || s.rfind("../", 0) == 0 || s.find("/../") != std::string::npos) return "";
  return s;
}

struct Member {
  std::string name;      // as MemberName gives it
  int index = 0;         // its place among the archive's entries, from 0
  int64_t size = -1;     // bytes, as its header says; -1 when it does not
  bool readable = true;  // neither encrypted nor larger than kLargestMember by its header
};

// Where one reader of the archive stands: each reads with its own offset, so
// that members open at once do not disturb each other.
struct Source {
  int64_t at = 0;       // the next byte of the archive file to read
  char buffer[kChunk];  // the bytes handed to the archive library
};

struct Reading {
  archive* a = nullptr;      // the archive, positioned in the member's bytes; null when the slot is free
  Source* source = nullptr;  // its reader's place, owned with it
  int64_t taken = 0;         // bytes of the member read so far, 0..kLargestMember
  bool failed = false;       // the member is damaged or too large: every further read fails
};

struct ArchiveIssue {
  int fd = -1;                  // the archive; -1 when none is open
  std::vector<Member> members;  // its regular files
  std::string root;             // the archive's one folder at its top, with its '/', or "" for none
  Reading slots[kFileHandles];  // one per file handle of the PC
  char scratch[kChunk];         // where the bytes of members passed over go
};
ArchiveIssue gArchive;

la_ssize_t ReadSource(archive* a, void* data, const void** bytes) {
  Source* s = static_cast<Source*>(data);
  ssize_t n;
  do n = pread(gArchive.fd, s->buffer, sizeof s->buffer, s->at);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    gArchiveCalls.archive_set_error(a, errno, "cannot be read");  // also a read that would wait
    return -1;
  }
  s->at += n;
  *bytes = s->buffer;
  return n;
}

la_int64_t SeekSource(archive*, void* data, la_int64_t offset, int whence) {
  Source* s = static_cast<Source*>(data);
  struct stat st;
  int64_t base = whence == SEEK_SET             ? 0
                 : whence == SEEK_CUR           ? s->at
                 : fstat(gArchive.fd, &st) == 0 ? int64_t(st.st_size)
                                                : -1;
  if (base < 0 || base + offset < 0) return ARCHIVE_FATAL;
  s->at = base + offset;
  return s->at;
}

la_int64_t SkipSource(archive*, void* data, la_int64_t request) {
  static_cast<Source*>(data)->at += request;
  return request;
}

void EndPass(Reading* r) {
  if (r->a) gArchiveCalls.archive_read_free(r->a);
  delete r->source;
  *r = Reading();
}

// A reader over the archive from its start, with the forms of archive and
// compression that issues came in; none that runs another program.
bool StartPass(Reading* r) {
  *r = Reading();
  r->a = gArchiveCalls.archive_read_new();
  r->source = new Source;
  if (!r->a) {
    EndPass(r);
    return false;
  }
  archive* a = r->a;
  gArchiveCalls.archive_read_support_filter_gzip(a);
  gArchiveCalls.archive_read_support_filter_bzip2(a);
  gArchiveCalls.archive_read_support_filter_xz(a);
  gArchiveCalls.archive_read_support_filter_lzma(a);
  gArchiveCalls.archive_read_support_filter_lzip(a);
  gArchiveCalls.archive_read_support_filter_zstd(a);
  gArchiveCalls.archive_read_support_filter_lz4(a);
  gArchiveCalls.archive_read_support_filter_compress(a);
  gArchiveCalls.archive_read_support_format_zip(a);
  gArchiveCalls.archive_read_support_format_lha(a);
  gArchiveCalls.archive_read_support_format_7zip(a);
  gArchiveCalls.archive_read_support_format_rar(a);
  gArchiveCalls.archive_read_support_format_rar5(a);
  gArchiveCalls.archive_read_support_format_cab(a);
  gArchiveCalls.archive_read_support_format_tar(a);
  gArchiveCalls.archive_read_support_format_cpio(a);
  gArchiveCalls.archive_read_support_format_iso9660(a);
  gArchiveCalls.archive_read_support_format_ar(a);
  gArchiveCalls.archive_read_set_callback_data(a, r->source);
  gArchiveCalls.archive_read_set_read_callback(a, ReadSource);
  gArchiveCalls.archive_read_set_seek_callback(a, SeekSource);
  gArchiveCalls.archive_read_set_skip_callback(a, SkipSource);
  if (gArchiveCalls.archive_read_open1(a) != ARCHIVE_OK) {
    EndPass(r);
    return false;
  }
  return true;
}

// Unpacks the current entry's bytes and throws them away, within the pass's
// budget; false when the budget is spent or the bytes are damaged.
bool PassOver(archive* a, int64_t* unpacked) {
  for (;;) {
    la_ssize_t n = gArchiveCalls.archive_read_data(a, gArchive.scratch, sizeof gArchive.scratch);
    if (n == 0) return true;
    if (n < 0) return false;
    *unpacked += n;
    if (*unpacked > kMostUnpacked) return false;
  }
}

// Passes over the entry before the wanted member: a member that cannot be
// read is skipped by the archive library (its bytes, within the bound that
// listing the archive checked, may not unpack); any other is unpacked.
bool PassBefore(archive* a, int index, int64_t* unpacked) {
  for (const Member& m : gArchive.members)
    if (m.index == index && !m.readable) return gArchiveCalls.archive_read_data_skip(a) == ARCHIVE_OK;
  return PassOver(a, unpacked);
}

uint64_t Little(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p[k];
  return v;
}

// The most entries that a zip directory's end record near the file's end
// counts (0 when there is none): the archive library reads the whole
// directory, and makes room for each entry it counts, at the first header,
// before any entry can be counted here. Each record that is whole and
// consistent is taken as the library would take it (one disk, the disk's
// entries the directory's, the directory before its end record), the zip64
// record too where its locator stands before the end record.
uint64_t ZipDirectoryEntries(int fd, int64_t size) {
  constexpr int64_t kEnd = 22, kLocator = 20, kEnd64 = 56;
  constexpr int64_t kTail = 65535 + kEnd + kLocator;  // the end record, its comment and the zip64 locator
  int64_t from = std::max<int64_t>(0, size - kTail);
  std::vector<unsigned char> tail(size_t(size - from));
  if (pread(fd, tail.data(), tail.size(), from) != ssize_t(tail.size())) return 0;
  uint64_t most = 0;
  for (int64_t at = int64_t(tail.size()) - kEnd; at >= 0; --at) {
    const unsigned char* e = tail.data() + at;
    if (std::memcmp(e, "PK\5\6", 4) != 0) continue;
    if (Little(e + 4, 2) == 0 && Little(e + 6, 2) == 0 && Little(e + 8, 2) == Little(e + 10, 2) &&
        Little(e + 16, 4) + Little(e + 12, 4) <= uint64_t(from + at))
      most = std::max(most, Little(e + 10, 2));
    if (at < kLocator) continue;
    const unsigned char* l = e - kLocator;
    if (std::memcmp(l, "PK\6\7", 4) != 0 || Little(l + 4, 4) != 0 || Little(l + 16, 4) != 1) continue;
    uint64_t where = Little(l + 8, 8);
    unsigned char z[kEnd64];
    if (size < kEnd64 || where > uint64_t(size - kEnd64) || pread(fd, z, sizeof z, off_t(where)) != ssize_t(sizeof z))
      continue;
    if (std::memcmp(z, "PK\6\6", 4) == 0 && Little(z + 16, 4) == 0 && Little(z + 20, 4) == 0 &&
        Little(z + 24, 8) == Little(z + 32, 8) && Little(z + 48, 8) + Little(z + 40, 8) <= where)
      most = std::max(most, Little(z + 32, 8));
  }
  return most;
}

// Why an archive of more entries than an issue may have is refused, whether
// its directory says so before it is read or its headers once they are.
std::string TooManyMembers() { return "holds more than " + std::to_string(kMostMembers) + " members"; }

// Why the archive file is refused before the archive library reads it, or
// "": larger than an issue's archive can need, or a directory of more
// entries than an issue may have.
std::string RefusedUnread(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  if (st.st_size > kLargestArchive)
    return "is larger than " + std::to_string(kLargestArchive >> 20) + " MiB, more than an issue's archive needs";
  if (ZipDirectoryEntries(fd, st.st_size) > uint64_t(kMostMembers)) return TooManyMembers();
  return "";
}

// The one folder at the archive's top that members lie in, with its '/', or
// "" when none or several are.
std::string OneFolder(const std::vector<Member>& members) {
  std::string folder;
  for (const Member& m : members) {
    size_t slash = m.name.find('/');
    if (slash == std::string::npos) continue;
    std::string first = m.name.substr(0, slash + 1);
    if (folder.empty()) folder = first;
    else if (first != folder) return "";
  }
  return folder;
}

// The member of the name inside folder ("" for the top): the one spelled as
// asked (the last of several, as unpacking would leave it), else the first
// in byte order of those that differ from it only in letter case.
const Member* FindIn(const std::string& folder, const std::string& name) {
  std::string wanted = folder + name;
  const Member* found = nullptr;
  for (const Member& m : gArchive.members)
    if (m.name == wanted) found = &m;
  if (found) return found;
  for (const Member& m : gArchive.members)
    if (SameNameIgnoringCase(m.name, wanted) && (!found || m.name < found->name)) found = &m;
  return found;
}

// The issue's files stand at the archive's top, or inside its one folder.
const Member* Find(const std::string& name) {
  const Member* found = FindIn("", name);
  return found || gArchive.root.empty() ? found : FindIn(gArchive.root, name);
}

}  // namespace

bool OpenIssueArchive(int fd, std::string* error) {
  CloseIssueArchive();
  std::string unbound;
  if (!BindArchive(&unbound)) {
    *error = "is neither a folder nor an archive that can be read (" + unbound + ")";
    close(fd);
    return false;
  }
  gArchive.fd = fd;
  if (std::string why = RefusedUnread(fd); !why.empty()) {
    *error = why;
    CloseIssueArchive();
    return false;
  }
  Reading pass;
  if (!StartPass(&pass)) {
    *error = "is neither a folder nor an archive that can be read";
    CloseIssueArchive();
    return false;
  }
  int64_t unpacked = 0;
  archive_entry* entry;
  int entries = 0, status;
  std::string why;
  while ((status = gArchiveCalls.archive_read_next_header(pass.a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
    if (++entries > kMostMembers) {
      why = TooManyMembers();
      break;
    }
    std::string name = MemberName(gArchiveCalls.archive_entry_pathname(entry));
    bool listed = gArchiveCalls.archive_entry_filetype(entry) == AE_IFREG &&
                  !gArchiveCalls.archive_entry_hardlink(entry) && !name.empty();
    if (listed) {
      Member m;
      m.name = name;
      m.index = entries - 1;
      m.size = gArchiveCalls.archive_entry_size_is_set(entry) ? gArchiveCalls.archive_entry_size(entry) : -1;
      m.readable = !gArchiveCalls.archive_entry_is_encrypted(entry) && m.size <= kLargestMember;
      gArchive.members.push_back(m);
    }
    if (!PassOver(pass.a, &unpacked)) {
      if (unpacked > kMostUnpacked) why = "unpacks to more than " + std::to_string(kMostUnpacked >> 20) + " MiB";
      else if (listed) gArchive.members.back().readable = false;  // damaged; a damaged archive ends here
      if (!why.empty()) break;
    }
  }
  if (why.empty() && entries == 0)
    why = std::string("is neither a folder nor an archive that can be read (") +
          (gArchiveCalls.archive_error_string(pass.a) ? gArchiveCalls.archive_error_string(pass.a) : "") + ")";
  if (why.empty() && gArchive.members.empty()) why = "is an archive with no files in it";
  EndPass(&pass);
  if (!why.empty()) {
    *error = why;
    CloseIssueArchive();
    return false;
  }
  gArchive.root = OneFolder(gArchive.members);
  return true;
}

void CloseIssueArchive() {
  for (int s = 0; s < kFileHandles; ++s) CloseArchiveMember(s);
  if (gArchive.fd >= 0) close(gArchive.fd);
  gArchive.fd = -1;
  gArchive.members.clear();
  gArchive.root.clear();
}

bool IssueArchiveOpen() { return gArchive.fd >= 0; }

int OpenArchiveMember(int slot, const std::string& name) {
  if (slot < 0 || slot >= kFileHandles || gArchive.fd < 0) return 6;
  CloseArchiveMember(slot);
  const Member* m = Find(name);
  if (!m) return name.find('/') == std::string::npos ? 2 : 3;
  if (!m->readable) return 5;
  Reading& r = gArchive.slots[slot];
  if (!StartPass(&r)) return 5;
  int64_t unpacked = 0;
  archive_entry* entry;
  for (int i = 0;; ++i) {
    int status = gArchiveCalls.archive_read_next_header(r.a, &entry);
    if ((status != ARCHIVE_OK && status != ARCHIVE_WARN) || (i < m->index && !PassBefore(r.a, i, &unpacked))) {
      EndPass(&r);
      return 5;  // damaged or changed since it was listed
    }
    if (i == m->index) return 0;
  }
}

int ReadArchiveMember(int slot, void* buffer, size_t count, size_t* got) {
  *got = 0;
  if (slot < 0 || slot >= kFileHandles || !gArchive.slots[slot].a) return 6;
  Reading& r = gArchive.slots[slot];
  char* p = static_cast<char*>(buffer);
  while (*got < count && !r.failed) {
    la_ssize_t n = gArchiveCalls.archive_read_data(r.a, p + *got, count - *got);
    if (n == 0) return 0;
    if (n < 0 || r.taken + n > kLargestMember) r.failed = true;
    else r.taken += n, *got += size_t(n);
  }
  return r.failed ? 5 : 0;
}

void CloseArchiveMember(int slot) {
  if (slot >= 0 && slot < kFileHandles) EndPass(&gArchive.slots[slot]);
}

#else

bool OpenIssueArchive(int fd, std::string* error) {
  close(fd);
  *error = "is not a folder (this bcnews was built without the archive library)";
  return false;
}
void CloseIssueArchive() {}
bool IssueArchiveOpen() { return false; }
int OpenArchiveMember(int, const std::string&) { return 6; }
int ReadArchiveMember(int, void*, size_t, size_t* got) {
  *got = 0;
  return 6;
}
void CloseArchiveMember(int) {}

#endif
