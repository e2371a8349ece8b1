// The host's procedure dialog: receives the finished command and the dialog's end.
#pragma once

#include <string>
#include <vector>

namespace kestgagv {

class KestProcedureDialog {
 public:
  virtual ~KestProcedureDialog() = default;
  virtual void RunSyntax(const char* syntax) = 0;
  virtual void PasteSyntax(const char* syntax) = 0;
  virtual void OnDialogDestroyed(int code) = 0;
  virtual void EndDialog(int code) = 0;
  virtual void SetTitle(const std::string& title) = 0;
};

// Records what the dialog handed over; used by the command-line host and the tests.
class RecordingProcedureDialog : public KestProcedureDialog {
 public:
  enum class Handed { kNone, kRun, kPaste };

  void RunSyntax(const char* syntax) override { Hand(Handed::kRun, syntax); }
  void PasteSyntax(const char* syntax) override { Hand(Handed::kPaste, syntax); }
  void OnDialogDestroyed(int code) override { destroyedCodes.push_back(code); }
  void EndDialog(int code) override { endCodes.push_back(code); }
  void SetTitle(const std::string& t) override { title = t; }

  bool Ended() const { return !endCodes.empty(); }

  Handed handed = Handed::kNone;
  std::string syntax;
  int handCount = 0;
  std::string title;
  std::vector<int> endCodes;
  std::vector<int> destroyedCodes;

 private:
  void Hand(Handed how, const char* text) {
    handed = how;
    syntax = text ? text : "";
    ++handCount;
  }
};

}  // namespace kestgagv
