#pragma once

#include <QProcess>
#include <QString>

namespace plenwick::test {

// Another running program of the same user with an output file in its own folder: this test
// suite's program started again, running only the holder test beside this class. It finds
// the output folder where this process would (the same temporary directory), writes the
// file `fileName` holding `content`, and then does what it is told until it is ended.
class OutputFolderHolder {
public:
    OutputFolderHolder(const QString &fileName, const QByteArray &content);
    ~OutputFolderHolder();
    OutputFolderHolder(const OutputFolderHolder &) = delete;
    OutputFolderHolder &operator=(const OutputFolderHolder &) = delete;

    // The file it wrote; empty when it could not.
    QString filePath() const { return m_filePath; }
    // Its own output folder.
    QString folder() const;
    qint64 processId() const { return m_processId; }

    // What start-up does there, and what its run dialog's "Done" does; each returns once
    // the holder has done it (false when it reported a failure or ended).
    bool startUp() { return tell("start"); }
    bool done() { return tell("done"); }

    // Ends it as a program ends: by itself, or killed.
    void quit();
    void kill();

private:
    bool tell(const QByteArray &command);
    QString readLine();

    QProcess m_process;
    QString m_filePath;
    qint64 m_processId = 0;
};

} // namespace plenwick::test
