#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/share.h"

#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace plenwick {

class ServicePack;

// The share link of a pipeline: the product site, "/share/" and the pipeline's uid.
QString shareLinkOf(const QString &uid);
// The product site the links start with; start-up sets the deployment's.
void setShareLinkSite(QString productSite);

// The date formula's "->wt" flag: "TRUE" for an exact date with a time of day.
QString dateWithTimeFlag(const QString &formula);

// The share-link settings of a pipeline (objectName "share_link_config"), editing `share` in
// place: the switch (key "enable_share"), the link with "Copy", the input type with the row
// count of a fixed empty table (key "empty_rows_input"), clone, and a card per variable that
// a visitor enters or that takes a predefined value. It saves nothing itself.
class ShareLinkConfig : public QWidget {
    Q_OBJECT
public:
    ShareLinkConfig(std::shared_ptr<Share> share, const PipelineDetail &detail, bool wide,
        QWidget *parent = nullptr);

    const Share &share() const { return *m_share; }

private:
    void rebuild();
    void dropFocus();
    QWidget *variableCard(const ColumnPtr &variable, QWidget *parent);

    std::shared_ptr<Share> m_share;
    PipelineDetail m_detail;
    bool m_wide;
    bool m_copied = false;
    bool m_saveHint = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

QWidget *makeShareLinkConfig(
    std::shared_ptr<Share> share, const PipelineDetail &detail, ServicePack &pack, bool wide);

} // namespace plenwick
