#pragma once

#include "ui/kit/list_tile.h"

namespace plenwick {

struct PipelineDetail;

// One pipeline of the narrow list: a red error icon in front when it cannot run, the name in
// bold, the description below it (at most 3 lines) and a chevron. Its key is the pipeline's
// id; "valid" tells tests which it is.
class PipelineTile : public ListTile {
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid CONSTANT)
public:
    PipelineTile(const PipelineDetail &detail, bool valid, QWidget *parent = nullptr);

    bool isValid() const { return m_valid; }

private:
    bool m_valid;
};

// The red round "!" in front of a pipeline that cannot run (objectName "invalid_icon").
QWidget *makeInvalidPipelineIcon(QWidget *parent = nullptr);

} // namespace plenwick
