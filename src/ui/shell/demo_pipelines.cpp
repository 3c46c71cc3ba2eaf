#include "ui/shell/demo_pipelines.h"

#include "ui/shell/assets.h"

using namespace Qt::StringLiterals;

namespace plenwick {

QString demoShareUid(const QString &pipelineId)
{
    return QString::fromLatin1((pipelineId + u":1"_s).toUtf8().toBase64());
}

QString DemoPipeline::document() const
{
    return QString::fromUtf8(readAsset(documentAsset));
}

const std::vector<DemoPipeline> &etlDemos()
{
    static const std::vector<DemoPipeline> demos = {
        { u"Spotify Tracks Demo 1"_s,
            u"This pipeline automatically organizes tracks by genre. Each genre will be displayed "
            "in a separate sheet containing the 30 most popular tracks."_s,
            demoShareUid(u"z-AYKz"_s), u"samples/etl_demo_1.json"_s,
            { u"tracks.csv"_s, u"tracks.xlsx"_s } },
    };
    return demos;
}

} // namespace plenwick
