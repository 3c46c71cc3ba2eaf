/*
 * Prepares and edits the mapping from file columns to input columns. The constructor trims the
 * saved mapping once against the pipeline's columns and the file's headers, fills the gaps by
 * name, and builds the list of file columns. From then on the setters write through entry()
 * straight into the run's shared settings, while readers go through mapping(), which adds nothing.
 * The static functions decide from the variables where the page leads next.
 */
#include "ui/models/column_matcher_model.h"

#include "pipeline/model/enum_names.h"
#include "ui/models/choice_labels.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The order counts: invalidOpsFor keeps it, and fittingRule takes the first rule left for a type
// as its default.
constexpr std::array<InvalidOp, 7> allInvalidOps
    = { InvalidOp::stop, InvalidOp::skip, InvalidOp::setEmpty, InvalidOp::setZero, InvalidOp::stopD,
          InvalidOp::skipD, InvalidOp::setEmptyD };

// A rule that fits the type, or the type's first one; none for a type without rules.
std::optional<InvalidOp> fittingRule(ColumnType type, std::optional<InvalidOp> saved)
{
    const std::vector<InvalidOp> rules = invalidOpsFor(type);
    if (rules.empty())
        return std::nullopt;
    if (saved && std::find(rules.begin(), rules.end(), *saved) != rules.end())
        return saved;
    return rules.front();
}

} // namespace

QString columnTypeName(ColumnType type)
{
    const std::string_view name = enumName(type);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

std::vector<InvalidOp> invalidOpsFor(ColumnType type)
{
    std::vector<InvalidOp> rules;
    for (InvalidOp op : allInvalidOps) {
        if (type != ColumnType::text && invalidOpInfo(op).columnType == type)
            rules.push_back(op);
    }
    return rules;
}

ColumnMatcherState::ColumnMatcherState(
    const PipelineDetail &detail, std::shared_ptr<RuntimeConfig> config, QStringList headerNames) :
    m_config(std::move(config)),
    m_sourceColumns(std::move(headerNames))
{
    const qsizetype n = m_sourceColumns.size();
    QSet<QString> inputIds;
    for (const ColumnPtr &column : detail.input.columns)
        inputIds.insert(column->id);
    OrderedMap<MapColumnConfig> kept;
    for (const auto &[id, mapping] : m_config->mapColumnConfig) {
        if (inputIds.contains(id))
            kept.set(id, mapping);
    }
    // With three headers, index 2 stays and 3 becomes -1; enable is left as saved.
    for (auto &[id, mapping] : kept) {
        // A negative index other than -1 could only come from a damaged store.
        if (mapping.fileIndex >= n || mapping.fileIndex < 0)
            mapping.fileIndex = -1;
    }
    QStringList lowerHeaders;
    for (const QString &header : m_sourceColumns)
        lowerHeaders.append(header.toLower());
    for (const ColumnPtr &column : detail.input.columns) {
        // A saved mapping is not matched by name again, even at -1, so a column left without a
        // file column stays that way.
        if (MapColumnConfig *saved = kept.find(column->id)) {
            saved->invalidOp = fittingRule(column->type, saved->invalidOp);
            continue;
        }
        MapColumnConfig mapping;
        mapping.invalidOp = fittingRule(column->type, std::nullopt);
        // Headers id, PRICE, price and a column named Price give index 1. Without a match the
        // mapping is still stored, with the defaults of MapColumnConfig and the fitting rule.
        const qsizetype match = lowerHeaders.indexOf(column->name.toLower());
        if (match >= 0) {
            mapping.enable = true;
            mapping.fileIndex = match;
        }
        kept.set(column->id, mapping);
    }
    m_config->mapColumnConfig = std::move(kept);
    m_fileColumns.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString &header = m_sourceColumns[i];
        // The id is the header's position from 0 as text, which setFileColumn parses back; an
        // empty third header shows as Column 2.
        const QString name = header.isEmpty() ? u"Column %1"_s.arg(i) : header;
        m_fileColumns.push_back(
            std::make_shared<TableColumn>(name, ColumnType::text, QString::number(i)));
    }
}

ColumnPtr ColumnMatcherState::selectedFileColumn(const QString &columnId) const
{
    const int64_t index = mapping(columnId).fileIndex;
    if (index < 0 || index >= qsizetype(m_fileColumns.size()))
        return nullptr;
    return m_fileColumns[size_t(index)];
}

MapColumnConfig ColumnMatcherState::mapping(const QString &columnId) const
{
    const MapColumnConfig *found = m_config->mapColumnConfig.find(columnId);
    return found ? *found : MapColumnConfig();
}

MapColumnConfig &ColumnMatcherState::entry(const QString &columnId)
{
    // Adds a default mapping on first use, so the setters also work for an id that has none yet.
    if (MapColumnConfig *found = m_config->mapColumnConfig.find(columnId))
        return *found;
    return m_config->mapColumnConfig.set(columnId, MapColumnConfig());
}

void ColumnMatcherState::setEnable(const QString &columnId, bool on)
{
    entry(columnId).enable = on;
}

void ColumnMatcherState::setFileColumn(const QString &columnId, const QString &fileColumnId)
{
    // A failed parse returns 0, a valid index, so ok has to be checked or a bad id would select
    // the first file column.
    bool ok = false;
    const qlonglong index = fileColumnId.toLongLong(&ok);
    entry(columnId).fileIndex = ok && index >= 0 && index < m_sourceColumns.size() ? index : -1;
}

void ColumnMatcherState::setInvalidOp(const QString &columnId, InvalidOp op)
{
    entry(columnId).invalidOp = op;
}

bool ColumnMatcherState::previewEnabled(const QString &columnId) const
{
    return mapping(columnId).fileIndex >= 0;
}

bool ColumnMatcherState::everyVariableProvided(
    const PipelineDetail &detail, const RuntimeConfig &config)
{
    if (!config.share)
        return detail.input.variables.empty();
    const Json &preset = config.share->variables;
    for (const ColumnPtr &variable : detail.input.variables) {
        if (!preset.is_object() || !preset.contains(variable->id.toStdString()))
            return false;
    }
    return true;
}

MatcherNextStep ColumnMatcherState::nextStep(
    const PipelineDetail &detail, const RuntimeConfig &config)
{
    // Missing variables come first, so a test run is marked ready only once none has to be asked
    // for.
    if (!everyVariableProvided(detail, config))
        return MatcherNextStep::variableInput;
    return config.isTest ? MatcherNextStep::markTestReady : MatcherNextStep::runDialog;
}

} // namespace plenwick
