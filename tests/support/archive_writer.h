// Archives written with the archive library's writer, for the tests and the
// fuzz targets' seeds (needs libarchive's headers and library).
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "tests/support/archives.h"

struct ArchiveForm {
  const char* what;  // its name, for the messages of a test
  int (*format)(archive*);
  int (*filter)(archive*);  // null: none
  const char* options;      // for the writer, or null; "encryption" in them encrypts with the passphrase "secret"
};

// The members as an archive of the form into *bytes; false when the writer
// refused any of it.
inline bool ArchiveBytes(const ArchiveForm& form, const Members& members, std::string* bytes) {
  bytes->clear();
  archive* a = archive_write_new();
  form.format(a);
  if (form.filter) form.filter(a);
  bool ok = !form.options || archive_write_set_options(a, form.options) == ARCHIVE_OK;
  if (form.options && std::string(form.options).find("encryption") != std::string::npos)
    archive_write_set_passphrase(a, "secret");
  auto append = [](archive*, void* out, const void* data, size_t n) -> la_ssize_t {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
    return la_ssize_t(n);
  };
  archive_write_set_bytes_in_last_block(a, 1);  // no padding after the end
  ok = ok && archive_write_open(a, bytes, nullptr, append, nullptr) == ARCHIVE_OK;
  for (const auto& [name, data] : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, la_int64_t(data.size()));
    ok = ok && archive_write_header(a, e) == ARCHIVE_OK &&
         archive_write_data(a, data.data(), data.size()) == la_ssize_t(data.size());
    archive_entry_free(e);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}
