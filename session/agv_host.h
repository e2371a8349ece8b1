// The command-line host's live chart for the assign-graph-variables sheet: a chart definition
// loaded from a chart file, changed by the sheet, printed back as JSON.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/create_data.h"
#include "session/script.h"
#include "session/session.h"

namespace kestgagv::session {

// The chart the host keeps: a definition over the dataset, with the chart's own flags.
class LiveChart : public CtCreateData {
 public:
  LiveChart(int primary, DsKestDictionary* dictionary);
  // Reads a chart file's JSON; false with `error` quoting what is wrong.
  bool Load(const std::string& text, const std::string& name, std::string* error);
  // The chart as the chart file form (without the constructor flags).
  std::string ToJson() const;
  // A host's replaced chart may be of another kind, so the primary role is read with it.
  int IsPrimaryAttribute(CtChartAttribute attr) override { return attr == primary_ ? 1 : 0; }

  int detachWarning = 0;
  int pivotData = 0;

 private:
  CtChartAttribute primary_;
};

// Plays a script on the sheet over the chart file and prints the chart; the exit status.
// `chartPath` empty: the bundled demo chart.
int RunAgv(const SessionOptions& options, const std::string& chartPath,
           const std::vector<Action>& actions, const std::string& scriptName, std::ostream& out,
           std::ostream& err);

// A chart over the bundled sample, for the demo.
extern const char* const kDemoChart;
extern const char* const kDemoScript;

}  // namespace kestgagv::session
