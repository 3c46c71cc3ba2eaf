#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace plenwick {

class OutlinedDropdown;

// A labelled drop-down with an error line below it. The owner keeps the choice: it lists
// the entries and names the current one by index; an index that is not listed shows the
// label as placeholder and no current entry. The error state is the "errorText" property.
class DropdownField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString currentText READ currentText)
    Q_PROPERTY(int currentIndex READ currentIndex)
    Q_PROPERTY(QString errorText READ errorText WRITE setErrorText)
public:
    explicit DropdownField(const QString &label, QWidget *parent = nullptr);

    // Re-syncs the entries and the current one (-1: none).
    void sync(const QStringList &items, int current);
    QString currentText() const;
    int currentIndex() const;
    QStringList items() const;
    QString errorText() const { return m_errorText; }
    // An empty text hides the line.
    void setErrorText(const QString &text);
    OutlinedDropdown *dropdown() const { return m_dropdown; }

Q_SIGNALS:
    // A choice by the user, by index.
    void chosen(int index);

private:
    OutlinedDropdown *m_dropdown;
    QLabel *m_error;
    QString m_errorText;
};

} // namespace plenwick
