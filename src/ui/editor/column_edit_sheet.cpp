/*
 * Builds the sheet that edits one table column or variable: its name, its type and, depending on
 * kind and type, a list of options or a date input format. The controls write straight into the
 * shared TableColumn; changed() then runs the owner's refresh, and sync() copies the record back
 * into the controls. Forms opened from the sheet run detached, holding the record by shared_ptr
 * and the sheet by QPointer, so a late result still reaches the record and only the redraw is
 * skipped. Save is allowed while the error text is empty.
 */
#include "ui/editor/column_edit_sheet.h"

#include "ui/editor/date_format_seam.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int nameMaxLength = 50;
constexpr int fieldSpacing = 20;

const QString dateNote = u"This setting only applies to CSV files or XLSX files where column "
                         "is plain text. If your input file is XLSX and the column type is date "
                         "already, you can ignore this setting."_s;

// Looks the label up by value. A type that has no entry gives an empty string, which sync() hands
// to the drop-down as it is.
QString typeLabel(ColumnType type)
{
    for (const ColumnTypeEntry &entry : columnTypeEntries()) {
        if (entry.value == type)
            return entry.label;
    }
    return {};
}

// Makes a flat button that looks like a link. The key becomes the object name, by which
// syncOptions() finds an option's button again. The colour is read from the scheme once, here, and
// name() writes it as #rrggbb, without alpha.
QPushButton *linkButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        u"QPushButton { color: %1; border: none; text-align: left; "
        "padding: 4px; }"_s.arg(QColor::fromRgba(currentColorScheme().primary).name()));
    return button;
}

// The small form of one option; `text` is its initial value.
QCoro::Task<void> editOptionText(
    QWidget *context, int width, QString text, std::function<void(const QString &)> onSave)
{
    // The text sits on the heap, shared by the builder and onSave: the field writes each edit into
    // it and Save reads it without having to find the widget. If the builder runs again, the new
    // field starts from what was typed so far.
    auto value = std::make_shared<QString>(text);
    const SheetBuilder builder = [value](QWidget *, const Refresh &) {
        auto *field = new OutlinedTextField({ .label = u"Option"_s });
        field->setObjectName(u"option_input"_s);
        field->setAccessibleName(u"Option"_s);
        field->setText(*value);
        QObject::connect(field, &OutlinedTextField::textChanged, field,
            [value](const QString &changed) { *value = changed; });
        return field;
    };
    SheetOptions options;
    options.width = width;
    options.maxHeight = 150;
    options.showDragHandle = true;
    // This lambda is a coroutine, so its captures live in the closure and not in the coroutine's
    // frame. They are read before any suspension; a co_await put ahead of onSave would make them
    // depend on the closure still being alive.
    options.onSave = [value, onSave](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        onSave(*value);
        co_return SaveResult::close;
    };
    // The argument true stands where showEditDialog passes ctx.wide, so an option's form has the
    // same layout in both cases. Awaiting here also keeps the local builder alive while the sheet
    // is open.
    co_await showAdaptiveBottomSheet(builder, context, true, std::move(options));
}

// Awaits the caller's save in a frame of its own, which outlives the sheet's options.
QCoro::Task<SaveResult> saveThenClose(ColumnSave onSave, QWidget *content)
{
    // If the caller's save throws, the exception leaves through this co_await and close is not
    // returned.
    co_await onSave(content);
    co_return SaveResult::close;
}

} // namespace

const std::vector<ColumnTypeEntry> &columnTypeEntries()
{
    // Built on the first call and shared from then on, so the reference stays valid. The labels
    // also serve as keys: the drop-down reports the chosen label and the sheet finds the type by
    // it, so two entries must not share one.
    static const std::vector<ColumnTypeEntry> entries = {
        { ColumnType::text, u"text"_s },
        { ColumnType::number, u"number"_s },
        { ColumnType::date, u"date"_s },
    };
    return entries;
}

// Creates all rows once, whatever the kind and type, and leaves it to the sync() at the end to
// show or hide them. The record and context are moved into the members first, so the body has to
// read m_column and m_ctx, not the parameters.
ColumnEditSheet::ColumnEditSheet(std::shared_ptr<TableColumn> column, EditKind kind,
    StageContext ctx, std::function<void()> refresh, QWidget *parent) :
    QWidget(parent),
    m_column(std::move(column)), m_kind(kind), m_ctx(std::move(ctx)), m_refresh(std::move(refresh))
{
    setObjectName(u"column_edit_sheet"_s);
    const QString kindText = editKindText(kind);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, fieldSpacing, 0, 0);
    layout->setSpacing(fieldSpacing);

    m_name = new OutlinedTextField(
        { .label = kindText + u" name"_s, .maxLength = nameMaxLength }, this);
    m_name->setObjectName(u"edit_name_input"_s);
    m_name->setAccessibleName(kindText + u" name"_s);
    // Filled before the connection below is made, so opening the sheet does not run the edit
    // handler and call the owner's refresh from a half-built sheet.
    m_name->setText(m_column->name);
    layout->addWidget(m_name);
    connect(m_name, &OutlinedTextField::textChanged, this, [this](const QString &text) {
        m_column->name = text;
        // Must come before changed(): the refresh brings Save in line with m_error, so the message
        // has to be up to date by then.
        recomputeError();
        changed();
    });

    m_type = new OutlinedDropdown(kindText + u" type"_s, this);
    m_type->setObjectName(u"edit_type_input"_s);
    m_type->setAccessibleName(kindText + u" type"_s);
    QStringList labels;
    for (const ColumnTypeEntry &entry : columnTypeEntries())
        labels.append(entry.label);
    m_type->setItems(labels);
    // A tap opens the list without taking the focus from the name.
    m_type->comboBox()->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_type);
    connect(m_type, &OutlinedDropdown::chosen, this, [this](const QString &label) {
        for (const ColumnTypeEntry &entry : columnTypeEntries()) {
            if (entry.label == label)
                m_column->type = entry.value;
        }
        // A choice of type drops the stored format and locale. Going from date to text and back to
        // date therefore starts with an empty format, which the selector opens as General.
        m_column->format.clear();
        m_column->locale.clear();
        changed();
    });

    m_selectRow = new QWidget(this);
    auto *selectLayout = new QHBoxLayout(m_selectRow);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    selectLayout->addWidget(new QLabel(u"Select from options"_s, m_selectRow), 1);
    m_select = new SwitchButton(m_selectRow);
    m_select->setObjectName(u"enable_var_select"_s);
    m_select->setAccessibleName(u"Select from options"_s);
    m_select->setCheckable(true);
    selectLayout->addWidget(m_select);
    layout->addWidget(m_selectRow);
    connect(m_select, &QAbstractButton::toggled, this, [this](bool on) {
        // Stops when the record already agrees with the switch. Without this, a toggle to on with
        // a list of two options in place would replace it by an empty one.
        if (on == m_column->options.has_value())
            return;
        // An empty list means that selection is on with no options yet; no list at all means it is
        // off. Switching off thus discards the options entered so far.
        if (on)
            m_column->options = QStringList();
        else
            m_column->options.reset();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        changed();
    });

    m_formatRow = new QWidget(this);
    auto *formatLayout = new QHBoxLayout(m_formatRow);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->addWidget(new QLabel(u"Input format:"_s, m_formatRow), 1);
    m_format = linkButton(u"input_format"_s, m_formatRow);
    m_format->setAccessibleName(u"Input format:"_s);
    formatLayout->addWidget(m_format);
    layout->addWidget(m_formatRow);
    connect(m_format, &QPushButton::clicked, this, [this] {
        // The selector may report after the sheet has been destroyed. Its callbacks share the
        // record and write to it regardless, and call changed() only if the sheet still exists.
        QPointer self(this);
        const auto columnRecord = m_column;
        DateFormatCallbacks callbacks {
            .onFormat =
                [self, columnRecord](const QString &format) {
                    columnRecord->format = storedDateFormat(format);
                    if (self)
                        self->changed();
                },
            .onLocale =
                [self, columnRecord](const QString &locale) {
                    columnRecord->locale = storedLocale(locale);
                    if (self)
                        self->changed();
                },
        };
        // An empty stored format is shown to the selector as General, while the locale is passed
        // as stored.
        startDetached(showDateFormatSelector(this,
                          m_column->format.isEmpty() ? u"General"_s : m_column->format,
                          m_column->locale, m_ctx.wide, std::move(callbacks)),
            showFailureOn(this));
    });

    m_optionsBox = new QWidget(this);
    auto *optionsLayout = new QVBoxLayout(m_optionsBox);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    auto *optionsHeader = new QHBoxLayout;
    optionsHeader->addWidget(new QLabel(u"Options"_s, m_optionsBox), 1);
    auto *add = makeIconButton(u"add_option"_s, u"add"_s, u"Add option"_s, m_optionsBox);
    optionsHeader->addWidget(add);
    optionsLayout->addLayout(optionsHeader);
    m_optionRows = new QVBoxLayout;
    m_optionRows->setSpacing(0);
    optionsLayout->addLayout(m_optionRows);
    layout->addWidget(m_optionsBox);
    connect(add, &QToolButton::clicked, this, &ColumnEditSheet::addOption);

    m_errorLabel = plainLabel({}, this);
    m_errorLabel->setObjectName(u"edit_error"_s);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().error).name()));
    layout->addWidget(m_errorLabel);

    m_dateNote = new QLabel(dateNote, this);
    m_dateNote->setObjectName(u"date_note"_s);
    m_dateNote->setWordWrap(true);
    layout->addWidget(m_dateNote);
    layout->addStretch(1);

    // Keeps Save closed from the start for a new, unnamed column. Only emptiness is tested here;
    // editNameError() first runs when the name is edited.
    if (m_column->name.isEmpty())
        m_error = u"%1 name is empty."_s.arg(kindText);
    sync();
}

void ColumnEditSheet::recomputeError()
{
    m_error = editNameError(m_kind, m_column->name, m_column->id, m_ctx);
}

void ColumnEditSheet::changed()
{
    m_refresh();
    sync();
}

void ColumnEditSheet::sync()
{
    // Besides sparing the cursor, the comparison ends a loop: the name handler calls changed(),
    // which returns here and finds both texts equal.
    if (m_name->text() != m_column->name)
        m_name->setText(m_column->name);
    m_type->setCurrentText(typeLabel(m_column->type));
    const bool hasOptions = m_column->options.has_value();
    m_selectRow->setVisible(m_kind == EditKind::variable && m_column->type == ColumnType::text);
    {
        // Keeps setChecked from emitting toggled during a sync. The inner braces end the blocking
        // at once, so the user's next click is reported again.
        const QSignalBlocker blocker(m_select);
        m_select->setChecked(hasOptions);
    }
    // Only a column of type date gets the note, and the format row further requires that it has no
    // options. A date variable shows neither.
    const bool dateColumn = m_kind == EditKind::column && m_column->type == ColumnType::date;
    m_formatRow->setVisible(!hasOptions && dateColumn);
    m_format->setText(inputFormatSample(*m_column));
    m_optionsBox->setVisible(hasOptions);
    syncOptions();
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_dateNote->setVisible(dateColumn);
}

// Matches the number of row widgets to the number of options, then rewrites the text of every row.
// Rows are added and dropped only at the end: when a, b, c loses b, the third row goes and the
// second now shows c.
void ColumnEditSheet::syncOptions()
{
    // With selection off this is an empty list, so no rows remain.
    const QStringList options = m_column->options.value_or(QStringList());
    while (m_options.size() > size_t(options.size())) {
        delete m_options.back();
        m_options.pop_back();
    }
    while (m_options.size() < size_t(options.size())) {
        // The index is fixed for the life of the row, in its object names and in both handlers.
        // That works because a row never moves; only the option shown in it changes.
        const int index = int(m_options.size());
        auto *row = new QWidget(m_optionsBox);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *text = linkButton(u"option_%1"_s.arg(index), row);
        layout->addWidget(text, 1);
        auto *remove = makeIconButton(
            u"delete_option_%1"_s.arg(index), u"delete"_s, u"Delete option"_s, row);
        layout->addWidget(remove);
        connect(text, &QPushButton::clicked, this, [this, index] { editOption(index); });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            if (m_column->options && index < m_column->options->size())
                m_column->options->removeAt(index);
            changed();
        });
        m_optionRows->addWidget(row);
        m_options.push_back(row);
    }
    for (size_t i = 0; i < m_options.size(); ++i) {
        auto *text = m_options[i]->findChild<QPushButton *>(u"option_%1"_s.arg(i));
        const QString option = options[qsizetype(i)];
        // Elides to the sheet's width less 60 pixels, with a floor of 80: a width of 300 leaves
        // 240, a width of 100 gives 80. The tool tip and accessible name keep the full text.
        const QString shown
            = text->fontMetrics().elidedText(option, Qt::ElideRight, std::max(80, width() - 60));
        text->setText(shown);
        text->setToolTip(plainToolTip(option));
        text->setAccessibleName(option);
    }
}

void ColumnEditSheet::addOption()
{
    QPointer self(this);
    const auto columnRecord = m_column;
    startDetached(editOptionText(this, 300, QString(),
                      [self, columnRecord](const QString &text) {
                          // Selection may have been switched off while the form was open. There is
                          // then no list to append to, and the text is dropped.
                          if (!columnRecord->options)
                              return;
                          columnRecord->options->append(text);
                          if (self)
                              self->changed();
                      }),
        showFailureOn(this));
}

void ColumnEditSheet::editOption(int index)
{
    if (!m_column->options || index >= m_column->options->size())
        return;
    QPointer self(this);
    const auto columnRecord = m_column;
    startDetached(editOptionText(this, 450, m_column->options->at(index),
                      [self, columnRecord, index](const QString &text) {
                          // Checked again at Save, because the list may have shrunk or gone since
                          // the form opened. With index 2 and two options left, nothing is
                          // written.
                          if (!columnRecord->options || index >= columnRecord->options->size())
                              return;
                          (*columnRecord->options)[index] = text;
                          if (self)
                              self->changed();
                      }),
        showFailureOn(this));
}

void showEditDialog(QWidget *context, const StageContext &ctx, std::shared_ptr<TableColumn> column,
    EditKind kind, ColumnSave onSave)
{
    // The content does not exist until the builder runs, so the builder and savable share this
    // slot. The QPointer inside it turns null when the content is deleted.
    auto sheet = std::make_shared<QPointer<ColumnEditSheet>>();
    const SheetBuilder builder
        = [sheet, column, kind, ctx](QWidget *, const Refresh &refresh) -> QWidget * {
        auto *content = new ColumnEditSheet(column, kind, ctx, refresh);
        *sheet = content;
        return content;
    };
    SheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.width = 300;
    options.maxHeight = 800;
    options.expand = !ctx.wide;
    // Save counts as allowed while there is no content to ask; after that the content's error text
    // decides.
    options.savable = [sheet] { return !*sheet || (*sheet)->savable(); };
    // A plain function, not a coroutine: it passes a copy of onSave to saveThenClose, so the
    // suspended save needs nothing from this closure.
    options.onSave
        = [onSave](QWidget *content, const Refresh &) { return saveThenClose(onSave, content); };
    startDetached(showAdaptiveBottomSheet(builder, context, ctx.wide, std::move(options)),
        showFailureOn(context));
}

} // namespace plenwick
