#pragma once

#include "pipeline/model/ordered_map.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// What the variable page edits: the values of the pipeline's variables, as texts. In an own
// run they live in the run's settings; in a shared run the page asks only for the variables
// the share does not preset, and the answers go into the share's presets of this run.
class VariableInputState {
public:
    // One editor of the page: the key it stores under and the variable it edits.
    struct Entry {
        QString key;
        ColumnPtr variable;
        QString initialValue;
    };

    // Drops the values (and "->wt" companions) of deleted variables and gives every new
    // variable the empty text.
    VariableInputState(const PipelineDetail &detail, std::shared_ptr<RuntimeConfig> config);

    bool isShared() const { return m_config->share.has_value(); }
    // Key to the value shown at opening, in the page's order: the run's variables in an own
    // run, an empty text per open variable in a shared run.
    const OrderedMap<QString> &requiredVars() const { return m_requiredVars; }
    // The editors, in order: keys holding "->" have none.
    std::vector<Entry> entries() const;

    // The value under key where this run keeps it; none when there is none.
    std::optional<QString> value(const QString &key) const;
    void store(const QString &key, const QString &text);
    // A date value, with its with-time flag beside it.
    void storeDate(const QString &key, const QString &formula);

    // "Next" is offered once every variable the run asks for has an acceptable value: in an
    // own run each of the pipeline's, in a shared run each of those the page shows.
    bool savable() const;
    // A text needs a value, a number one that reads as a decimal number, a date any value;
    // a variable with options needs one of them.
    static bool acceptable(const TableColumn &variable, const std::optional<QString> &value);
    // The characters a number field lets through.
    static bool isNumberCharacter(QChar c);
    // The variable offers a drop-down of options instead of a text field.
    static bool hasOptions(const TableColumn &variable);

    const RuntimeConfig &config() const { return *m_config; }

private:
    PipelineDetail m_detail;
    std::shared_ptr<RuntimeConfig> m_config;
    OrderedMap<QString> m_requiredVars;
};

// The text of a share's preset, none when the share has no entry for the key.
std::optional<QString> presetText(const Share &share, const QString &key);

} // namespace plenwick
