#pragma once

#include <QString>
#include <optional>

namespace plenwick {

// The state of a test card whose button may be pressed again before an answer comes: only
// the newest press's outcome is shown, an earlier one that arrives late is dropped. A new
// press clears the old answer and failure, so an old result never stands for a new request.
template <typename Answer> class LatestRequest {
public:
    // A new press; its ticket goes with its outcome.
    int start()
    {
        m_answer.reset();
        m_error.clear();
        m_loading = true;
        return ++m_latest;
    }
    // False when a newer press has been made: the outcome is dropped.
    bool finish(int ticket, Answer answer)
    {
        if (ticket != m_latest)
            return false;
        m_answer = std::move(answer);
        m_loading = false;
        return true;
    }
    bool fail(int ticket, const QString &error)
    {
        if (ticket != m_latest)
            return false;
        m_error = error;
        m_loading = false;
        return true;
    }
    // Forgets everything, and drops whatever is still on its way.
    void reset()
    {
        ++m_latest;
        m_answer.reset();
        m_error.clear();
        m_loading = false;
    }

    const std::optional<Answer> &answer() const { return m_answer; }
    const QString &error() const { return m_error; }
    bool loading() const { return m_loading; }

private:
    int m_latest = 0;
    std::optional<Answer> m_answer;
    QString m_error;
    bool m_loading = false;
};

} // namespace plenwick
