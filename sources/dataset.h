// Datasets of the command-line host: a JSON dictionary or a CSV file, and the bundled sample.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/case_store.h"
#include "data/csv_reader.h"
#include "host/dictionary.h"
#include "host/geosets.h"
#include "render/map_vegalite.h"

namespace kestgagv::sources {

struct Dataset {
  std::vector<DictionaryVariable> variables;
  std::string weight, filter;
  std::vector<std::string> reserved;
  // Derived from the content: the same data give the same stamp, changed data another one.
  std::string stamp;
  // A JSON dictionary's value labels by variable ("1" -> "Male"), and the CSV of its cases.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> valueLabels;
  // The order of a date variable's numeric dates ("01/02/2012"), where its dictionary gives it.
  std::vector<std::pair<std::string, data::DayOrder>> dateOrders;
  std::string casesPath;
  // Variables named otherwise than their column in the data (a CSV header that is no valid
  // name): the variable and the column, for statements that read the data themselves.
  std::vector<std::pair<std::string, std::string>> columns;
  // The cases, when the dataset has them (a CSV file, a dictionary that names its cases, the
  // bundled sample); null for a dictionary alone.
  std::unique_ptr<data::CaseStore> cases;
};

// The kind of dates a variable's format says it holds (DATEw, DATETIMEw.d, TIMEw.d), or kNone.
data::Temporal TemporalOf(const VarFormat& format);

// Puts the dictionary's variable labels on the columns of the cases, for the charts' titles.
void LabelColumns(Dataset& dataset);

struct DatasetResult {
  bool ok = false;
  std::string error;               // names the file and, where there is one, the line
  std::vector<std::string> notes;  // what was changed on reading, such as renamed columns
  Dataset dataset;
};

// How the files a host is given are read where nothing else says: their encoding (iconv's name;
// "" for UTF-8, or UTF-16 by its byte-order mark) and what parts a CSV file's cells (0: a comma,
// a tab for .tsv, or what the first lines show). The command line sets it from --encoding and
// --delimiter for every file it reads.
struct FileReading {
  std::string encoding;
  char delimiter = 0;
};
void SetFileReading(const FileReading& reading);
const FileReading& CurrentFileReading();

// `name` is the file's path: a dictionary's cases are found beside it.
struct LoadOptions {
  // Derive the content's stamp: the dialogs need it to tell a changed dataset; a summary does
  // not, and on millions of cases it costs a pass.
  bool stamp = true;
  // False: the cases are read and judged but not kept (a dictionary's pass).
  bool keepCases = true;
  // Read the cases of these variables only (and of the weight and filter); null: all. The
  // dictionary still lists every variable, but says nothing true of those not read.
  const std::vector<std::string>* columns = nullptr;
  // What parts the cells of a CSV text: ',' or, for a .tsv file, a tab.
  char separator = ',';
  // A file's encoding and delimiter, as the host was told (see FileReading).
  std::string encoding = CurrentFileReading().encoding;
  char delimiter = CurrentFileReading().delimiter;
  // The kind each CSV column must have, by position (JSON records' texts stay texts); none:
  // scale when every cell is a number.
  std::vector<std::optional<data::Column::Kind>> kinds;
  // How each CSV column, by position, is taken for dates (see data::CsvOptions).
  std::vector<data::DateRule> dates;
};

DatasetResult ParseJsonDataset(std::string_view text, const std::string& name,
                               const LoadOptions& options = {});
DatasetResult ParseCsvDataset(std::string_view text, const std::string& name,
                              const LoadOptions& options = {});
// Records: a JSON array of objects, or one object a line (NDJSON, `lines`). Their keys are the
// columns, in order of first appearance, named and labelled as CSV headers are; numbers are
// scale, texts and true or false categorical, null missing; a nested value is refused.
DatasetResult ParseJsonRecords(std::string_view text, const std::string& name, bool lines,
                               const LoadOptions& options = {});
// By extension: ".json" or ".csv".
DatasetResult LoadDataset(const std::string& path, const LoadOptions& options = {});
DatasetResult SampleDataset();

// A dataset file's dictionary without its cases (`result.dataset.cases` stays null), for a
// dialog, which needs nothing else. Kept in a cache (DictionaryCacheDirectory(), one entry a
// file) and taken from it while the file, and a dictionary's cases file, keep their size,
// modification time and the stamp of their ends, and the readers are those that wrote it; else
// read in one pass whose cases are dropped, and cached.
struct DictionaryResult {
  DatasetResult result;
  bool hasCases = false;  // the file has cases (a JSON dictionary may name none)
  std::size_t rows = 0;   // how many
  bool cached = false;    // taken from the cache
};
DictionaryResult LoadDictionary(const std::string& path);
// A file's cases, read once and shared, immutable, by all that hold them (a server's sheets and
// requests): the columns of `variables` (with the weight and filter), and those asked for
// before; a variable not asked for before is read with them in a new store. Read again once
// the file changed. Null with `error`.
std::shared_ptr<const data::CaseStore> SharedCases(const std::string& path,
                                                   const std::vector<std::string>& variables,
                                                   std::string* error);
// KESTGAGV_CACHE_DIR, else $XDG_CACHE_HOME/kestgagv/dictionaries, else
// ~/.cache/kestgagv/dictionaries; empty: no cache.
std::string DictionaryCacheDirectory();

struct GeosetsResult {
  bool ok = false;
  std::string error;  // names the file and the line
  GeosetCatalogue catalogue;
};

// {"geosets": [{"name": "Europe", "layers": ["Default", "Nations"]}, ...]}
GeosetsResult ParseGeosets(const std::string& text, const std::string& name);
GeosetsResult LoadGeosets(const std::string& path);
// A few real-world geosets, for hosts that give none.
GeosetCatalogue DefaultGeosets();
// The catalogue of a `--geosets` file, or the bundled one for an empty path.
GeosetsResult GeosetsAt(const std::string& path);
// Where the bundled geography is (npm's world-atlas and us-atlas); KESTGAGV_ATLAS_DIR overrides.
std::string AtlasDirectory();

// The geography a map is drawn on: the geoset's layer in the catalogue, its TopoJSON file read
// and checked; else why not, naming the geoset, layer or file.
struct GeographyResult {
  bool ok = false;
  std::string error;
  render::MapGeography geography;
};
GeographyResult LoadGeography(const GeosetCatalogue& catalogue, const std::string& geoset,
                              const std::string& layer);

// A map's point reference table: a CSV of key, longitude and latitude (a header row first).
// A table that cannot be read says why in `why`; the map is drawn without its points.
render::PointTable LoadPoints(const std::string& path);

// Puts the dataset into a dictionary; false when a name occurs twice.
bool FillDictionary(const Dataset& dataset, MemoryDictionary& dictionary);

}  // namespace kestgagv::sources
