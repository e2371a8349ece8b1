// What the readers of each format share: stamps, formats, names, failures, and the file read a
// stretch at a time or mapped whole.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "platform/files.h"
#include "sources/dataset.h"

namespace kestgagv::sources::reading {

// Kept below 10^15 so that it reads back as a whole number everywhere.
std::string StampOf(std::uint64_t hash);

std::string Stamp(std::string_view content);

// "F8.2", "PCT8.2", "A12", "DATE10", "DATETIME19", "TIME8".
bool ParseFormat(const std::string& text, VarFormat* out);

// The format a column of dates is shown in.
VarFormat FormatOf(data::Temporal kind, int decimals);

std::string LineOf(std::string_view text, std::size_t byte);

DatasetResult Fail(const std::string& name, const std::string& what);

bool Wanted(const LoadOptions& options, const std::string& name);

bool CheckNames(const Dataset& d, std::string* error);

// A CSV text's dataset; the content's stamp is the caller's, who knows how the text was read.
DatasetResult ReadCsvDataset(data::CsvText& text, const std::string& name,
                             const LoadOptions& options);

// A file read a stretch at a time into one buffer, which keeps the bytes a stretch leaves for
// the next; each byte is hashed once as it first comes, for the content's stamp. A pipe, which
// cannot be read twice, is read whole at opening.
class FileStretches : public data::CsvText {
 public:
  explicit FileStretches(bool hash) : hash_(hash) {}
  FileStretches(const FileStretches&) = delete;
  FileStretches& operator=(const FileStretches&) = delete;
  ~FileStretches() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<std::size_t>(st.st_size);
      ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
      return true;
    }
    piped_ = true;
    std::string error;
    for (std::size_t want = std::size_t{1} << 20;; want *= 2) {
      if (!Fill(want, &error)) return false;
      if (held_ < want) break;
    }
    ::close(fd_);
    fd_ = -1;
    size_ = held_;
    return true;
  }
  bool Read(std::size_t offset, std::size_t want, std::string_view* bytes,
            std::string* error) override {
    if (piped_) {
      // Held whole: a reading that starts again finds every byte still there.
      *bytes = std::string_view(buffer_.data(), held_).substr(std::min(offset, held_));
      return true;
    }
    if (offset >= start_ && offset <= start_ + held_) {
      const std::size_t keep = start_ + held_ - offset;
      if (keep > 0 && offset > start_) {
        std::memmove(buffer_.data(), buffer_.data() + (offset - start_), keep);
      }
      held_ = keep;
    } else {
      held_ = 0;
    }
    start_ = offset;
    if (!Fill(want, error)) return false;
    *bytes = std::string_view(buffer_.data(), held_);
    return true;
  }
  std::size_t Size() const override { return size_; }
  // The stamp of every byte read, as Stamp() gives it of the whole text.
  std::string Stamp() const { return StampOf(state_); }

 private:
  // Reads on until the buffer holds `want` bytes from `start_`, or the file ends.
  bool Fill(std::size_t want, std::string* error) {
    if (buffer_.size() < want) buffer_.resize(want);
    while (held_ < want) {
      const ssize_t n = piped_ ? ::read(fd_, buffer_.data() + held_, want - held_)
                               : ::pread(fd_, buffer_.data() + held_, want - held_,
                                         static_cast<off_t>(start_ + held_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
      }
      if (n == 0) break;
      const std::size_t at = start_ + held_, got = static_cast<std::size_t>(n);
      if (hash_ && at <= hashed_ && at + got > hashed_) {
        state_ = Fnv1a(
            std::string_view(buffer_.data() + held_ + (hashed_ - at), at + got - hashed_), state_);
        hashed_ = at + got;
      }
      held_ += got;
    }
    return true;
  }

  bool hash_ = false;
  bool piped_ = false;
  int fd_ = -1;
  std::size_t size_ = 0;
  std::vector<char> buffer_;
  std::size_t start_ = 0, held_ = 0;  // the buffer holds the bytes from `start_` on
  std::size_t hashed_ = 0;
  std::uint64_t state_ = Fnv1a({});
};

// A file's bytes: mapped where the file is a regular one (cases run to hundreds of megabytes,
// and a copy would double the memory), else read whole (a pipe).
class FileText {
 public:
  bool Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                       MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (p != MAP_FAILED) {
        ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
        map_ = p;
        size_ = static_cast<std::size_t>(st.st_size);
        ::close(fd);
        return true;
      }
    }
    char buf[65536];
    bool ok = true;
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      copy_.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
  }
  ~FileText() {
    if (map_ != nullptr) ::munmap(map_, size_);
  }
  std::string_view Text() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), size_)
                           : std::string_view(copy_);
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;
};

}  // namespace kestgagv::sources::reading
