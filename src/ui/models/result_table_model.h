#pragma once

#include "pipeline/model/row_source.h"
#include "pipeline/model/table_row.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// One page of the result table: rows [first, first + count), and the key of the next page,
// none for the last one.
struct GridPage {
    int first = 0;
    int count = 0;
    std::optional<int> nextKey;
    bool operator==(const GridPage &) const = default;
};

inline constexpr int gridPageSize = 20;
inline constexpr int gridMaxLines = 10;

// The page at key k of n rows: 20 rows with the next key k + 20 while k + 20 < n, else the
// rows k to n - 1 as the last page (so 0 rows give one empty last page).
GridPage gridPage(int key, int rowCount);

// A text cut to its first `maxLines` lines, with an ellipsis when anything was cut.
QString firstLines(const QString &text, int maxLines = gridMaxLines);

// The result table's rows, handed out a page at a time as the view scrolls
// (canFetchMore/fetchMore): the rows shown so far are the pages fetched. The role
// Qt::DisplayRole gives a cell's text form, cut to ten lines; the texts are asked of the
// source as they are shown, never held.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultTableModel(
        std::shared_ptr<const RowSource> rows, QStringList headers, QObject *parent = nullptr);
    // In-memory rows, each cell shown as its value's default text.
    ResultTableModel(std::shared_ptr<const std::vector<TableRow>> rows, QStringList headers,
        QObject *parent = nullptr);
    // A big table's rows are let go of on a worker.
    ~ResultTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // A cell's whole text form.
    QString cellText(int row, int column) const;
    int pagesFetched() const { return m_pages; }
    // Starts again from the first page.
    void reset();

private:
    // The rows the source holds, clamped to what a model can count.
    int sourceRowCount() const;

    std::shared_ptr<const RowSource> m_rows;
    QStringList m_headers;
    int m_shown = 0;
    std::optional<int> m_nextKey = 0;
    int m_pages = 0;
};

} // namespace plenwick
