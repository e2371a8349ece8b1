#include "host/services.h"

#include <filesystem>

namespace kestgagv {

namespace {
// Per thread: a host may run each sheet on a thread of its own, with its own services.
thread_local HostServices* g_current = nullptr;

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}
}  // namespace

HostServices::HostServices() : help_(std::make_unique<RecordingHelpService>()) {
  std::error_code ec;
  tempDirectory_ = WithSeparator(std::filesystem::temp_directory_path(ec).string());
  if (ec) tempDirectory_ = "/tmp/";
}

void HostServices::setTempDirectory(std::string dir) {
  tempDirectory_ = WithSeparator(std::move(dir));
}

HostServices& HostServices::Current() {
  if (g_current == nullptr) {
    // A host that installs nothing still gets working services for the thread.
    thread_local HostServices fallback;
    return fallback;
  }
  return *g_current;
}

ScopedHostServices::ScopedHostServices() : previous_(g_current) {
  g_current = &services_;
}
ScopedHostServices::~ScopedHostServices() {
  g_current = previous_;
}

PathService* PathFactory::getPathInstance(int) {
  static PathService service;
  return &service;
}

}  // namespace kestgagv
