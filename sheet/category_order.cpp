/*
 * Stores category-order settings as little-endian bytes: an 8-byte double, a 4-byte record count,
 * the current category and range, then one fixed-order record for each touched variable, with
 * texts ending in NUL. Decoding reads the same layout and keeps the complete records found before
 * any truncation. Applying copies each stored record onto the current variable at the same index,
 * provided that variable's name and type still match. The bytes travel between dialogs in fclo.tmp
 * in the services' temp directory.
 */
#include "sheet/category_order.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/file_io.h"
#include "host/services.h"

namespace kestgagv {

namespace {

// 256 << 20 is 268,435,456 bytes; a larger file reads as empty.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// Converting to uint32 keeps the two's-complement bits, which are written low byte first: 258
// becomes 02 01 00 00, and -1 becomes four FF bytes.
void PutInt(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& out, double v) {
  std::uint64_t u = 0;
  // The double's bit pattern is copied whole, then written low byte first like PutInt.
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}
void PutText(std::string& out, const std::string& text) {
  // A NUL inside a text would end it early on reading; it cannot come from a control.
  out.append(text.c_str());
  out += '\0';
}

// Each read checks the bytes that remain before it moves pos_ and advances only on success, so
// pos_ never passes the end and size minus pos_ cannot wrap.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool Int(std::int32_t* out) {
    if (bytes_.size() - pos_ < 4) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    *out = static_cast<std::int32_t>(u);
    return true;
  }
  bool Double(double* out) {
    if (bytes_.size() - pos_ < 8) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
      u |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 8;
    std::memcpy(out, &u, sizeof u);
    return true;
  }
  bool Text(std::string* out) {
    // The NUL ends the text and is consumed with it; a text without one fails.
    const std::size_t end = bytes_.find('\0', pos_);
    if (end == std::string_view::npos) return false;
    out->assign(bytes_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }
  bool Skip(std::size_t n) {
    if (bytes_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

bool ReadRecord(ByteReader& in, VarOrderRecord* r) {
  // The field order must match EncodeCategoryOrder's exactly. The chain stops at the first field
  // that is missing, leaving r partly filled.
  return in.Text(&r->name) && in.Int(&r->type) && in.Int(&r->sortBy) && in.Text(&r->sortByText) &&
         in.Int(&r->summaryFunction) && in.Double(&r->arg1) && in.Double(&r->arg2) &&
         in.Int(&r->ofVariable) && in.Text(&r->ofVariableName) && in.Text(&r->summarySyntax) &&
         in.Int(&r->ascending) && in.Int(&r->omitEmpty) && in.Int(&r->autoRange) &&
         in.Double(&r->rangeMin) && in.Double(&r->rangeMax) && in.Int(&r->index);
}

}  // namespace

// Records marked untouched are left out, so the count is known only after the loop.
std::string EncodeCategoryOrder(const std::vector<VarOrderRecord>& records,
                                std::int32_t currentCategory, std::int32_t currentRange) {
  std::string out;
  PutDouble(out, 1.0);
  PutInt(out, 0);  // the count, filled in below
  PutInt(out, currentCategory);
  PutInt(out, currentRange);
  std::int32_t count = 0;
  for (const VarOrderRecord& r : records) {
    if (r.untouched != 0) continue;
    PutText(out, r.name);
    PutInt(out, r.type);
    PutInt(out, r.sortBy);
    PutText(out, r.sortByText);
    PutInt(out, r.summaryFunction);
    PutDouble(out, r.arg1);
    PutDouble(out, r.arg2);
    PutInt(out, r.ofVariable);
    PutText(out, r.ofVariableName);
    PutText(out, r.summarySyntax);
    PutInt(out, r.ascending);
    PutInt(out, r.omitEmpty);
    PutInt(out, r.autoRange);
    PutDouble(out, r.rangeMin);
    PutDouble(out, r.rangeMax);
    PutInt(out, r.index);
    ++count;
  }
  std::string countBytes;
  PutInt(countBytes, count);
  // The count sits at byte offset 8, right after the leading double.
  out.replace(8, 4, countBytes);
  return out;
}

CategoryOrderState DecodeCategoryOrder(std::string_view bytes) {
  CategoryOrderState state;
  ByteReader in(bytes);
  std::int32_t count = 0;
  // The leading double is skipped without being checked. If any header field is short, the result
  // is a default state.
  if (!in.Skip(8) || !in.Int(&count) || !in.Int(&state.currentCategory) ||
      !in.Int(&state.currentRange)) {
    return CategoryOrderState{};
  }
  for (std::int32_t i = 0; i < count; ++i) {
    VarOrderRecord r;
    // A truncated record ends the list and keeps the records before it; a negative count reads
    // none.
    if (!ReadRecord(in, &r)) break;
    state.stored.push_back(std::move(r));
  }
  return state;
}

void ApplyCategoryOrder(const CategoryOrderState& state, std::vector<VarOrderRecord>& records,
                        std::int32_t* currentCategory, std::int32_t* currentRange) {
  bool categorical = false, other = false;
  for (const VarOrderRecord& s : state.stored) {
    // Stored records whose index is out of range, or whose variable there has another name or
    // type, are skipped.
    if (s.index < 0 || static_cast<std::size_t>(s.index) >= records.size()) continue;
    VarOrderRecord& r = records[s.index];
    if (r.name != s.name || r.type != s.type) continue;
    // The current display text and format code survive the copy; everything else comes from the
    // stored record.
    const std::string displayText = r.displayText;
    const long formatCode = r.formatCode;
    r = s;
    r.displayText = displayText;
    r.formatCode = formatCode;
    // Type 2 marks the category as restored, and any other type marks the range.
    r.untouched = 0;
    (r.type == 2 ? categorical : other) = true;
  }
  *currentCategory = categorical ? state.currentCategory : 0;
  *currentRange = other ? state.currentRange : 0;
}

// Path instance 0's temp directory with "fclo.tmp" appended directly.
std::string CategoryOrderPath() {
  return PathFactory::getPathInstance(0)->GetTempDirectory() + "fclo.tmp";
}

bool WriteCategoryOrderFile(const std::string& bytes) {
  std::string error;  // the file is a cache between dialogs: a failed write loses only orders
  return ReplaceFile(CategoryOrderPath(), bytes, &error);
}

std::string ReadCategoryOrderFile() {
  std::error_code ec;
  // A missing file, a size error or a file over the cap all read as empty, the same as an emptied
  // cache.
  const auto size = std::filesystem::file_size(CategoryOrderPath(), ec);
  if (ec || size > kMaxFileBytes) return {};
  std::ifstream in(CategoryOrderPath(), std::ios::binary);
  if (!in) return {};
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void EmptyCategoryOrderFile() {
  // Writes zero bytes; decoding them gives the default state.
  WriteCategoryOrderFile({});
}

}  // namespace kestgagv
