/*
 * Shows a date through a list of format rows and lets the user pick a format or a locale. One
 * state object holds the selected format and the locale; a tap on a preset or a chosen tag changes
 * it first, then syncRows redraws the locale button and the rows from it, and last the matching
 * callback hears of the choice. The custom row leaves this cycle: it closes the picker and starts
 * another editor that reports to the same format callback. The locale list filters its tags and
 * reports clicks through its list widget.
 */
#include "ui/editor/date_format_list.h"

#include "format/format_dt.h"
#include "ui/editor/date_format_input.h"
#include "ui/editor/picker_rows.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

DateFormatList::DateFormatList(const QString &format, const QString &locale, bool wide,
    DateFormatCallbacks callbacks, QWidget *parent) :
    QWidget(parent),
    m_state(format, locale), m_wide(wide), m_callbacks(std::move(callbacks))
{
    setObjectName(u"date_format_list"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 4);
    header->addWidget(new QLabel(u"Locale"_s), 1);
    m_localeButton = makeButton(QString(), ButtonVariant::text);
    m_localeButton->setObjectName(u"locale_button"_s);
    m_localeButton->setAccessibleName(u"Locale"_s);
    header->addWidget(m_localeButton);
    layout->addLayout(header);
    layout->addWidget(makeDivider());
    connect(m_localeButton, &QPushButton::clicked, this, &DateFormatList::openLocales);

    // Row i here is entry i of dateFormatRows(), and tapped and syncRows both index by that
    // position, so the three must keep one order.
    m_rows = new PickerRows(u"date_preset_"_s, dateFormatRows(), [this](int i) { tapped(i); });
    layout->addWidget(m_rows, 1);
    syncRows();
}

void DateFormatList::syncRows()
{
    m_localeButton->setText(m_state.locale);
    const QStringList &texts = dateFormatRows();
    for (int i = 0; i < texts.size(); ++i) {
        m_rows->setTitle(i, formatDT(texts[i], m_state.locale));
        m_rows->setChecked(i, m_state.checked(texts[i]));
    }
}

void DateFormatList::tapped(int index)
{
    const QString &row = dateFormatRows()[index];
    if (row != customFormatRow) {
        m_state.selected = row;
        syncRows();
        if (m_callbacks.onFormat)
            m_callbacks.onFormat(row);
        return;
    }
    // The navigator is looked up while this widget is still on its route; without one nothing is
    // closed or opened and the picker stays as it is.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The picker goes; the editor opens over what opened it, and its locale is the one it
    // was given, so only the template comes back.
    const QPointer<QWidget> context(navigator);
    // Copies of what the editor needs: closing the route may delete this widget, so nothing after
    // closeRouteOf touches a member.
    const QString start = m_state.selected;
    const QString locale = m_state.locale;
    const bool wide = m_wide;
    const auto onFormat = m_callbacks.onFormat;
    navigator->closeRouteOf(this);
    startDetached(openDateFormatInput(context, wide, start, locale,
                      [onFormat](const QString &dateTemplate, const QString &) {
                          if (onFormat)
                              onFormat(dateTemplate);
                      }),
        showFailureOn(context));
}

void DateFormatList::chooseLocale(const QString &tag)
{
    m_state.locale = tag;
    syncRows();
    if (m_callbacks.onLocale)
        m_callbacks.onLocale(tag);
}

void DateFormatList::openLocales()
{
    // The sheet can outlive this list, so its click handler checks the pointer before calling
    // back.
    QPointer self(this);
    const SheetBuilder builder = [self](QWidget *, const Refresh &) -> QWidget * {
        // No tap function is passed: the handler below receives the clicks instead and closes the
        // sheet as well.
        auto *list = new LocaleList(nullptr);
        // The sheet closes itself through its own navigator.
        QPointer<LocaleList> sheet(list);
        QObject::connect(
            list->list(), &QListWidget::itemClicked, list, [self, sheet](QListWidgetItem *item) {
                // The text is copied before the sheet closes, because the item belongs to the list
                // and may go with it.
                const QString tag = item->text();
                if (sheet) {
                    if (Navigator *navigator = Navigator::of(sheet))
                        navigator->closeRouteOf(sheet);
                }
                if (self)
                    self->chooseLocale(tag);
            });
        return list;
    };
    SheetOptions options;
    options.width = 350;
    options.maxHeight = 500;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.showHeader = false;
    options.saveText = QString();
    options.cancelText = QString();
    startDetached(
        showAdaptiveBottomSheet(builder, this, m_wide, std::move(options)), showFailureOn(this));
}

LocaleList::LocaleList(std::function<void(const QString &tag)> onTap, QWidget *parent) :
    QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(u"locale_list"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 0);
    layout->setSpacing(8);
    TextFieldOptions options;
    options.label = u"Search"_s;
    m_search = new OutlinedTextField(options);
    m_search->setObjectName(u"locale_search"_s);
    m_search->lineEdit()->setAccessibleName(u"Search"_s);
    layout->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setObjectName(u"locale_tags"_s);
    m_list->setAccessibleName(u"Locales"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(
        u"QListWidget { background: transparent; } QListWidget::item { padding: 10px 8px; }"_s);
    m_list->addItems(localeTags());
    layout->addWidget(m_list, 1);
    connect(m_search, &OutlinedTextField::textChanged, this, &LocaleList::filter);
    // Enter on a row is passed on as a click, so handlers connected to itemClicked, here or in
    // openLocales, serve the keyboard too.
    connect(m_list, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { Q_EMIT m_list->itemClicked(item); });
    if (m_onTap)
        connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_onTap(item->text()); });
}

void LocaleList::filter(const QString &text)
{
    // Each change of text starts again from the full tag list, so shortening the search brings
    // tags back. Clearing deletes the old items: no item pointer may be kept across a keystroke.
    m_list->clear();
    m_list->addItems(filterLocaleTags(localeTags(), text));
}

QCoro::Task<void> openDateFormatList(
    QWidget *context, QString format, QString locale, bool wide, DateFormatCallbacks callbacks)
{
    // An empty locale is shown as en-US without calling onLocale, so the caller's own value stays
    // empty until a tag is chosen.
    const QString shownLocale = locale.isEmpty() ? u"en-US"_s : locale;
    const SheetBuilder builder
        = [format, shownLocale, wide, callbacks](QWidget *, const Refresh &) {
              return new DateFormatList(format, shownLocale, wide, callbacks);
          };
    co_await showPickerSheet(builder, context, wide);
}

} // namespace plenwick
