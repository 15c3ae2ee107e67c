/*
 * Owns one ODBC handle so that exactly one object frees it. Copying is deleted, and a move hands
 * the handle over, leaving the source null so that its destructor frees nothing.
 */
#pragma once

#include <sql.h>

#include <utility>

namespace qeltraq::odbc {

// Sole owner of one ODBC handle of the given type; frees it on destruction.
template <SQLSMALLINT HandleType> class Handle {
  public:
    Handle() = default;
    explicit Handle(SQLHANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        // Without this check, a self-move would free the handle in Reset and then take back the
        // null just left behind.
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~Handle() { Reset(); }

    SQLHANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    void Reset() {
        if (handle_ != nullptr) {
            SQLFreeHandle(HandleType, std::exchange(handle_, nullptr));
        }
    }

  private:
    SQLHANDLE handle_ = nullptr;
};

} // namespace qeltraq::odbc
