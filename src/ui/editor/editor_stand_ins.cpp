/*
 * Builds two text-only screens: a centred label that counts the outputs of a pipeline, and a
 * pushed page that describes the output settings.
 */
#include "ui/editor/editor_stand_ins.h"

#include "ui/kit/push_widget.h"
#include "ui/shell/placeholder_page.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QWidget *note(const QString &key, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}

} // namespace

QWidget *makeOutputTab(const std::shared_ptr<PipelineDetail> &detail, bool)
{
    // The count is read once, when the label is made: three exports give "The 3 output files", and
    // a later change does not reach it.
    return note(u"output_tab"_s,
        u"The %1 output files of this pipeline will be here."_s.arg(detail->exports.size()));
}

QCoro::Task<void> openExportSettings(QWidget *context, bool wide, const StageContext &, ExportSave)
{
    co_await pushWidget(context, wide,
        new PlaceholderPage(u"Add output"_s,
            u"The settings of a new output file, its table and its columns will be here."_s));
}

} // namespace plenwick
