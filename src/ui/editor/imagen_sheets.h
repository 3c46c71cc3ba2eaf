#pragma once

#include "pipeline/model/enums.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QWidget;

namespace plenwick {

class PictureView;

// The size sheet (objectName "image_size_sheet"): one entry per offered size
// ("image_size_<name>"); a tap calls onSelected and closes it. Returns when it closes.
QCoro::Task<void> showSizeSelectSheet(
    QWidget *context, std::function<void(ImageSize size)> onSelected, bool wide);

// The Pro help (objectName "imagen_pro_help"): the text and the five demo prompts, each with
// its standard and Pro picture from the image host. Returns when it closes.
QCoro::Task<void> showProHelp(QWidget *context, bool wide);

// A picture from address, fitted into box, with its loading indicator; one that fails
// leaves the box empty.
PictureView *shower(
    QNetworkAccessManager &network, const QUrl &address, QSize box, QWidget *parent = nullptr);

} // namespace plenwick
