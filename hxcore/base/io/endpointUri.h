// Endpoints as URIs.
#pragma once

#include "io/endpointName.h"

#include <vector>

namespace io::endpoint {

/// The parts of "scheme://user:password@host:port/path?name=value&name".
///
/// Texts are decoded and may hold any byte but NUL; a null one was absent, where "" was there and empty. What stands
/// behind "#" is no part of an endpoint and isn't kept.
struct Uri {
    struct Pair {
        plat::String name;
        plat::String value; ///< null without "="
    };

    plat::String scheme; ///< lower case; null if the text began with the authority
    plat::String user;
    plat::String password; ///< null unless there is a user
    plat::String host;     ///< without brackets
    int port = noPort;
    plat::String path; ///< with its leading "/"; null or ""  without
    std::vector<Pair> query;
};

/// Throws EndpointInvalid. Host and port are read as parseOptionalPort does.
Uri parseUri(const char* text, int defaultPort = noPort, int displayLimit = 0);

/// The text that parseUri reads as this record.
plat::String formatUri(const Uri& uri, int defaultPort = noPort, int displayLimit = 0);

} // namespace io::endpoint
