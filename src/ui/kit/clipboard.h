#pragma once

#include <QString>
#include <memory>

namespace plenwick {

// The system clipboard, a seam start-up sets from its options (StartUpOptions.clipboard) so
// every screen layer reaches the same one; tests put in one that records.
class Clipboard {
public:
    virtual ~Clipboard();
    virtual void setText(const QString &text);
};

// The clipboard the pages write to; the system's until setClipboard replaces it.
Clipboard &clipboard();
// Start-up and tests set it; none restores the system's.
void setClipboard(std::shared_ptr<Clipboard> board);

} // namespace plenwick
