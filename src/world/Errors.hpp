// The program's own error types. Each carries the text the user sees in the error box
// (window) or on stderr (command line). Thrown by the logic, caught where a user event enters.
#pragma once

#include <stdexcept>
#include <string>

namespace morvale {

class MorvaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input that cannot be used, found before any work starts: a value, a plan, a store or a picture
// that the user named. The command line exits with 2 for these and with 1 for failures during
// the work (a disk that fills, a file that cannot be written).
class InputError : public MorvaleError {
public:
    using MorvaleError::MorvaleError;
};

// Text typed into a numeric field that is not a whole decimal number.
class ConversionError : public InputError {
public:
    explicit ConversionError(const std::string& text);
};

// Integer division by zero, e.g. a patch count of 0.
class DivisionByZeroError : public MorvaleError {
public:
    DivisionByZeroError();
};

// A floating-point quotient whose divisor is zero while its numerator is not.
class FloatDivisionByZeroError : public MorvaleError {
public:
    FloatDivisionByZeroError();
};

// A picture file that cannot be opened or decoded.
class PictureError : public InputError {
public:
    using InputError::InputError;
    static PictureError CannotOpen(const std::string& fileName);
    static PictureError NotValid();
};

// A file that could not be written in full; the old file, if any, is untouched.
class FileWriteError : public MorvaleError {
public:
    FileWriteError(const std::string& fileName, const std::string& reason);
};

} // namespace morvale
