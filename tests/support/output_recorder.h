#pragma once

#include <QString>
#include <QStringList>

namespace plenwick {

// While it lives, every message of Qt's logging (qDebug, qWarning, ...) and every byte
// written to the standard error stream (file descriptor 2) is kept, so a test can show that
// no secret reached either. Messages still go on to the handler before it.
class OutputRecorder {
public:
    OutputRecorder();
    ~OutputRecorder();
    OutputRecorder(const OutputRecorder &) = delete;
    OutputRecorder &operator=(const OutputRecorder &) = delete;

    QStringList messages() const;
    // What reached the standard error stream so far.
    QString standardError() const;
    // The messages and lines of the standard error stream that contain any of the texts.
    QStringList containing(const QStringList &texts) const;

private:
    int m_savedError = -1;
    int m_captured = -1;
};

} // namespace plenwick
