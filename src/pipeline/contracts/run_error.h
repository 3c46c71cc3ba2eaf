#pragma once

#include <QString>
#include <stdexcept>

namespace plenwick {

// A failure that stops a run, carrying the short text the run dialog shows.
class RunError : public std::runtime_error {
public:
    explicit RunError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A stage that would pass one of the run's limits (RunLimits). Its text says what the stage
// asked for; the run puts the stage's number and name in front, since a long pipeline may
// hold several stages that could have asked.
class RunLimitError : public RunError {
public:
    using RunError::RunError;
};

} // namespace plenwick
