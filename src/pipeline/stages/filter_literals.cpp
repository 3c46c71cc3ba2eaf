#include "pipeline/stages/filter_literals.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

bool anyKeyStartsWith(const Variables &variables, const QString &prefix)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (it.key().startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

FilterLiterals::FilterLiterals(const Variables &variables) : m_keyPrefix(u"#filter:"_s)
{
    // Variable ids never hold "#", but a hand-made document might: then lengthen the
    // prefix until no run variable can be shadowed.
    while (anyKeyStartsWith(variables, m_keyPrefix))
        m_keyPrefix.prepend(u'#');
}

QString FilterLiterals::literal(const QString &text)
{
    if (m_keyPrefix.isEmpty())
        return u'"' + text + u'"';
    QString key = m_keyPrefix + QString::number(m_bound.size());
    m_bound.emplace_back(key, text);
    return u"VAR(\""_s + key + u"\")"_s;
}

void FilterLiterals::addTo(Variables &variables) const
{
    for (const auto &[key, text] : m_bound)
        variables.insert(key, Value(text));
}

} // namespace plenwick
