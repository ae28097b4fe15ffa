// The one error type of the program: a number, a source and a description. A step that
// fails throws it; the command that started the work catches it and shows the description
// (with the source as the message box title where the program says so).
// Plain C++ so that the engine can throw it too.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarnwick {

class AppError : public std::runtime_error {
public:
    AppError(std::int32_t number, std::string source, std::string description)
        : std::runtime_error(description),
          number_(number),
          source_(std::move(source)),
          description_(std::move(description)) {}

    std::int32_t number() const noexcept { return number_; }
    // UTF-8 texts.
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

}  // namespace tarnwick
