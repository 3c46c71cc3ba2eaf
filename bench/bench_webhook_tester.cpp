// A 16 MiB HTML reply arriving in the web-hook tester with "Strip HTML" on: from the reply's
// bytes to the text shown in the Test card (the strip, and the card's new plain text).
#include "pipeline/fill/webhook_caller.h"
#include "support/ui_bench_support.h"
#include "ui/models/webhook_settings_model.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

using namespace plenwick;

namespace {

// Paragraphs, links, scripts and styles repeated up to the caller's reply cap.
QByteArray htmlReply()
{
    const QByteArray unit = "<div class=\"row\"><p>Order <a href=\"/o/1\">#1</a> shipped to "
                            "<b>Ada</b>.</p><script>var t = '<p>';</script><style>p{color:red}"
                            "</style>&amp; more text here</div>\n";
    QByteArray body;
    body.reserve(WebhookCaller::maxBodyBytes);
    while (body.size() + unit.size() <= WebhookCaller::maxBodyBytes)
        body += unit;
    return body;
}

void BM_StrippedReplyToCard(benchmark::State &state)
{
    const QByteArray body = htmlReply();
    QPlainTextEdit card;
    card.setReadOnly(true);
    for (auto _ : state) {
        card.setPlainText(webhookCardText(body, true));
        benchmark::DoNotOptimize(card.document()->characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_StrippedReplyToCard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
