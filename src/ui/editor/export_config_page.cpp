/*
 * Edits one export configuration on a page of its own. The constructor takes a working copy and
 * builds the fields once; each edit writes to that copy and calls refresh, which brings fields,
 * table choice, cards and the Save state in line with it. Cards are matched to settings by column
 * id and reused. Format pickers run detached and find their setting by id when a choice arrives.
 * Save passes a copy of the edited configuration to the caller's function.
 */
#include "ui/editor/export_config_page.h"

#include "ui/editor/date_format_seam.h"
#include "ui/editor/export_column.h"
#include "ui/editor/export_column_list.h"
#include "ui/editor/number_format_selector.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/divider.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/models/export_display_name.h"
#include "ui/models/export_working_copy.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plenwick::pages {

namespace {

// Qt::UserRole already holds the table name that addItem stores, so the trailing text needs a role
// of its own.
constexpr int trailingRole = Qt::UserRole + 1;

// Draws an entry's trailing text (the main table's "system") at the right in grey.
class TrailingTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The base paints background and label first; the other way round it would cover the
        // trailing text.
        QStyledItemDelegate::paint(painter, option, index);
        const QString trailing = index.data(trailingRole).toString();
        if (trailing.isEmpty())
            return;
        painter->save();
        painter->setPen(QColor::fromRgba(currentColorScheme().outline));
        painter->drawText(
            option.rect.adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, trailing);
        painter->restore();
    }
};

} // namespace

// m_config is built from m_ctx, so m_ctx must stay declared before it in the class: members are
// initialised in declaration order, whatever the order written here.
ExportConfig::ExportConfig(std::optional<plenwick::ExportConfig> edited, StageContext ctx,
    ExportSave onSave, QWidget *parent) :
    QWidget(parent),
    m_ctx(std::move(ctx)), m_onSave(std::move(onSave)),
    m_config(edited ? copyOfExport(*edited, m_ctx) : newExportCopy(m_ctx))
{
    setObjectName(u"export_config"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    const ColumnList nameColumns = nameFormulaColumns(m_config, m_ctx);
    // A name of the file or the sheet: a text, or a formula over the name columns.
    const auto nameInput = [&](const QString &label, QString plenwick::ExportConfig::*text,
                               std::optional<bool> plenwick::ExportConfig::*formula) {
        // The member pointers let one lambda serve both name fields, and the inner callback copies
        // them because nameInput ends with the constructor. An unset formula flag counts as plain
        // text; the first edit stores a definite true or false.
        return new TextWithFormulaInput({ .columns = nameColumns,
                                            .variables = m_ctx.variables,
                                            .wide = m_ctx.wide,
                                            .isFormula = (m_config.*formula).value_or(false),
                                            .value = m_config.*text,
                                            .label = label },
            [this, text, formula](const QString &value, bool isFormula) {
                m_config.*text = value;
                m_config.*formula = isFormula;
                refresh();
            });
    };
    m_fileName = nameInput(u"File name"_s, &plenwick::ExportConfig::fileName,
        &plenwick::ExportConfig::fileNameFormula);
    m_fileName->setObjectName(u"file_name_input"_s);
    column->addWidget(m_fileName);

    m_format = new OutlinedDropdown(u"Format"_s);
    m_format->setObjectName(u"export_format"_s);
    m_format->setItems({ u"csv"_s, u"xlsx"_s, u"json"_s });
    m_format->comboBox()->setFocusPolicy(Qt::TabFocus);
    m_format->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_format->comboBox()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_format, &OutlinedDropdown::chosen, this, [this](const QString &format) {
        m_config.format = format;
        refresh();
    });
    column->addWidget(m_format);

    m_sheetName = nameInput(u"Sheet name"_s, &plenwick::ExportConfig::sheetName,
        &plenwick::ExportConfig::sheetNameFormula);
    m_sheetName->setObjectName(u"sheet_name_input"_s);
    column->addWidget(m_sheetName);

    m_table = new OutlinedDropdown(u"Source table"_s);
    m_table->setObjectName(u"table_input"_s);
    QComboBox *tables = m_table->comboBox();
    tables->setFocusPolicy(Qt::TabFocus);
    // The width does not follow the longest entry, so a long table name cannot widen the page.
    tables->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tables->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tables->setItemDelegate(new TrailingTextDelegate(tables));
    tables->setPlaceholderText(unknownTableText);
    for (const ExportTable &table : m_ctx.tables) {
        const bool main = table.name == mainTableName;
        // The label is for reading; the raw table name goes along as data, which findData in
        // refresh and chooseTable rely on.
        tables->addItem(sourceTableLabel(table.name), table.name);
        if (main)
            tables->setItemData(tables->count() - 1, u"system"_s, trailingRole);
    }
    // activated comes from the user's choice alone, so setCurrentIndex in refresh does not switch
    // the table.
    connect(tables, &QComboBox::activated, this,
        [this, tables](int index) { chooseTable(tables->itemData(index).toString()); });
    column->addWidget(m_table);

    auto *heading = new QLabel(u"Select columns"_s);
    heading->setObjectName(u"select_columns"_s);
    QFont font = heading->font();
    font.setWeight(QFont::Medium);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(makeDivider());

    // Card positions are valid indexes into configs because syncCards lists one card per setting
    // in the same order.
    m_columns = new ExportColumnList([this](int from, int to) {
        moveExportColumn(m_config.configs, from, to);
        refresh();
    });
    column->addWidget(m_columns);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"export_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    ScaffoldOptions options;
    options.wide = m_ctx.wide;
    options.asDialog = true;
    options.showSaveCancel = true;
    options.body = scroll;
    options.dialogWidth = 600;
    options.dialogMaxHeight = 800;
    options.saveText = u"Save"_s;
    options.popOnSave = true;
    options.savable = [this] { return exportSavable(m_config); };
    options.onSave = [this](QWidget *context) -> QCoro::Task<SaveResult> {
        // Copies: the page may go while the store answers.
        const ExportSave save = m_onSave;
        const plenwick::ExportConfig config = m_config;
        // With no save function the page still closes. If the save throws, the line that reports
        // close is not reached.
        if (save)
            co_await save(context, config);
        co_return SaveResult::close;
    };
    m_scaffold = new AdaptiveScaffold(std::move(options));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // Last, since refresh uses the fields and the scaffold made above.
    refresh();
}

void ExportConfig::refresh()
{
    m_format->setCurrentText(m_config.format);
    // Hiding the sheet name leaves its text and formula flag in the configuration, so going from
    // xlsx to csv and back shows them again.
    m_sheetName->setVisible(m_config.format == u"xlsx"_s);
    const ColumnList nameColumns = nameFormulaColumns(m_config, m_ctx);
    m_fileName->setColumns(nameColumns);
    m_sheetName->setColumns(nameColumns);

    QComboBox *tables = m_table->comboBox();
    const std::optional<QString> selected = selectedExportTable(m_config, m_ctx);
    {
        const QSignalBlocker blocker(tables);
        // Index -1 selects nothing and shows the placeholder, whether no table is selected or
        // findData has no entry of that name.
        tables->setCurrentIndex(selected ? tables->findData(*selected) : -1);
    }
    // Cards go before the scaffold: syncCards can change the settings, and savable judges the same
    // configuration.
    syncCards();
    m_scaffold->refresh();
}

void ExportConfig::syncCards()
{
    const ColumnList &source = exportSourceColumns(m_config, m_ctx);
    // Comes before the loop below, which holds references into configs; adding a setting during it
    // could move the elements.
    appendUnnamedColumns(m_config, source, false);

    QHash<QString, ColumnPtr> columns;
    columns.reserve(qsizetype(source.size()));
    for (const ColumnPtr &one : source) {
        // With two columns of one id, insert alone would keep the second, while find_if in
        // openOutputFormat picks the first.
        if (!columns.contains(one->id)) // the first of an id, as every lookup finds it
            columns.insert(one->id, one);
    }
    std::vector<ExportColumn *> cards;
    cards.reserve(m_config.configs.size());
    for (ExportColumnConfig &setting : m_config.configs) {
        // A card made earlier is reused, even one hidden since a table switch; a new one is made
        // only for an id not seen before.
        ExportColumn *card = m_columns->cardOf(setting.columnId);
        if (!card) {
            QPointer self(this);
            ExportColumnActions actions {
                .onDelete =
                    [self](const QString &id) {
                        if (!self)
                            return;
                        // Delete shows only on a card whose column the source lacks, so the
                        // refresh that follows does not find it there and add the setting again.
                        std::erase_if(self->m_config.configs,
                            [&id](const ExportColumnConfig &one) { return one.columnId == id; });
                        self->refresh();
                    },
                .onExportedChanged =
                    [self](const QString &id, bool exported) {
                        if (!self)
                            return;
                        // Looked up at click time: a stored pointer could dangle once configs
                        // grows or loses an entry.
                        if (ExportColumnConfig *one = self->settingOf(id))
                            one->exported = exported;
                        self->refresh();
                    },
                .onOutputFormat =
                    [self](const QString &id) {
                        if (self)
                            self->openOutputFormat(id);
                    },
            };
            card = new ExportColumn(setting.columnId, std::move(actions));
            ++m_cardsMade;
        }
        // An id without a source column yields a null pointer, which sync shows as a missing
        // column.
        card->sync(setting, columns.value(setting.columnId));
        cards.push_back(card);
    }
    m_columns->setCards(cards);
}

// The pointer leads into the vector and holds only until configs next changes; null means no
// setting has that id.
ExportColumnConfig *ExportConfig::settingOf(const QString &columnId)
{
    const auto found = std::find_if(m_config.configs.begin(), m_config.configs.end(),
        [&columnId](const ExportColumnConfig &one) { return one.columnId == columnId; });
    return found == m_config.configs.end() ? nullptr : &*found;
}

void ExportConfig::chooseTable(const QString &table)
{
    switchExportTable(m_config, table, m_ctx);
    refresh();
}

void ExportConfig::openOutputFormat(const QString &columnId)
{
    ExportColumnConfig *setting = settingOf(columnId);
    const ColumnList &source = exportSourceColumns(m_config, m_ctx);
    const auto found = std::find_if(source.begin(), source.end(),
        [&columnId](const ColumnPtr &one) { return one->id == columnId; });
    if (!setting || found == source.end())
        return;
    const ColumnPtr column = *found;
    if (column->type != ColumnType::date && column->type != ColumnType::number)
        return;
    QPointer self(this);
    // The choices find their setting by id when they arrive: the list may have changed.
    const auto apply = [self, columnId, column](auto write) {
        // One open date picker can call this several times, for presets and locales; each call
        // looks up the setting afresh and does nothing once the page is gone.
        if (!self)
            return;
        if (ExportColumnConfig *one = self->settingOf(columnId))
            write(*one);
        self->refresh();
    };
    if (column->type == ColumnType::date) {
        DateFormatCallbacks callbacks {
            .onFormat =
                [apply, column](const QString &format) {
                    apply([&](ExportColumnConfig &one) {
                        one.format = storedOutputFormat(format, *column);
                    });
                },
            .onLocale =
                [apply, column](const QString &locale) {
                    apply([&](ExportColumnConfig &one) {
                        one.locale = storedOutputLocale(locale, *column);
                    });
                },
        };
        // The setting is read here, before the picker runs. An unset locale goes out as an empty
        // string, which openDateFormatList shows as en-US.
        startDetached(showDateFormatSelector(this, shownColumnFormat(*setting, *column),
                          setting->locale.value_or(QString()), m_ctx.wide, std::move(callbacks)),
            showFailureOn(this));
        return;
    }
    const QString code = setting->format.value_or(QString());
    startDetached(showNumberFormatSelector(this, code.isEmpty() ? u"General"_s : code, m_ctx.wide,
                      [apply, column](const QString &chosen) {
                          apply([&](ExportColumnConfig &one) {
                              one.format = storedOutputFormat(chosen, *column);
                          });
                      }),
        showFailureOn(this));
}

} // namespace plenwick::pages

namespace plenwick {

QCoro::Task<void> openExportSettings(QWidget *context, bool wide, const StageContext &ctx,
    std::optional<ExportConfig> edited, ExportSave onSave)
{
    // The page copies ctx here, before the first suspension; the reference may not outlive the
    // caller's statement, so it must not be used after the await. No edited configuration means a
    // new one.
    auto *page = new pages::ExportConfig(std::move(edited), ctx, std::move(onSave));
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
