/*
 * Builds the message of each error type and hands it to the base class, whose what() returns it.
 */
#include "world/Errors.hpp"

namespace morvale {

// The quotes keep empty or blank input visible in the message.
ConversionError::ConversionError(const std::string& text)
    : InputError("'" + text + "' is not a valid integer value")
{
}

DivisionByZeroError::DivisionByZeroError() : MorvaleError("Division by zero") {}

FloatDivisionByZeroError::FloatDivisionByZeroError()
    : MorvaleError("Floating point division by zero")
{
}

// Both factories return the same type, so one handler for PictureError or InputError catches
// either.
PictureError PictureError::CannotOpen(const std::string& fileName)
{
    return PictureError("Cannot open file " + fileName);
}

PictureError PictureError::NotValid()
{
    return PictureError("Bitmap image is not valid");
}

FileWriteError::FileWriteError(const std::string& fileName, const std::string& reason)
    : MorvaleError("Cannot write file " + fileName + ": " + reason)
{
}

} // namespace morvale
