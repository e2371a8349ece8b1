// Host services the dialogs lean on: the settings store, the temporary directory and help.
// One HostServices object is current per process; a host (or a test) installs its own with
// ScopedHostServices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/geosets.h"
#include "host/registry.h"

namespace kestgagv {

namespace ui {
class Window;
}

// Shows help topics; the host decides what that means.
class HelpService {
 public:
  virtual ~HelpService() = default;
  // Main window, help file path, command (1: topic of a context id), context id twice, flags.
  virtual void ShowHelp(ui::Window* mainWindow, const std::string& path, int command, long id,
                        long id2, int flags) = 0;
};

struct HelpRequest {
  std::string path;
  int command = 0;
  long id = 0;
  long id2 = 0;
  int flags = 0;
};

// Keeps every request so that a host can report it and a test can check it.
class RecordingHelpService : public HelpService {
 public:
  void ShowHelp(ui::Window*, const std::string& path, int command, long id, long id2,
                int flags) override {
    requests.push_back(HelpRequest{path, command, id, id2, flags});
  }
  std::vector<HelpRequest> requests;
};

class HostServices {
 public:
  HostServices();
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  SettingsStore& settings() { return settings_; }
  // The host's temporary directory, ending in a path separator.
  const std::string& tempDirectory() const { return tempDirectory_; }
  void setTempDirectory(std::string dir);
  HelpService& help() { return *help_; }
  void setHelp(std::unique_ptr<HelpService> help) { help_ = std::move(help); }
  // The geosets the map dialogs offer; empty until the host gives its catalogue.
  const GeosetCatalogue& geosets() const { return geosets_; }
  void setGeosets(GeosetCatalogue geosets) { geosets_ = std::move(geosets); }

  static HostServices& Current();

 private:
  friend class ScopedHostServices;
  SettingsStore settings_;
  std::string tempDirectory_;
  std::unique_ptr<HelpService> help_;
  GeosetCatalogue geosets_;
};

// Installs a fresh HostServices for its lifetime and restores the previous one afterwards.
class ScopedHostServices {
 public:
  ScopedHostServices();
  ~ScopedHostServices();
  ScopedHostServices(const ScopedHostServices&) = delete;
  ScopedHostServices& operator=(const ScopedHostServices&) = delete;
  HostServices& operator*() { return services_; }
  HostServices* operator->() { return &services_; }

 private:
  HostServices services_;
  HostServices* previous_;
};

inline SettingsStore& Settings() {
  return HostServices::Current().settings();
}

// The host's path service: the temporary directory to which a file name is appended directly.
class PathService {
 public:
  std::string GetTempDirectory() const { return HostServices::Current().tempDirectory(); }
};

class PathFactory {
 public:
  static PathService* getPathInstance(int which);
};

}  // namespace kestgagv
