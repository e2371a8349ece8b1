/*
 * Turns a data file into UTF-8 text that readers fetch by offset, decoding as they go. FormOf
 * picks gzip, zstd or none from the name and first four bytes, strips the suffix from the name,
 * and checks the named encoding. OpenDecoded then opens a Decoded with that form. Each Read pulls
 * raw bytes with pread, inflates or zstd-decodes them when compressed, and passes them through
 * iconv when an encoding is set or a UTF-16 byte-order mark is found. The result is appended to a
 * window that starts at the offset last asked for, and reading backwards restarts every stage from
 * byte 0.
 */
#include "sources/file_decoding.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/text.h"
#include "sources/readers.h"

namespace kestgagv::sources::reading {

namespace {

// Raw bytes fetched per pread; a decompressor may leave some of them for its next step.
constexpr std::size_t kRawBytes = std::size_t{1} << 20;
// What one step decodes at most: a file that inflates a thousandfold is still read in steps.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// Case-insensitive suffix test, so "DATA.CSV.GZ" counts; false when the text is shorter than the
// suffix.
bool EndsWithNoCase(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && EqualsNoCase(text.substr(text.size() - n), end);
}

std::string Hex(unsigned char byte) {
  char out[8];
  std::snprintf(out, sizeof out, "0x%02X", byte);
  return out;
}

class Decoded final : public DecodedText {
 public:
  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  // Releases only what Open got; (iconv_t)-1 stands for no iconv descriptor.
  ~Decoded() override {
    if (fd_ >= 0) ::close(fd_);
    if (gzipOpen_) inflateEnd(&z_);
    if (zstd_ != nullptr) ZSTD_freeDCtx(zstd_);
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }

  // Must succeed before any Read. Window bits 15 plus 32 let zlib accept a gzip or zlib header. A
  // non-regular file is refused because a backwards Read has to pread from byte 0 again.
  bool Open(const std::string& path, const FileForm& form, std::string* error) {
    form_ = form;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      *error = "cannot be read";
      return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      *error = "is not a regular file: a compressed or re-encoded file is read from a file";
      return false;
    }
    rawSize_ = static_cast<std::size_t>(st.st_size);
    if (form_.compression == Compression::kGzip) {
      std::memset(&z_, 0, sizeof z_);
      if (inflateInit2(&z_, 15 + 32) != Z_OK) {
        *error = "cannot start reading gzip";
        return false;
      }
      gzipOpen_ = true;
    } else if (form_.compression == Compression::kZstd) {
      zstd_ = ZSTD_createDCtx();
      if (zstd_ == nullptr) {
        *error = "cannot start reading zstd";
        return false;
      }
    }
    return Restart(error);
  }

  // The view holds at least `want` bytes unless the text ends first; it is shorter at the end and
  // empty past it, and it holds only until the next call. Example: with 10 bytes from start_ 0 and
  // offset 15, the 10 are dropped, start_ becomes 10, More appends a piece, and the next turn
  // drops 5 more.
  bool Read(std::size_t offset, std::size_t want, std::string_view* bytes,
            std::string* error) override {
    // A fault stays: a reader that asks again is told it again.
    if (!failed_.empty()) {
      *error = failed_;
      return false;
    }
    if (offset < start_ && !Restart(error)) return Failed(error);
    while (true) {
      if (offset > start_) {
        const std::size_t drop = std::min(offset - start_, window_.size());
        window_.erase(0, drop);
        start_ += drop;
      }
      if ((start_ == offset && window_.size() >= want) || ended_) break;
      if (!More(error)) return Failed(error);
    }
    *bytes = start_ == offset ? std::string_view(window_) : std::string_view();
    return true;
  }

  // About the decoded size: room is made for the cases it holds.
  std::size_t Size() const override {
    std::size_t size = rawSize_;
    // A compressed file is guessed at five times its raw size, e.g. 10 MB of gzip as 50 MB.
    if (form_.compression != Compression::kNone) size *= 5;
    return size;
  }

  std::string Stamp() const override { return StampOf(state_); }

 private:
  // Keeps the error so every later Read repeats it instead of decoding from a broken state.
  bool Failed(std::string* error) {
    failed_ = *error;
    return false;
  }

  // hashed_ and state_ survive, so bytes read again are not hashed twice. A mark found earlier has
  // already set form_.encoding to UTF-16, so the new reading goes straight to iconv.
  bool Restart(std::string* error) {
    window_.clear();
    start_ = 0;
    rawAt_ = 0;
    rawEnded_ = ended_ = false;
    raw_.clear();
    rawUsed_ = 0;
    inMember_ = outputFull_ = false;
    pending_.clear();
    decodedIn_ = 0;
    line_ = 1;
    sniffed_ = !form_.encoding.empty();
    if (gzipOpen_ && inflateReset(&z_) != Z_OK) {
      *error = "cannot read gzip again";
      return false;
    }
    if (zstd_ != nullptr) ZSTD_DCtx_reset(zstd_, ZSTD_reset_session_only);
    if (cd_ != reinterpret_cast<iconv_t>(-1)) {
      iconv_close(cd_);
      cd_ = reinterpret_cast<iconv_t>(-1);
    }
    if (!form_.encoding.empty()) return StartIconv(form_.encoding, error);
    return true;
  }

  bool StartIconv(const std::string& encoding, std::string* error) {
    cd_ = iconv_open("UTF-8", encoding.c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      *error = "the encoding " + encoding + " is not known";
      return false;
    }
    return true;
  }

  // The file's next bytes, each hashed once as it first comes.
  bool ReadRaw(std::string* error) {
    raw_.resize(kRawBytes);
    while (true) {
      const ssize_t n = ::pread(fd_, raw_.data(), raw_.size(), static_cast<off_t>(rawAt_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
      }
      raw_.resize(static_cast<std::size_t>(n));
      break;
    }
    rawUsed_ = 0;
    if (raw_.empty()) rawEnded_ = true;
    const std::uint64_t at = rawAt_, got = raw_.size();
    // Only the part past hashed_ is folded in, so after a Restart the stamp grows only when
    // reading reaches new bytes.
    if (at <= hashed_ && at + got > hashed_) {
      state_ = Fnv1a(std::string_view(raw_.data() + (hashed_ - at), at + got - hashed_), state_);
      hashed_ = at + got;
    }
    rawAt_ += got;
    return true;
  }

  // The next piece of the file, uncompressed, into `plain` (empty at the file's end); false
  // with `error`.
  bool Uncompressed(std::string* plain, std::string* error) {
    if (rawUsed_ == raw_.size() && !rawEnded_ && !ReadRaw(error)) return false;
    const std::size_t left = raw_.size() - rawUsed_;
    plain->clear();
    // With no input left, the decompressor is still called if the last step filled its piece,
    // since it may hold output it had no room for.
    if (left == 0 && !outputFull_) return true;
    if (form_.compression == Compression::kNone) {
      plain->assign(raw_.data() + rawUsed_, left);
      rawUsed_ = raw_.size();
      return true;
    }
    plain->resize(kPieceBytes);
    std::size_t made = 0;
    if (form_.compression == Compression::kGzip) {
      z_.next_in = reinterpret_cast<Bytef*>(raw_.data() + rawUsed_);
      z_.avail_in = static_cast<uInt>(left);
      z_.next_out = reinterpret_cast<Bytef*>(plain->data());
      z_.avail_out = static_cast<uInt>(plain->size());
      // Z_BUF_ERROR only means no progress with this input and room, so it counts as a member
      // still open, not as damage.
      const int r = inflate(&z_, Z_NO_FLUSH);
      rawUsed_ = raw_.size() - z_.avail_in;
      made = plain->size() - z_.avail_out;
      if (r == Z_STREAM_END) {
        // Members one after another (as `cat a.gz b.gz` makes) are one text.
        inMember_ = false;
        inflateReset(&z_);
      } else if (r != Z_OK && r != Z_BUF_ERROR) {
        *error = "is not a whole gzip file: " + std::string(z_.msg != nullptr ? z_.msg : "damaged");
        return false;
      } else {
        inMember_ = true;
      }
    } else {
      ZSTD_inBuffer in{raw_.data() + rawUsed_, left, 0};
      ZSTD_outBuffer out{plain->data(), plain->size(), 0};
      const std::size_t r = ZSTD_decompressStream(zstd_, &out, &in);
      if (ZSTD_isError(r)) {
        *error = std::string("is not a whole zstd file: ") + ZSTD_getErrorName(r);
        return false;
      }
      rawUsed_ += in.pos;
      made = out.pos;
      // A nonzero result means the frame is unfinished or output is still held.
      inMember_ = r != 0;
    }
    outputFull_ = made == plain->size();
    plain->resize(made);
    return true;
  }

  // Decodes the next piece onto the window; `ended_` at the text's end.
  bool More(std::string* error) {
    std::string plain;
    if (!Uncompressed(&plain, error)) return false;
    // The text ends only when the file is used up and this step made nothing. An open member or
    // frame, or bytes of an unconverted character, then make that end an error.
    const bool nothingLeft = rawEnded_ && rawUsed_ == raw_.size();
    if (plain.empty() && nothingLeft) {
      if (inMember_) {
        *error = std::string("is not a whole ") +
                 (form_.compression == Compression::kGzip ? "gzip" : "zstd") +
                 " file: it ends before its data does";
        return false;
      }
      if (!pending_.empty()) {
        *error =
            "line " + std::to_string(line_) + ": the file ends inside a character of " + Encoding();
        return false;
      }
      ended_ = true;
      return true;
    }
    // Without a named encoding, two bytes are gathered to look for a UTF-16 mark; otherwise the
    // bytes pass through as UTF-8, unconverted.
    if (!sniffed_) {
      // A byte-order mark of UTF-16 says how the text is written.
      pending_ += plain;
      plain.clear();
      if (pending_.size() < 2 && !nothingLeft) return true;
      sniffed_ = true;
      const auto b0 = static_cast<unsigned char>(pending_.size() > 0 ? pending_[0] : 0);
      const auto b1 = static_cast<unsigned char>(pending_.size() > 1 ? pending_[1] : 0);
      if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        form_.encoding = "UTF-16";
        if (!StartIconv(form_.encoding, error)) return false;
      } else {
        plain.swap(pending_);
      }
    }
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      Append(plain);
      return true;
    }
    pending_ += plain;
    // Room for twice the input plus 16, doubled on E2BIG while keeping what was already written.
    std::string out(pending_.size() * 2 + 16, '\0');
    char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
      if (iconv(cd_, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        const std::size_t used = static_cast<std::size_t>(to - out.data());
        out.resize(out.size() * 2);
        to = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      if (errno == EINVAL) break;  // a character cut by the piece's end: kept for the next
      // Any other failure is an unconvertible byte. Its line is line_ plus the newlines converted
      // so far in this piece, and its position counts uncompressed bytes from 1: with decodedIn_
      // at 100 and the byte 5 into pending_, it is "at byte 106".
      const std::size_t used = static_cast<std::size_t>(to - out.data());
      const std::size_t at = decodedIn_ + static_cast<std::size_t>(in - pending_.data());
      const auto lines = static_cast<std::size_t>(std::count(out.data(), out.data() + used, '\n'));
      *error = "line " + std::to_string(line_ + lines) + ": the byte " +
               Hex(static_cast<unsigned char>(*in)) + " (at byte " + std::to_string(at + 1) +
               ") is no character of " + Encoding();
      return false;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    const std::size_t consumed = static_cast<std::size_t>(in - pending_.data());
    decodedIn_ += consumed;
    pending_.erase(0, consumed);
    Append(out);
    return true;
  }

  void Append(std::string_view text) {
    line_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    window_.append(text);
  }

  std::string Encoding() const { return form_.encoding.empty() ? "UTF-8" : form_.encoding; }

  FileForm form_;
  int fd_ = -1;
  std::size_t rawSize_ = 0;
  std::uint64_t rawAt_ = 0;  // the file's bytes read
  bool rawEnded_ = false;
  std::vector<char> raw_;
  std::size_t rawUsed_ = 0;  // of raw_, taken by the decompressor
  // The number of the file's first bytes folded into state_.
  std::uint64_t hashed_ = 0;
  std::uint64_t state_ = Fnv1a({});
  z_stream z_{};
  bool gzipOpen_ = false;
  ZSTD_DCtx* zstd_ = nullptr;
  bool inMember_ = false;    // a gzip member or zstd frame begun and not ended
  bool outputFull_ = false;  // the last step filled its piece: more may wait in the decompressor
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  // True once the start has been checked for a mark, or from the outset when an encoding was
  // named.
  bool sniffed_ = false;
  std::string pending_;        // uncompressed bytes not yet converted
  std::size_t decodedIn_ = 0;  // uncompressed bytes converted, for messages
  std::size_t line_ = 1;       // the line the window's end stands on
  std::string window_;         // the decoded text from start_
  std::size_t start_ = 0;
  bool ended_ = false;
  std::string failed_;
};

}  // namespace

// The open is non-blocking and only a regular file's head is read, so a pipe or device is judged
// by its name alone. A named encoding is tried with iconv_open, so an unknown one fails here
// rather than at reading.
bool FormOf(const std::string& path, const std::string& named, FileForm* form, std::string* error) {
  form->name = path;
  form->encoding = named;
  // Names and encodings people write for UTF-8 need nothing done.
  if (EqualsNoCase(named, "utf-8") || EqualsNoCase(named, "utf8")) form->encoding.clear();
  unsigned char head[4] = {0, 0, 0, 0};
  ssize_t got = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
  }
  if (EndsWithNoCase(path, ".gz") || (got >= 2 && head[0] == 0x1F && head[1] == 0x8B)) {
    form->compression = Compression::kGzip;
  } else if (EndsWithNoCase(path, ".zst") || (got >= 4 && head[0] == 0x28 && head[1] == 0xB5 &&
                                              head[2] == 0x2F && head[3] == 0xFD)) {
    form->compression = Compression::kZstd;
  }
  // E.g. "a.csv.gz" leaves "a.csv" as the name its format is judged by.
  for (const char* end : {".gz", ".zst"}) {
    if (EndsWithNoCase(form->name, end)) form->name.resize(form->name.size() - std::strlen(end));
  }
  // Only plain files with no named encoding are checked. A zero byte beside a nonzero one in the
  // first two is taken as UTF-16 with no mark and refused.
  if (form->compression == Compression::kNone && form->encoding.empty() && got >= 2) {
    if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)) {
      form->encoding = "UTF-16";
    } else if ((head[0] != 0 && head[1] == 0) || (head[0] == 0 && head[1] != 0)) {
      *error =
          "looks like UTF-16 without a byte-order mark: give --encoding UTF-16LE (or "
          "UTF-16BE), or save it as UTF-8";
      return false;
    }
  }
  if (!form->encoding.empty()) {
    const iconv_t cd = iconv_open("UTF-8", form->encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      *error = "the encoding " + form->encoding +
               " is not known (latin1, windows-1252, utf-16le, utf-16be ... as iconv names them)";
      return false;
    }
    iconv_close(cd);
  }
  return true;
}

// Null with `error` when Open fails; otherwise reading starts at byte 0.
std::unique_ptr<DecodedText> OpenDecoded(const std::string& path, const FileForm& form,
                                         std::string* error) {
  auto text = std::make_unique<Decoded>();
  if (!text->Open(path, form, error)) return nullptr;
  return text;
}

}  // namespace kestgagv::sources::reading
