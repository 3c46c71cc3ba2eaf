#pragma once

#include "ui/shell/url_opener.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

namespace plenwick {

class ServicePack;
struct DemoPipeline;

struct DemoListConfig {
    bool wide = false;
    ServicePack *pack = nullptr; // the program's bundle; required
    std::function<void()> onDone; // given on to a sample's page, which calls it after a clone
    ProductLinks links; // given on to a sample's page, for "Powered by Plenwick"
};

// The list of the built-in sample pipelines: an outlined card per sample, whose file buttons
// save the sample input files to a chosen folder and whose tap opens the sample's page.
class DemoList : public QWidget {
    Q_OBJECT
public:
    explicit DemoList(DemoListConfig config, QWidget *parent = nullptr);

    // Writes the asset `name` into a folder the user picks: a cancelled pick writes nothing,
    // an existing file is replaced only when the user agrees, a failed write shows its reason.
    QCoro::Task<void> saveFile(QString name);
    // Opens the sample's page ("/share") over the bundle, or over a copy with the server store
    // when the program is signed out; it does not wait for that page.
    void openSample(const DemoPipeline &demo);

private:
    QWidget *buildCard(const DemoPipeline &demo, QWidget *parent);

    DemoListConfig m_config;
};

// Opens the sample list over context and completes when it has closed.
QCoro::Task<void> openDemoList(QWidget *context, bool wide, ServicePack &servicePack,
    std::function<void()> onDone, ProductLinks links = {});

} // namespace plenwick
