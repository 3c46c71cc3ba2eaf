/*
 * Shows stored pipelines that could not be read, as list rows and as a message.
 * `makeUnreadableTiles` makes a row for each entry and ties its delete signal to the caller's
 * callback, while `unreadableListingText` words the notice for the same entries. Both shorten ids
 * through `shownId` for display, but deleting uses the full id, since a shortened one would not
 * match what is stored.
 */
#include "ui/shell/unreadable_pipeline_tile.h"

#include "pipeline/services/pipeline_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/pressable.h"
#include "ui/shell/pipeline_tile.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Ids come from damaged documents and, on the server, from anyone's shared pipeline: a long
// one must not stretch the list or the message.
constexpr qsizetype shownIdLength = 40;
// Limits the ids written out in the message: with seven entries it names five and adds "and 2
// more".
constexpr size_t namedEntries = 5;

// An id of 40 characters is shown whole; one of 41 becomes its first 40 and an ellipsis.
QString shownId(const QString &id)
{
    if (id.isEmpty())
        return u"(no id)"_s;
    if (id.size() <= shownIdLength)
        return id;
    return id.left(shownIdLength) + u"\u2026"_s;
}

// Returns a button without a parent, for the tile to take as its trailing widget, or null for an
// empty id.
QWidget *deleteButton(const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    QPushButton *button = makeButton(u"Delete"_s, ButtonVariant::text);
    button->setObjectName(u"delete_button"_s);
    button->setToolTip(u"Delete pipeline"_s);
    return button;
}

} // namespace

UnreadablePipelineTile::UnreadablePipelineTile(const UnreadablePipeline &entry, QWidget *parent) :
    ListTile(u"Unreadable pipeline"_s, shownId(entry.id), makeInvalidPipelineIcon(),
        deleteButton(entry.id), parent),
    m_id(entry.id)
{
    setObjectName(entry.id);
    setCursor(Qt::ArrowCursor);
    // Only its delete button acts; the row itself is a text.
    makeUnpressable(this);
    setToolTip(u"This pipeline could not be read; it is kept as it is stored"_s);
    // The id is whatever the store holds, never markup.
    for (auto *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // Without an id there is no trailing button; the cast then gives null and nothing is
    // connected.
    if (auto *button = qobject_cast<QPushButton *>(trailing()))
        connect(button, &QPushButton::clicked, this, &UnreadablePipelineTile::deletePressed);
}

std::vector<UnreadablePipelineTile *> makeUnreadableTiles(
    const std::vector<UnreadablePipeline> &entries, std::function<void(QString id)> onDelete)
{
    std::vector<UnreadablePipelineTile *> tiles;
    for (const UnreadablePipeline &entry : entries) {
        // Made without a parent, so the caller must place each tile in a widget or delete it.
        auto *tile = new UnreadablePipelineTile(entry);
        // The id is copied into the handler because `entries` may be gone by the time the button
        // is pressed. With the tile as context, the connection ends when the tile does.
        QObject::connect(tile, &UnreadablePipelineTile::deletePressed, tile,
            [onDelete, id = entry.id] { onDelete(id); });
        tiles.push_back(tile);
    }
    return tiles;
}

QString unreadableListingText(bool listUnreadable, const std::vector<UnreadablePipeline> &entries)
{
    QStringList paragraphs;
    if (listUnreadable) {
        paragraphs.append(u"The saved list of pipelines could not be read. It is kept as it is; "
                          "the pipelines found without it are listed, and no pipeline can be "
                          "added until it reads again."_s);
    }
    if (!entries.empty()) {
        QStringList ids;
        for (size_t i = 0; i < entries.size() && i < namedEntries; ++i)
            ids.append(shownId(entries[i].id));
        QString named = ids.join(u", "_s);
        // `arg` works on this short piece alone, so a "%1" inside an id already in `named` is left
        // as it is.
        if (entries.size() > namedEntries)
            named += u" and %1 more"_s.arg(entries.size() - namedEntries);
        paragraphs.append(entries.size() == 1
                ? u"This pipeline could not be read: %1. It stays listed by its id, so that "
                  "you can delete it."_s.arg(named)
                : u"These pipelines could not be read: %1. They stay listed by their ids, so "
                  "that you can delete them."_s.arg(named));
    }
    return paragraphs.join(u"\n\n"_s);
}

} // namespace plenwick
