#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

namespace plenwick {

class ServicePack;

// Opens the page of all sample pipelines over context and completes when it has closed;
// onDone runs after a sample was taken into the store. Until that page exists, a
// placeholder that names the samples stands in for it.
QCoro::Task<void> openDemoList(
    QWidget *context, bool wide, ServicePack &servicePack, std::function<void()> onDone);

} // namespace plenwick
