#pragma once

#include <stdexcept>

namespace qeltraq::odbc {

// Raised by the execute-and-discard operation; what() is the driver's text, several messages joined by
// line feeds, so that the caller can show it unchanged.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace qeltraq::odbc
