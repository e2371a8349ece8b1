// The engines OpenEngine knows, each in its own file.
#pragma once

#include <string>

#include "sources/engine.h"

namespace kestgagv::sources {

// Any libpq connection URI.
EngineResult OpenPostgresql(const std::string& url);
// clickhouse://[USER[:PASSWORD]@]HOST:PORT/DATABASE, over the HTTP interface.
EngineResult OpenClickhouse(const std::string& url);

}  // namespace kestgagv::sources
