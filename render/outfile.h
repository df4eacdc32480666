// The files the program writes when asked (snapshots, the trace,
// recordings), each whole or not at all: written under a temporary name in
// its folder (".NAME.PID.part") and renamed to its name only once every byte
// is written and the file is closed; on any failure, or when given up, the
// temporary file is removed and a file already of the name is left as it
// was. A path that is there and is no regular file (a device such as
// /dev/null, a FIFO) is written in place; through a link, the file it names
// is the one replaced. A file-size limit is a write failure like any other
// (EFBIG), as the program ignores the signal that would end it.
#pragma once

#include <cstdio>
#include <string>

class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { Discard(); }

  // Starts the file; false with errno's value in *why.
  bool Open(const std::string& path, int* why);
  // Appends the bytes; the first failure is kept and every later write does
  // nothing. False once any write failed.
  bool Write(const char* bytes, size_t count);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes, closes and renames the file to its name; false with errno's
  // value of the first failure in *why, the temporary file removed.
  bool Commit(int* why);
  // Gives the file up: closed and its temporary removed.
  void Discard();

  bool IsOpen() const { return file_ != nullptr; }
  int Error() const { return error_; }  // errno of the first failed write, else 0

 private:
  std::FILE* file_ = nullptr;
  std::string target_;     // the file that gets the bytes at the end (a link resolved)
  std::string temporary_;  // where they go until then; "" when written in place
  int error_ = 0;
};

// The bytes as the whole file at path; false with errno's value in *why.
bool WriteWholeFile(const std::string& path, const std::string& bytes, int* why);

// The same, false with "cannot write PATH: REASON" in *error.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);
