// A data file's bytes as the readers take them, UTF-8 and uncompressed, however the person keeps
// the file: gzip or zstd (by name or by its first bytes), UTF-16 with a byte-order mark, or an
// encoding they name (Latin-1, Windows-1252 ...). Read a stretch at a time like any other file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/csv_reader.h"

namespace kestgagv::sources::reading {

enum class Compression { kNone, kGzip, kZstd };

// What a file needs before its text can be read.
struct FileForm {
  Compression compression = Compression::kNone;
  std::string encoding;  // iconv's name of the text's encoding; "": UTF-8
  std::string name;      // the file's name without ".gz" or ".zst", for its format
  bool Plain() const { return compression == Compression::kNone && encoding.empty(); }
};

// From the name, the first bytes and the encoding the person named ("" for none). False with
// `error` for a file that cannot be read or an encoding that is not known.
bool FormOf(const std::string& path, const std::string& named, FileForm* form, std::string* error);

// A file decoded as it is read: the bytes from any offset of its decoded text; a reading that
// goes back starts again from the file's beginning. Its stamp is that of the file's bytes.
class DecodedText : public data::CsvText {
 public:
  virtual std::string Stamp() const = 0;
};

// Null with `error` when the file cannot be opened.
std::unique_ptr<DecodedText> OpenDecoded(const std::string& path, const FileForm& form,
                                         std::string* error);

}  // namespace kestgagv::sources::reading
