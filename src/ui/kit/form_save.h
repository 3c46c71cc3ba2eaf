#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace plenwick {

// What a form's save asks of the form once it is done.
enum class SaveResult {
    close, // saved: the form closes (a page frame only when it pops on save)
    stayOpen, // not saved: the save has told the user why, and the form waits for another try
};

using SaveCall = std::function<QCoro::Task<SaveResult>()>;

// Awaits a form's save for the sheets and page frames. An exception that escapes the save is
// a failure it did not report itself: it is logged, and the form stays open as for stayOpen.
QCoro::Task<SaveResult> runSave(SaveCall save);

// The save of a form that edits in place: calls onSave (when set), then the form closes.
QCoro::Task<SaveResult> closeAfter(std::function<void()> onSave);

} // namespace plenwick
