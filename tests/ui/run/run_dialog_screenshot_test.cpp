/*
 * Takes pictures of the run dialog as a run moves on and of the two pages opened over it, in a
 * narrow and a wide window with light and dark themes. One test walks a single run from ready to
 * the output list, holding it half-way with the gates, then shows a result table fed by a local
 * picture server and the sheet picker. The steps depend on each other, since each picture is taken
 * from the state the last step left.
 */
#include "pipeline/services/image_host.h"
#include "support/loopback_http_server.h"
#include "ui/kit/picture_view.h"
#include "ui/run/result_table.h"
#include "ui/run/run_dialog_fixture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

struct RunDialogShotCase {
    const char *name;
    const char *themeMode;
    bool wide;
};

void PrintTo(const RunDialogShotCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray pictureJpeg(int seed)
{
    QImage image(160, 120, QImage::Format_RGB32);
    // Seeds 47 degrees of hue apart give distinct colours, and the disc takes the opposite hue:
    // seed 5 gives 235 for the ground and 415 % 360 = 55 for the disc.
    image.fill(QColor::fromHsv((seed * 47) % 360, 120, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((seed * 47 + 180) % 360, 160, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(80, 60), 36, 36);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

class RunDialogScreens : public testing::TestWithParam<RunDialogShotCase> {};

TEST_P(RunDialogScreens, ReadyRunningOutputsTableAndSheetPicker)
{
    const RunDialogShotCase &c = GetParam();
    test::DialogRun run(
        4, { 1 }, c.wide ? QSize(1280, 860) : QSize(412, 900), QString::fromUtf8(c.themeMode));
    const QStringList names { u"Keep this year's tracks"_s, u"Describe each track with AI"_s,
        u"Sort by plays"_s, u"Plays per artist"_s };
    for (int i = 0; i < 4; ++i)
        run.detail.stages[size_t(i)].name = names[i];
    run.detail.name = u"Weekly tracks"_s;
    run.detail.exports.push_back(test::csvOfTrack(u"tracks"_s));
    run.detail.exports.push_back(test::csvOfTrack(u"tracks"_s, u"json"_s));
    run.detail.exports.push_back(test::csvOfTrack(u"weekly report"_s, u"xlsx"_s));
    const QString prefix = u"run_dialog_"_s + QString::fromUtf8(c.name) + u'_';
    auto shoot = [&](const QString &screen) {
        settle();
        const QString path = test::saveScreenshot(run.root.get(), prefix + screen);
        // A screenshot that wasn't written has size 0 and fails here.
        EXPECT_GT(QFileInfo(path).size(), 1000) << screen.toStdString();
    };
    run.open();
    shoot(u"ready"_s);
    run.press(u"run_start"_s);
    run.openGate(0);
    // Gate 0 is open and gate 1 still closed, so the picture holds a done, a running and waiting
    // rows together.
    run.gates[1]->report(0.45, 1834);
    shoot(u"running"_s);
    for (int i = 1; i < 4; ++i)
        run.openGate(i);
    ASSERT_TRUE(
        test::waitUntil([&] { return run.dialog->runState() == RunState::Phase::finished; }));
    shoot(u"finished"_s);
    run.press(u"run_next"_s);
    shoot(u"outputs"_s);

    // The result table with pictures, one of them still loading.
    LoopbackHttpServer server;
    // The base address outlasts this test while the server doesn't, so the old one is kept and put
    // back below.
    const QString previous = imageHostBaseAddress();
    setImageHostBaseAddress(server.baseAddress());
    for (int i = 0; i < 6; ++i) {
        LoopbackHttpServer::Reply reply { 200, {}, pictureJpeg(i) };
        if (i == 1)
            reply.delay = std::chrono::milliseconds(20000);
        server.setReply(u"/u/%1.jpg"_s.arg(i).toUtf8(), reply);
    }
    // Thirty rows share six pictures, so rows 1, 7, 13, 19 and 25 ask for the one held back for 20
    // seconds.
    std::vector<TableRow> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(TableRow({ Value(u"Track %1"_s.arg(i + 1)),
            Value(u"A long description of the track\nthat runs over\nseveral lines"_s),
            Value(server.address(u"/u/%1.jpg"_s.arg(i % 6))), Value(int64_t(1000 - i * 7)) }));
    // The rows are taken by value because the coroutine outlives this call; its frame keeps the
    // grid alive until show() ends.
    auto show = [](QWidget *context, std::vector<TableRow> rows, bool wide) -> QCoro::Task<void> {
        TableGrid grid(
            std::move(rows), { u"track"_s, u"description"_s, u"cover"_s, u"plays"_s }, wide);
        co_await grid.show(context);
    };
    auto shown = test::watch(show(run.dialog, std::move(rows), c.wide));
    // The delayed picture is still loading at this point, so waiting for none would run out the
    // time.
    test::waitUntil([&] {
        const auto views = run.root->findChildren<PictureView *>();
        return views.size() >= 2 && std::count_if(views.begin(), views.end(), [](PictureView *v) {
            return v->loading();
        }) <= 2;
    });
    shoot(u"result_table"_s);
    run.root->navigator()->pop();
    settle();
    setImageHostBaseAddress(previous);

    // Nothing reads the answer here; pop() closes the picker after the picture.
    pickSheet(run.dialog, c.wide, { u"Tracks"_s, u"Plays per artist"_s });
    shoot(u"sheet_picker"_s);
    run.root->navigator()->pop();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Screenshots, RunDialogScreens,
    testing::Values(RunDialogShotCase { "narrow_light", "light", false },
        RunDialogShotCase { "narrow_dark", "dark", false },
        RunDialogShotCase { "wide_light", "light", true },
        RunDialogShotCase { "wide_dark", "dark", true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
