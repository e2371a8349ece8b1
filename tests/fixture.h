// Shared test fixture: a fresh desktop (scripted responder) and fresh host services per test,
// and a check that every window made during the test was destroyed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "host/procedure.h"
#include "host/services.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "syntaxcheck/command_check.h"

namespace kestgagv::testing {

class HostTest : public ::testing::Test {
 protected:
  // Counted after the desktop exists, checked before it goes: its main window is not a leak.
  HostTest() { windowsBefore_ = ui::Window::LiveWindowCount(); }
  ~HostTest() override {
    EXPECT_EQ(ui::Window::LiveWindowCount(), windowsBefore_) << "a window outlived its test";
  }

  ui::ScriptedResponder& responder() { return *desktop_->scripted(); }
  SettingsStore& settings() { return services_->settings(); }

 private:
  int windowsBefore_ = 0;

 protected:
  ui::ScopedDesktop desktop_;
  ScopedHostServices services_;
};

// The tests' host: records what a dialog hands over and checks that it is a well-formed command.
class CheckedHost : public RecordingProcedureDialog {
 public:
  void RunSyntax(const char* syntax) override {
    RecordingProcedureDialog::RunSyntax(syntax);
    Check();
  }
  void PasteSyntax(const char* syntax) override {
    RecordingProcedureDialog::PasteSyntax(syntax);
    Check();
  }

 private:
  void Check() const {
    const CommandCheck c = CheckCommand(syntax);
    EXPECT_TRUE(c.ok) << "column " << c.column << ": " << c.what << "\n" << syntax;
  }
};

// A folder of the running test's own, removed with it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem)
      : path_(std::filesystem::temp_directory_path() /
              ("kestgagv-" + stem + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A host test whose temporary directory is a scratch folder and whose data stamps are set, as
// the dialogs that keep files and remembered definitions need.
class ScratchHostTest : public HostTest {
 protected:
  explicit ScratchHostTest(const std::string& stem, const char* stamp = "1") : scratch_(stem) {
    services_->setTempDirectory(scratch_.path().string());
    RegString(KestRegRef("kestwin"), "DataLoadTime", "") = stamp;
    RegString(KestRegRef("kestwin"), "DataChangeTime", "") = stamp;
  }
  ScratchFolder scratch_;
};

// Switches LC_NUMERIC to a decimal-comma locale for its lifetime.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) {
        active_ = true;
        break;
      }
    }
  }
  ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace kestgagv::testing
