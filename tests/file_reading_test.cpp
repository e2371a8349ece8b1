// Data files as people keep them: UTF-16 from a spreadsheet, Latin-1 named with --encoding,
// gzip and zstd, semicolons and tabs in a .csv, blank lines above the header; and each refusal
// said in words.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "sources/dataset.h"

namespace kestgagv::sources {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder made by mkdtemp. The reading options set with SetFileReading are
// reset after every test.
class FileReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kestgagv-reading-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so name holds the real path after it returns.
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    // Without this reset, an encoding or delimiter set by one test would carry into the next.
    SetFileReading({});
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (fs::path(dir_) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Gzip(const std::string& text) {
    // The buffer is sized to deflate's worst case plus room for the gzip header and trailer, so a
    // single Z_FINISH call finishes the stream.
    std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
    z_stream z{};
    // Window bits 15 + 16 ask zlib for a gzip wrapper instead of a zlib one.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the number of bytes written, so the resize trims the buffer to the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }
  static std::string Zstd(const std::string& text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    // ZSTD_compress at level 3 returns the compressed size, which the resize keeps.
    out.resize(ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3));
    return out;
  }
  // The dataset's first text column's texts and the sum of its first number column.
  static std::pair<std::string, double> Read(const DatasetResult& r) {
    std::string texts;
    double sum = 0;
    // Only the first non-scale column's levels are joined with |. Scale columns are summed while
    // the running sum is still 0, and NaN cells count as 0. For kText this gives klein|groß and 1
    // + 2 + 3 = 6.
    for (const data::Column& c : r.dataset.cases->Columns()) {
      if (!c.IsScale() && texts.empty()) {
        for (const std::string& l : c.levels) texts += (texts.empty() ? "" : "|") + l;
      } else if (c.IsScale() && sum == 0) {
        for (double v : c.values) sum += std::isnan(v) ? 0 : v;
      }
    }
    return {texts, sum};
  }

  std::string dir_;
};

// Every file in the tests below must read back to this text: two text levels and numbers summing
// to 6.
const std::string kText = "Größe,Wert\nklein,1\ngroß,2\nklein,3\n";

TEST_F(FileReadingTest, EncodingsAndCompressionReadAsUtf8) {
  // Writes UTF-16 little-endian after a byte-order mark: each character's low byte, then its high
  // byte. Every character here fits in 16 bits.
  const std::string utf16 = [] {
    std::string out = "\xFF\xFE";
    for (const char32_t c : std::u32string(U"Größe,Wert\nklein,1\ngroß,2\nklein,3\n")) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
    return out;
  }();
  // Each file must decode to kText. The last one is two gzip streams placed back to back, which
  // must read as one text.
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
  } kFiles[] = {
      {"plain.csv", kText, ""},
      {"sheet.csv", utf16, ""},
      {"latin.csv",
       "Gr\xF6\xDF"
       "e,Wert\nklein,1\ngro\xDF,2\nklein,3\n",
       "latin1"},
      {"cp.csv",
       "Gr\xF6\xDF"
       "e,Wert\nklein,1\ngro\xDF,2\nklein,3\n",
       "windows-1252"},
      {"data.csv.gz", Gzip(kText), ""},
      {"data.csv.zst", Zstd(kText), ""},
      {"named-wrong.csv", Gzip(kText), ""},  // gzip found by its first bytes
      {"both.csv.gz", Gzip(utf16), ""},      // UTF-16 inside gzip
      {"twice.csv.gz", Gzip("Größe,Wert\nklein,1\n") + Gzip("groß,2\nklein,3\n"), ""},
  };
  for (const auto& f : kFiles) {
    SetFileReading({f.encoding, 0});
    const DatasetResult r = LoadDataset(Write(f.name, f.bytes));
    ASSERT_TRUE(r.ok) << f.name << ": " << r.error;
    // The header's first name must keep its non-ASCII letters after decoding.
    EXPECT_EQ(r.dataset.variables[0].name, "Größe") << f.name;
    EXPECT_EQ(Read(r), std::make_pair(std::string("klein|groß"), 6.0)) << f.name;
  }
}

TEST_F(FileReadingTest, RefusalsSayWhatToDo) {
  // Each refusal is matched by a substring of its message. The first file is built with an
  // explicit length of 8, so its zero bytes are kept. In the ascii case, a,b\n and 1,x\n take
  // bytes 0 to 7 and 2, takes 8 and 9, so the bad byte sits at index 10, reported as byte 11.
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
    const char* error;
  } kFiles[] = {
      {"le.csv", std::string("a\0,\0b\0\n\0", 8), "",
       "looks like UTF-16 without a byte-order mark"},
      {"x.csv", kText, "klingon", "the encoding klingon is not known"},
      {"cut.csv.gz", Gzip(kText).substr(0, 20), "", "is not a whole gzip file"},
      {"bad.csv.zst", "\x28\xB5\x2F\xFD garbage", "", "is not a whole zstd file"},
      {"ascii.csv", "a,b\n1,x\n2,\xE9\n", "ascii",
       "line 3: the byte 0xE9 (at byte 11) is no character of ascii"},
      {"latin.csv",
       "Gr\xF6\xDF"
       "e,b\n1,2\n",
       "", "or its encoding given (--encoding latin1"},
  };
  for (const auto& f : kFiles) {
    SetFileReading({f.encoding, 0});
    const DatasetResult r = LoadDataset(Write(f.name, f.bytes));
    EXPECT_FALSE(r.ok) << f.name;
    EXPECT_NE(r.error.find(f.error), std::string::npos) << f.name << ": " << r.error;
  }
}

TEST_F(FileReadingTest, DelimitersFoundOrGivenAndBlankLinesAboveTheHeader) {
  const std::string semi = Write("semi.csv", "name;value\nred;1\nblue;2\n");
  // Without a delimiter given, semicolons are detected and a note reports it.
  DatasetResult r = LoadDataset(semi);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Read(r), std::make_pair(std::string("red|blue"), 3.0));
  ASSERT_FALSE(r.notes.empty());
  EXPECT_NE(r.notes[0].find("its cells are parted by semicolons"), std::string::npos) << r.notes[0];
  // Commas that part consistently stay the delimiter; a delimiter given is taken as given.
  r = LoadDataset(Write("commas.csv", "a,b\n\"x;y\",1\nz,2\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notes.empty());
  // Forcing a comma on the semicolon file gives one column, since no line holds a comma.
  SetFileReading({"", ','});
  r = LoadDataset(semi);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.dataset.variables.size(), 1u);
  SetFileReading({"", '|'});
  r = LoadDataset(Write("pipes.csv", "a|b\n1|2\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.dataset.variables.size(), 2u);
  // Back to the defaults, where tabs are detected without being given.
  SetFileReading({});
  r = LoadDataset(Write("tabs.csv", "a\tb\n1\t2\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.dataset.variables.size(), 2u);
  // Blank lines above the header hold nothing; the lines of a fault count them.
  r = LoadDataset(Write("blank.csv", "\n\na,b\n1,2\n3,4,5\n"));
  EXPECT_EQ(r.error,
            (fs::path(dir_) / "blank.csv").string() + ": line 5: 3 fields where the header has 2");
}

// A compressed file larger than a stretch, with a column that turns to text near its end: the
// reading starts again from the file's beginning and keeps every earlier cell.
TEST_F(FileReadingTest, ACompressedFileReadAgainFromItsStart) {
  // Row kRows - 2 holds the only text cell, so the late column reads as numbers until near the
  // end.
  std::string text = "id,late\n";
  constexpr int kRows = 1500000;
  for (int i = 0; i < kRows; ++i) {
    text += std::to_string(i) + "," + (i == kRows - 2 ? std::string("x") : std::to_string(i % 5)) +
            "\n";
  }
  // More than 12 MiB of text, which the test relies on to exceed one stretch and force the reading
  // to start again.
  ASSERT_GT(text.size(), std::size_t{12} << 20);
  for (const char* name : {"big.csv.gz", "big.csv.zst"}) {
    const std::string bytes = std::string(name).ends_with(".gz") ? Gzip(text) : Zstd(text);
    const DatasetResult r = LoadDataset(Write(name, bytes));
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    ASSERT_EQ(r.dataset.cases->Rows(), std::size_t{kRows}) << name;
    const data::Column& late = *r.dataset.cases->Find("late");
    EXPECT_FALSE(late.IsScale()) << name;
    // Both the text cell and an early cell survive the switch: row 7 holds 7 % 5 = 2, now kept as
    // the level "2".
    EXPECT_EQ(late.levels[late.codes[kRows - 2]], "x") << name;
    EXPECT_EQ(late.levels[late.codes[7]], "2") << name;
    // id stays a number column, and its last row is kRows - 1.
    EXPECT_EQ(r.dataset.cases->Find("id")->values[kRows - 1], kRows - 1) << name;
    EXPECT_FALSE(r.dataset.stamp.empty());
  }
}

}  // namespace
}  // namespace kestgagv::sources
