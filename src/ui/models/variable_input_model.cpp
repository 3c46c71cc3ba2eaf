/*
 * Collects the values a run's variables need before it starts. The constructor brings the config's
 * variables in line with the pipeline's and fixes which ones to ask for; after that, value(),
 * store() and savable() work on the share's presets in a shared run and on the config's variables
 * otherwise. The config is held by shared pointer, so each stored value is at once visible to its
 * other holders.
 */
#include "ui/models/variable_input_model.h"

#include "platform/number_text.h"
#include "ui/models/date_formula.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The variable a key belongs to: the part before the first "->".
QString variableIdOf(const QString &key)
{
    // "a->b->c" belongs to "a"; a key without an arrow is the id itself.
    const qsizetype arrow = key.indexOf(u"->"_s);
    return arrow < 0 ? key : key.left(arrow);
}

const TableColumn *variableWithId(const PipelineDetail &detail, const QString &id)
{
    for (const ColumnPtr &variable : detail.input.variables) {
        if (variable->id == id)
            return variable.get();
    }
    return nullptr;
}

} // namespace

// None means the share has no entry for the key, which is what makes a variable required; a null
// entry counts as a preset with empty text.
std::optional<QString> presetText(const Share &share, const QString &key)
{
    if (!share.variables.is_object())
        return std::nullopt;
    const auto found = share.variables.find(key.toStdString());
    if (found == share.variables.end())
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_null())
        return QString();
    // Other JSON values become their JSON text: the number 5 gives "5", true gives "true".
    return QString::fromStdString(found->dump());
}

VariableInputState::VariableInputState(
    const PipelineDetail &detail, std::shared_ptr<RuntimeConfig> config) :
    m_detail(detail),
    m_config(std::move(config))
{
    QSet<QString> ids;
    for (const ColumnPtr &variable : m_detail.input.variables)
        ids.insert(variable->id);
    // Keys of variables the pipeline no longer has are dropped, while side keys such as "id->..."
    // stay with their variable. Variables without a value are then added as empty, so later
    // lookups by id find an entry.
    OrderedMap<QString> kept;
    for (const auto &[key, value] : m_config->variables) {
        if (ids.contains(variableIdOf(key)))
            kept.set(key, value);
    }
    for (const ColumnPtr &variable : m_detail.input.variables) {
        if (!kept.contains(variable->id))
            kept.set(variable->id, QString());
    }
    m_config->variables = std::move(kept);
    if (!m_config->share) {
        m_requiredVars = m_config->variables;
        return;
    }
    // Decided once, here: a variable stays in the list after store() has given it a preset, so its
    // field does not vanish while the user types.
    for (const ColumnPtr &variable : m_detail.input.variables) {
        if (!presetText(*m_config->share, variable->id))
            m_requiredVars.set(variable->id, QString());
    }
}

std::vector<VariableInputState::Entry> VariableInputState::entries() const
{
    std::vector<Entry> entries;
    for (const auto &[key, value] : m_requiredVars) {
        // Side keys hold extra settings of a variable and get no field of their own.
        if (key.contains(u"->"_s))
            continue;
        for (const ColumnPtr &variable : m_detail.input.variables) {
            if (variable->id == key) {
                entries.push_back({ key, variable, value });
                break;
            }
        }
    }
    return entries;
}

std::optional<QString> VariableInputState::value(const QString &key) const
{
    if (m_config->share)
        return presetText(*m_config->share, key);
    if (const QString *found = m_config->variables.find(key))
        return *found;
    return std::nullopt;
}

void VariableInputState::store(const QString &key, const QString &text)
{
    if (!m_config->share) {
        m_config->variables.set(key, text);
        return;
    }
    Json &preset = m_config->share->variables;
    // Presets that are not an object, such as null, cannot take a key and are replaced by an empty
    // one.
    if (!preset.is_object())
        preset = Json::object();
    preset[key.toStdString()] = text.toStdString();
}

void VariableInputState::storeDate(const QString &key, const QString &formula)
{
    store(key, formula);
    // The flag is derived from the same formula and stored beside it, so the two must be written
    // together.
    store(withTimeKey(key), withTimeFlag(formula));
}

bool VariableInputState::savable() const
{
    // Only the variables asked for are checked; the share's own presets are taken as they are.
    if (m_config->share) {
        for (const auto &[key, initial] : m_requiredVars) {
            const TableColumn *variable = variableWithId(m_detail, key);
            if (variable && !acceptable(*variable, value(key)))
                return false;
        }
        return true;
    }
    for (const ColumnPtr &variable : m_detail.input.variables) {
        if (!acceptable(*variable, value(variable->id)))
            return false;
    }
    return true;
}

bool VariableInputState::hasOptions(const TableColumn &variable)
{
    return variable.options && !variable.options->isEmpty();
}

bool VariableInputState::acceptable(
    const TableColumn &variable, const std::optional<QString> &value)
{
    if (!value)
        return false;
    // A stored value the options no longer hold shows no choice, so it cannot count.
    if (hasOptions(variable) && !variable.options->contains(*value))
        return false;
    switch (variable.type) {
    case ColumnType::text:
        return !value->isEmpty();
    case ColumnType::number:
        return parseDecimal(*value).has_value();
    case ColumnType::date:
        // Any stored text will do for a date, even an empty one.
        return true;
    }
    return false;
}

bool VariableInputState::isNumberCharacter(QChar c)
{
    // Judges single characters only; whether the whole text is a number is left to parseDecimal()
    // in acceptable().
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-';
}

} // namespace plenwick
