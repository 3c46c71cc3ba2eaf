#pragma once

#include "ui/kit/list_tile.h"

#include <functional>
#include <vector>

namespace plenwick {

struct UnreadablePipeline;

// A stored pipeline whose document did not read: the red "!", "Unreadable pipeline" and its
// id below, and a "Delete" button ("delete_button"), the one thing that can be done with it.
// Its key is the id. An entry without an id has no button: nothing could name it to the store.
class UnreadablePipelineTile : public ListTile {
    Q_OBJECT
public:
    explicit UnreadablePipelineTile(const UnreadablePipeline &entry, QWidget *parent = nullptr);

    QString pipelineId() const { return m_id; }

Q_SIGNALS:
    void deletePressed();

private:
    QString m_id;
};

// One tile per entry, in order; Delete calls onDelete with the entry's id.
std::vector<UnreadablePipelineTile *> makeUnreadableTiles(
    const std::vector<UnreadablePipeline> &entries, std::function<void(QString id)> onDelete);

// What the list tells the user after a listing: that the store's list of pipelines did not
// read, and which pipelines did not; "" when everything read.
QString unreadableListingText(bool listUnreadable, const std::vector<UnreadablePipeline> &entries);

} // namespace plenwick
