// What is kept of a dataset file: its dictionary between openings while its files are unchanged,
// and its cases in memory, one copy for all that draw from it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sources/dataset.h"

namespace kestgagv::sources {
namespace {

namespace fs = std::filesystem;

// Each test works in its own directory named with the process id and points KESTGAGV_CACHE_DIR at
// a cache folder inside it; TearDown unsets the variable and removes the directory.
class DictionaryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestgagv-dictionaries-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("KESTGAGV_CACHE_DIR", (dir / "cache").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KESTGAGV_CACHE_DIR");
    fs::remove_all(dir);
  }
  // Writes the bytes as given, replacing any earlier file of that name, and returns the full path.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Gives name:S for a scale variable and name:C for any other, each with a trailing space, as in
  // g:C y:S when:S .
  static std::string Kinds(const DictionaryResult& r) {
    std::string out;
    for (const DictionaryVariable& v : r.result.dataset.variables) {
      out += v.name + (v.type == kVarScale ? ":S " : ":C ");
    }
    return out;
  }
  fs::path dir;
};

// The rewrite keeps the byte count, since 2 becomes x, so only the content can show the change: y
// turns categorical and the stamp moves. An entry cut short is read past and written anew, so the
// next load hits the cache again.
TEST_F(DictionaryCacheTest, KeptWhileTheFileIsUnchangedAndReadAgainOtherwise) {
  const std::string csv = Write("d.csv", "g,y,when\na,1,2024-01-31\nb,2,2024-02-29\nb,3,\n");
  const DictionaryResult first = LoadDictionary(csv);
  ASSERT_TRUE(first.result.ok) << first.result.error;
  EXPECT_FALSE(first.cached);
  EXPECT_EQ(first.result.dataset.cases, nullptr) << "no cases are kept";
  EXPECT_TRUE(first.hasCases);
  EXPECT_EQ(first.rows, 3u);
  const DictionaryResult second = LoadDictionary(csv);
  ASSERT_TRUE(second.result.ok);
  EXPECT_TRUE(second.cached);
  EXPECT_EQ(Kinds(second), "g:C y:S when:S ");
  EXPECT_EQ(second.result.dataset.variables[2].format.Packed(),
            first.result.dataset.variables[2].format.Packed())
      << "the date format comes back";
  EXPECT_EQ(second.result.dataset.stamp, first.result.dataset.stamp);
  EXPECT_EQ(second.rows, 3u);
  // Rewritten at once with the same size: the clock may not have moved, the content has.
  Write("d.csv", "g,y,when\na,1,2024-01-31\nb,x,2024-02-29\nb,3,\n");
  const DictionaryResult changed = LoadDictionary(csv);
  EXPECT_FALSE(changed.cached);
  EXPECT_EQ(Kinds(changed), "g:C y:C when:S ");
  EXPECT_NE(changed.result.dataset.stamp, first.result.dataset.stamp);
  // A damaged entry is read past.
  for (const auto& entry : fs::directory_iterator(dir / "cache")) {
    std::ofstream(entry.path(), std::ios::binary) << "{\"version\": 1, \"files\": [";
  }
  const DictionaryResult damaged = LoadDictionary(csv);
  ASSERT_TRUE(damaged.result.ok);
  EXPECT_FALSE(damaged.cached);
  EXPECT_EQ(Kinds(damaged), "g:C y:C when:S ");
  EXPECT_TRUE(LoadDictionary(csv).cached);
}

// A dictionary that names its cases file is kept only while that file is unchanged: one more row
// in d.csv makes the next load miss and report 3 rows.
TEST_F(DictionaryCacheTest, ADictionarysEntryFollowsItsCasesFile) {
  Write("d.csv", "g,y\na,1\nb,2\n");
  const std::string json =
      Write("d.json", R"({"variables": [{"name": "g", "level": "categorical"}, {"name": "y"}],
                   "cases": "d.csv"})");
  EXPECT_EQ(LoadDictionary(json).rows, 2u);
  EXPECT_TRUE(LoadDictionary(json).cached);
  Write("d.csv", "g,y\na,1\nb,2\nc,3\n");
  const DictionaryResult more = LoadDictionary(json);
  EXPECT_FALSE(more.cached);
  EXPECT_EQ(more.rows, 3u);
  // A file that cannot be read is said so, and nothing is cached for it.
  EXPECT_FALSE(LoadDictionary((dir / "none.csv").string()).result.ok);
}

// After 300 distinct files the cache holds between 192 and 256 entries, and the newest file's
// entry is among them.
TEST_F(DictionaryCacheTest, TheCacheKeepsItsNewestEntriesOnly) {
  for (int i = 0; i < 300; ++i) LoadDictionary(Write("f" + std::to_string(i) + ".csv", "x\n1\n"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "cache")) ++entries;
  EXPECT_LE(entries, 256u);
  EXPECT_GE(entries, 192u);
  EXPECT_TRUE(LoadDictionary((dir / "f299.csv").string()).cached);
}

// One store is shared per file: column names match without regard to case, columns asked for
// before come along when new ones are added, a name that is no column does not force another read,
// and a changed file gives a new store while earlier holders keep theirs.
TEST_F(DictionaryCacheTest, CasesAreReadOnceAndSharedUntilTheFileChanges) {
  const std::string csv = Write("c.csv", "g,y,z\na,1,5\nb,2,6\n");
  std::string error;
  const std::vector<std::string> gy = {"g", "y"};
  auto first = SharedCases(csv, gy, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->Rows(), 2u);
  EXPECT_EQ(first->Find("z"), nullptr) << "only the columns asked for are read";
  EXPECT_EQ(SharedCases(csv, {"Y"}, &error), first) << "one copy for every holder";
  const auto asked = SharedCases(csv, {"g", "nosuch"}, &error);
  EXPECT_EQ(SharedCases(csv, {"nosuch"}, &error), asked)
      << "a name that is no column is not read for again and again";
  auto more = SharedCases(csv, {"z"}, &error);
  ASSERT_NE(more, nullptr) << error;
  EXPECT_NE(more->Find("g"), nullptr) << "what was asked before comes along";
  EXPECT_EQ(more->Find("z")->values, (data::CaseDoubles{5, 6}));
  EXPECT_EQ(SharedCases(csv, gy, &error), more);
  Write("c.csv", "g,y,z\na,1,5\nb,2,6\nc,3,7\n");
  auto changed = SharedCases(csv, gy, &error);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->Rows(), 3u);
  EXPECT_EQ(first->Rows(), 2u) << "a holder keeps what it was given";
  EXPECT_EQ(SharedCases((dir / "none.csv").string(), gy, &error), nullptr);
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// A file is read a stretch at a time, a pipe whole: both give what the text in memory gives,
// the content's stamp included, which the stretches hash as they come.
TEST_F(DictionaryCacheTest, AFileReadInStretchesAndAPipeGiveWhatTheTextGives) {
  std::string text = "id,note,x\n";
  for (int i = 0; i < 700000; ++i) {
    // x turns to text far in: the reading starts again, which a pipe must allow too.
    text += std::to_string(i) + (i % 1000 == 0 ? ",\"two\nlines\"," : ",n,") +
            (i == 600000 ? "x" : std::to_string(i % 13) + ".25") + "\n";
  }
  ASSERT_GT(text.size(), std::size_t{8} << 20);
  const std::string csv = Write("big.csv", text);
  const DatasetResult inMemory = ParseCsvDataset(text, csv);
  ASSERT_TRUE(inMemory.ok) << inMemory.error;
  const std::string fifo = (dir / "pipe.csv").string();
  // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
  // thread while LoadDataset reads.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
  const DatasetResult piped = LoadDataset(fifo);
  writer.join();
  const DatasetResult fromFile = LoadDataset(csv);
  for (const DatasetResult* read : {&piped, &fromFile}) {
    const DatasetResult& r = *read;
    ASSERT_TRUE(r.ok) << r.error;
    // The stamps must agree across the three readings, so the content's stamp does not depend on
    // how the bytes arrived.
    EXPECT_EQ(r.dataset.stamp, inMemory.dataset.stamp);
    const data::CaseStore& a = *r.dataset.cases;
    const data::CaseStore& b = *inMemory.dataset.cases;
    ASSERT_EQ(a.Rows(), 700000u);
    for (const char* name : {"id", "note", "x"}) {
      EXPECT_EQ(a.Find(name)->values, b.Find(name)->values) << name;
      EXPECT_EQ(a.Find(name)->codes, b.Find(name)->codes) << name;
      EXPECT_EQ(a.Find(name)->levels, b.Find(name)->levels) << name;
    }
  }
  // Levels follow first appearance: row 0 holds the quoted two-line note, so it comes before n,
  // and x, met at row 600000, is the last level of its column.
  EXPECT_EQ(inMemory.dataset.cases->Find("note")->levels,
            (std::vector<std::string>{"two\nlines", "n"}));
  EXPECT_EQ(inMemory.dataset.cases->Find("x")->levels.back(), "x");
}

}  // namespace
}  // namespace kestgagv::sources
