#pragma once

#include <QString>
#include <stdexcept>

namespace plenwick {

// A failure that stops writing an output (and with it the run): the text the page shows.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A write that failed, with the system's reason alone ("No space left on device"): the
// file written is a temporary one, so the caller names the file it was making.
class WriteFailure : public OutputError {
public:
    using OutputError::OutputError;
};

} // namespace plenwick
