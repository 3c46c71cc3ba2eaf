#pragma once

#include <QString>
#include <vector>

namespace plenwick {

// How an action tile draws its text and icon.
enum class TileLook {
    normal,
    muted, // grey: the action is not available
    danger, // red: the action destroys
};

// One tile of a pipeline's actions sheet. `icon` names one of the kit's icons.
struct ActionTile {
    QString text;
    QString icon;
    QString key;
    bool enabled = true;
    TileLook look = TileLook::normal;
};

// What the actions depend on: the pipeline can run, and the user is signed in.
struct PipelineActionState {
    bool valid = false;
    bool signedIn = false;
};

// The five actions of a stored pipeline in their order: Run (only a valid pipeline), Edit,
// Rename, Share (only while signed in; the text says why otherwise) and Delete.
std::vector<ActionTile> pipelineActionTiles(PipelineActionState state);

} // namespace plenwick
