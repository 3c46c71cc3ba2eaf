#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

// What the four entries of a landing page do; the narrow list and the wide list's empty state
// differ only in these and in the key of "Create a New Pipeline".
struct LandingActions {
    QString createKey;
    std::function<void()> create;
    std::function<void()> openTutorial;
    std::function<void()> loadSample;
    std::function<void()> openAllSamples;
    // Hears the entry's event name before the entry acts; may be empty.
    std::function<void(const QString &event)> logEvent;
};

// The landing page (objectName `objectName`): the four entries as text buttons under each
// other, centred; an entry without an action only logs its event.
QWidget *makeLanding(const QString &objectName, LandingActions actions);

} // namespace plenwick
