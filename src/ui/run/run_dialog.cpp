#include "ui/run/run_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/push_widget.h"
#include "ui/models/variable_input_model.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

OrderedMap<QString> runVariablesOf(const RuntimeConfig &config)
{
    if (!config.share)
        return config.variables;
    OrderedMap<QString> variables;
    if (config.share->variables.is_object()) {
        for (const auto &[key, value] : config.share->variables.items()) {
            const QString name = QString::fromStdString(key);
            variables.set(name, presetText(*config.share, name).value_or(QString()));
        }
    }
    return variables;
}

QString variableLines(const PipelineDetail &detail, const OrderedMap<QString> &variables)
{
    QStringList lines;
    for (const ColumnPtr &variable : detail.input.variables) {
        const QString *value = variables.find(variable->id);
        lines.append(u"%1: %2"_s.arg(variable->name, value ? *value : u"(none)"_s));
    }
    return lines.join(u'\n');
}

} // namespace

RunDialogStandIn::RunDialogStandIn(const PipelineDetail &detail, const RuntimeConfig &config,
    std::vector<TableRow> rows, QWidget *parent) :
    QWidget(parent),
    m_name(detail.name), m_rows(std::move(rows)), m_variables(runVariablesOf(config))
{
    setObjectName(u"run_dialog"_s);
    // Read by tests and by whoever inspects the open dialog.
    setProperty("rowCount", rowCount());
    setProperty("pipelineName", m_name);
    // As wide as a narrow window allows, at most 420.
    setMaximumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    auto *title = new QLabel(m_name, this);
    title->setObjectName(u"run_dialog_title"_s);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    auto *text
        = new QLabel(u"%1 rows are ready. The stages, their progress and the output files will be "
                     "here."_s.arg(rowCount()),
            this);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    if (!detail.input.variables.empty()) {
        auto *variables = new QLabel(variableLines(detail, m_variables), this);
        variables->setObjectName(u"run_dialog_variables"_s);
        variables->setWordWrap(true);
        variables->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(variables);
    }
    auto *close = makeButton(u"Close"_s, ButtonVariant::text, this);
    close->setObjectName(u"close_button"_s);
    connect(close, &QPushButton::clicked, this, [this] { closeRoute(this); });
    column->addWidget(close, 0, Qt::AlignRight);
}

QCoro::Task<QVariant> openRunDialog(QWidget *context, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config, std::vector<TableRow> rows, ServicePack &, bool,
    std::optional<int>, bool)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return QVariant();
    RouteOptions options;
    options.kind = RouteKind::dialog;
    options.dismissible = false;
    const RuntimeConfig noSettings;
    co_return co_await navigator->push(
        new RunDialogStandIn(detail, config ? *config : noSettings, std::move(rows)), options);
}

} // namespace plenwick
