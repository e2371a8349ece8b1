// An engine's address as messages show it: whatever its password holds, none of it.
#include <gtest/gtest.h>

#include "sources/engine.h"

namespace kestgagv::sources {
namespace {

// Whatever the password holds, including /, ?, an escaped @ or @ itself up to the last @ before
// the host, it shows as ***, as does a password query parameter; an address without a password
// passes unchanged.
TEST(EngineUrls, ThePasswordNeverShows) {
  const struct {
    const char* url;
    const char* shown;
  } kUrls[] = {
      {"clickhouse://default:s3cret@db:8123/default", "clickhouse://default:***@db:8123/default"},
      {"clickhouse://default:wr/ong?pw@db:8123/default",
       "clickhouse://default:***@db:8123/default"},
      {"clickhouse://u:a@b/c?d@db:8123/x", "clickhouse://u:***@db:8123/x"},
      {"postgresql://me:p%40ss@db/sales", "postgresql://me:***@db/sales"},
      {"postgresql://me@db/sales?password=x/y&sslmode=require",
       "postgresql://me@db/sales?password=***&sslmode=require"},
      {"postgresql://db/sales", "postgresql://db/sales"},
      {"clickhouse://db:8123/default", "clickhouse://db:8123/default"},
  };
  for (const auto& c : kUrls) EXPECT_EQ(ShownUrl(c.url), c.shown) << c.url;
}

}  // namespace
}  // namespace kestgagv::sources
