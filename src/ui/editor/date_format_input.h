#pragma once

#include "ui/editor/chips/chips_input.h"
#include "ui/models/date_format_input_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace plenwick {

class AdaptiveScaffold;
class ListTile;

// The date editor's controller: the chip controller, its cells made from the editor's
// FtCharBlocks.
using DtChipsInputEditingController = ChipsInputEditingController;

// The date editor's field (key "format_input"): one to six lines, focused when shown.
class DtChipsInput : public ChipsInput {
    Q_OBJECT
public:
    DtChipsInput(
        DtChipsInputEditingController *controller, ChipFieldHooks hooks, QWidget *parent = nullptr);
};

// One suggestion row (key "format_suggestion_<GROUP>"): the group name and its first
// token's sample; tapping it takes no focus from the field, Tab reaches it and Enter or
// Space on it taps it.
class FormatSuggestion : public QWidget {
    Q_OBJECT
public:
    FormatSuggestion(const QString &group, const QString &sample, QWidget *parent = nullptr);
    void setSample(const QString &sample);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_sample = nullptr;
};

using DateFormatSaved = std::function<void(const QString &dateTemplate, const QString &locale)>;

// The custom date format editor (key "date_format_input"): the template's fields as chips
// among typed text, the grey sample, and a suggestion per field group that inserts a field
// at the cursor. A chip's tap opens its group's variant sheet. "Save" hands back the
// template (each field as "{::token}") and the locale it was given.
class DateFormatInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString sample READ sample)
    Q_PROPERTY(QString savedTemplate READ savedTemplate)
public:
    DateFormatInput(bool wide, const QString &startTemplate, const QString &locale,
        DateFormatSaved onSave, QWidget *parent = nullptr);
    ~DateFormatInput() override;

    QString sample() const;
    QString savedTemplate() const { return m_state.saveTemplate(); }
    const DateFormatInputState &state() const { return m_state; }
    DtChipsInputEditingController *controller() const { return m_controller; }
    DtChipsInput *field() const { return m_field; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }

    // A suggestion row's tap: a new field of the group at the cursor.
    void insertField(int group);

private:
    void textListener();
    void showState();
    void openChip(int position);

    DateFormatInputState m_state;
    bool m_wide;
    DateFormatSaved m_onSave;
    DtChipsInputEditingController *m_controller = nullptr;
    DtChipsInput *m_field = nullptr;
    QLabel *m_sample = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
};

// The variant sheet of a field group: one row per variant, "3. Month as abbreviation";
// a pick goes to onSelect and closes the sheet.
QCoro::Task<void> showFormatSelectSheet(
    QWidget *context, std::function<void(const QString &token)> onSelect, int group);

// Opens the editor (a dialog when wide, else a page); completes when it closes.
QCoro::Task<void> openDateFormatInput(
    QWidget *context, bool wide, QString startTemplate, QString locale, DateFormatSaved onSave);

} // namespace plenwick
