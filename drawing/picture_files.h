// A drawn chart or map as the file a person shares: Vega-Lite JSON as it is, or SVG, PNG, PDF or
// a self-contained HTML page drawn by the pinned vega and vega-lite (through node and the
// script `picture.mjs` beside them).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kestgagv::drawing {

enum class FileFormat { kVegaLite, kSvg, kPng, kPdf, kHtml };

// "svg", "png", "pdf", "html", "vl.json" (or "json", "vega-lite"); nullopt for another name.
std::optional<FileFormat> FormatNamed(std::string_view name);
// By the file's extension (`.vl.json` and `.json` are Vega-Lite, `.htm` is HTML); nullopt when
// it names none of them.
std::optional<FileFormat> FormatOfPath(std::string_view path);
// The formats' names, as messages list them.
const char* FormatNames();

struct FileRequest {
  FileFormat format = FileFormat::kVegaLite;
  double scale = 2;  // PNG: pixels per pixel of the picture, for sharp text
  int seconds = 0;   // the drawing is stopped after this long; 0: never
};

// The file's bytes. False with `error` saying what failed or what to install.
bool PictureFile(const nlohmann::json& spec, const FileRequest& request, std::string* bytes,
                 std::string* error);

// Sets the plot's width or height (pixels; 0 keeps the chart's own), in each facet's cell and
// above a caption as well.
void SetPlotSize(nlohmann::json& spec, double width, double height);

}  // namespace kestgagv::drawing
