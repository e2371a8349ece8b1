/*
 * Implements the shared helpers of the chart-definition interface: built-in records taken from a
 * table by mask or by name, an exact-name lookup over the source list that walks it, and turning
 * free text into a quoted command argument.
 */
#include "core/graph_data.h"

#include "host/syntax.h"
#include "host/text.h"

namespace kestgagv {

void CtGraphData::GetBuiltins(int builtinMask, VarList& out) {
  for (const BuiltinVariable& b : kBuiltins) {
    if ((static_cast<unsigned>(builtinMask) & b.flag) != 0) out.Append(MakeBuiltin(b, true));
  }
}

std::unique_ptr<VarSpec> CtGraphData::GetNamedBuiltin(const std::string& name) const {
  const BuiltinVariable* b = FindBuiltin(name);
  return b ? MakeBuiltin(*b, false) : nullptr;
}

// The lookup compares every record of the source list in turn, so its cost grows with the list;
// CtCreateData overrides it with its name index.
const VarSpec* CtGraphData::GetSourceVariable(const std::string& name) const {
  VarIterator it = GetVariableIterator();
  while (const VarSpec* v = it.Next()) {
    if (v->Name().str() == name) return v;
  }
  return nullptr;
}

void AppendSyntaxText(std::string& syntax, const std::string& text) {
  if (text.empty()) return;
  std::string buffer;
  std::size_t segment = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // The loop steps by whole UTF-8 sequences, so a byte inside a multibyte character is never
    // taken for a line break.
    const std::size_t len = Utf8SequenceLength(text, pos);
    const char c = text[pos];
    if (len == 1 && (c == '\r' || c == '\n')) {
      // The segment goes in before its marker, so a bare line feed keeps the text in order.
      buffer.append(text, segment, pos - segment);
      // A carriage return only closes the segment and is dropped; "a\r\nb" becomes a, backslash-n,
      // b.
      if (c == '\n') buffer += "\\n";
      segment = pos + 1;
    }
    pos += len;
  }
  buffer.append(text, segment, std::string::npos);
  syntax += KestSmartQuotedString(buffer).str();
}

}  // namespace kestgagv
