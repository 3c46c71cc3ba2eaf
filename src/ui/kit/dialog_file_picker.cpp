#include "ui/kit/dialog_file_picker.h"

#include "ui/kit/route_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The first selected path once the dialog has closed, or none. The answer travels through the
// application object, not the dialog: a dialog that is gone by the time the answer would be
// delivered (deleted on close, or with its window) would take a delivery tied to it along and
// leave the flow waiting for ever. The dialog is deleted here, after it has been read.
QCoro::Task<std::optional<QString>> choose(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    const RouteResult answer;
    QObject::connect(dialog, &QDialog::finished, QCoreApplication::instance(),
        [answer](int result) { answer.complete(result); });
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
        [answer] { answer.complete(int(QDialog::Rejected)); });
    dialog->open();
    const int result = (co_await answer).toInt();
    std::optional<QString> chosen;
    if (guard) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        guard->deleteLater();
    }
    co_return chosen;
}

QFileDialog *makeDialog(QObject *context)
{
    auto *page = qobject_cast<QWidget *>(context);
    auto *dialog = new QFileDialog(page ? page->window() : nullptr);
    dialog->setObjectName(u"file_dialog"_s);
    // The toolkit's own dialog applies the exact, case-sensitive name filter everywhere.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pickFile(
    QObject *context, QStringList extensions)
{
    auto *dialog = makeDialog(context);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns.append(u"*."_s + extension);
        dialog->setNameFilter(patterns.join(u' '));
        // "data.CSV" is no "csv" file: the loaders would drop it without a word.
        dialog->setFilter(dialog->filter() | QDir::CaseSensitive);
    }
    const auto path = co_await choose(dialog);
    if (!path)
        co_return std::nullopt;
    co_return PickedFile { QFileInfo(*path).fileName(), ByteStream::fromFile(*path) };
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFolder(QObject *context)
{
    auto *dialog = makeDialog(context);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    co_return co_await choose(dialog);
}

} // namespace plenwick
