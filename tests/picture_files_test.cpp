// A picture file's kind from its name or --format, and the plot's size set where Vega-Lite
// reads it: on the chart, in a facet's cell, above a caption.
#include "drawing/picture_files.h"

#include <gtest/gtest.h>

namespace kestgagv::drawing {
namespace {

using nlohmann::json;

TEST(PictureFiles, KindByNameOrFormat) {
  const struct {
    const char* path;
    std::optional<FileFormat> kind;
  } kPaths[] = {
      {"chart.svg", FileFormat::kSvg},
      {"out/Chart.PNG", FileFormat::kPng},
      {"chart.pdf", FileFormat::kPdf},
      {"chart.html", FileFormat::kHtml},
      {"chart.htm", FileFormat::kHtml},
      {"chart.vl.json", FileFormat::kVegaLite},
      {"chart.json", FileFormat::kVegaLite},
      {"chart.txt", std::nullopt},
      {"svg", std::nullopt},
      {".png", std::nullopt},
      {"dir.png/chart", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kPaths) EXPECT_EQ(FormatOfPath(c.path), c.kind) << c.path;
  EXPECT_EQ(FormatNamed("PDF"), FileFormat::kPdf);
  EXPECT_EQ(FormatNamed("vl.json"), FileFormat::kVegaLite);
  EXPECT_EQ(FormatNamed("gif"), std::nullopt);
}

TEST(PictureFiles, SizeOfThePlot) {
  json plain = {{"mark", "bar"}, {"width", {{"step", 14}}}, {"height", 300}};
  SetPlotSize(plain, 500, 0);
  EXPECT_EQ(plain["width"], 500);
  EXPECT_EQ(plain["height"], 300) << "a height not given is the chart's own";

  json faceted = {{"facet", {{"column", {{"field", "k"}}}}}, {"spec", {{"width", 200}}}};
  SetPlotSize(faceted, 120, 90);
  EXPECT_EQ(faceted["spec"]["width"], 120);
  EXPECT_EQ(faceted["spec"]["height"], 90);
  EXPECT_FALSE(faceted.contains("width")) << "a facet's size is its cell's";

  json captioned = {{"vconcat",
                     {{{"mark", "bar"}, {"width", 300}, {"height", 300}},
                      {{"mark", "text"}, {"width", 300}, {"height", 14}}}}};
  SetPlotSize(captioned, 400, 250);
  EXPECT_EQ(captioned["vconcat"][0]["width"], 400);
  EXPECT_EQ(captioned["vconcat"][0]["height"], 250);
  EXPECT_EQ(captioned["vconcat"][1]["width"], 400) << "the caption as wide as the chart";
  EXPECT_EQ(captioned["vconcat"][1]["height"], 14);
}

}  // namespace
}  // namespace kestgagv::drawing
