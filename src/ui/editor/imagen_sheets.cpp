/*
 * Provides two sheets for the image settings, a list of sizes to pick from and a help page
 * comparing standard and Pro pictures, plus the picture helper that the help page uses. Each sheet
 * is a coroutine that hands a builder and options to the shared bottom sheet and finishes when
 * that does. The builders capture what they need by value, and a result leaves through a callback
 * instead of a return value. The help page works out its sizes from the window before building,
 * because its cards need a fixed picture size.
 */
#include "ui/editor/imagen_sheets.h"

#include "pipeline/services/image_host.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/picture_view.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/imagen_input_state.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Upper limits in pixels; showProHelp reduces the sheet size and the picture side to fit the
// window.
constexpr int demoSide = 512;
constexpr int demoGap = 20;
constexpr int helpWidth = 1200;
constexpr int helpMaxHeight = 800;

// Builds one card: the prompt as selectable text above its two pictures, each in a square box of
// the given side. The number n goes into the object names and the picture addresses, so it must be
// the prompt's own number, counted from 1.
QFrame *demoCard(
    QNetworkAccessManager &network, int n, const QString &prompt, int side, QWidget *parent)
{
    const ColorScheme &scheme = currentColorScheme();
    auto *card = new QFrame(parent);
    card->setObjectName(u"imagen_demo_%1"_s.arg(n));
    // The selector repeats the object name set above; if the two differ, the card loses its
    // background and rounded corners.
    card->setStyleSheet(u"QFrame#imagen_demo_%1 { background: %2; border-radius: %3px; }"_s.arg(n)
                            .arg(QColor::fromRgba(scheme.surfaceContainerLow).name())
                            .arg(cardRadius));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *text = new QLabel(prompt, card);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *pictures = new QWidget(card);
    // A flow layout lets the second picture wrap below the first when the card is too narrow for
    // both.
    auto *flow = new FlowLayout(pictures, demoGap, demoGap);
    const QString base = imageHostBaseAddress();
    // Standard comes first and Pro second, so card 1 holds imagen_demo_1_standard and then
    // imagen_demo_1_pro.
    for (const bool pro : { false, true }) {
        PictureView *view
            = shower(network, demoPictureAddress(base, n, pro), { side, side }, pictures);
        view->setObjectName(u"imagen_demo_%1_%2"_s.arg(n).arg(pro ? u"pro"_s : u"standard"_s));
        flow->addWidget(view);
    }
    layout->addWidget(pictures);
    return card;
}

} // namespace

// The address doubles as the accessible name, which lets a picture be identified even while its
// box is empty.
PictureView *shower(QNetworkAccessManager &network, const QUrl &address, QSize box, QWidget *parent)
{
    auto *view
        = new PictureView(network, address, box, PictureOptions { .quietFailure = true }, parent);
    view->setAccessibleName(address.toString());
    return view;
}

QCoro::Task<void> showSizeSelectSheet(
    QWidget *context, std::function<void(ImageSize size)> onSelected, bool wide)
{
    // onSelected is copied into the builder and again into each entry's handler, so no entry
    // depends on this function's own parameter.
    const SheetBuilder builder = [onSelected](QWidget *, const Refresh &) -> QWidget * {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"image_size_sheet"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *list = new QWidget;
        auto *layout = new QVBoxLayout(list);
        layout->setContentsMargins(12, 8, 12, 16);
        for (const ImageSize size : offeredImageSizes()) {
            auto *entry = new QPushButton(imageSizeText(size), list);
            entry->setObjectName(u"image_size_"_s + QString::fromLatin1(enumName(size).data()));
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setMinimumHeight(48);
            // The sheet is told to close before the callback runs, so whatever onSelected does,
            // such as opening something else, comes after that request. Closing the sheet without
            // a tap never reaches onSelected.
            QObject::connect(entry, &QPushButton::clicked, entry, [entry, onSelected, size] {
                closeRoute(entry);
                if (onSelected)
                    onSelected(size);
            });
            layout->addWidget(entry);
        }
        layout->addStretch(1);
        scroll->setWidget(list);
        return scroll;
    };
    SheetOptions options;
    options.width = 320;
    options.maxHeight = 400;
    options.bsheetmaxHeight = 400;
    options.expand = false;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    // The entries are the only way to choose, so the sheet has no header and sets no save handler.
    options.showHeader = false;
    options.saveText = QString();
    options.cancelText = QString();
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

QCoro::Task<void> showProHelp(QWidget *context, bool wide)
{
    // The sheet and its pictures shrink to a window narrower than they are.
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context, the full help size stands in for the window size, and the margins below
    // are still taken off.
    const int windowWidth = window ? window->width() : helpWidth;
    const int windowHeight = window ? window->height() : helpMaxHeight;
    // For a wide window of 1200 by 800, width is 1120 and height 640, and side is (1120 - 120 -
    // 20) / 2 = 490. At 1600 the width stops at 1200 and side would be 530, so it is capped at
    // 512. A narrow window of 400 gives side 300. No side goes below 120.
    const int width = std::min(helpWidth, windowWidth - 80);
    const int height = std::min(helpMaxHeight, windowHeight - 160);
    // Wide, the two results of a prompt stay side by side for comparison.
    const int side = wide ? std::clamp((width - 120 - demoGap) / 2, 120, demoSide)
                          : std::clamp(windowWidth - 100, 120, demoSide);
    const SheetBuilder builder = [side, height](QWidget *, const Refresh &) -> QWidget * {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"imagen_pro_help"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        // One network manager serves the pictures of all cards. As a child of content, it is
        // destroyed together with them and not when this builder returns.
        auto *network = new QNetworkAccessManager(content);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(16, 8, 16, 16);
        layout->setSpacing(16);
        auto *intro = new QLabel(
            u"The Pro mode can attain precise, high-quality photorealistic outputs with enhanced "
            "comprehension of both images and text, along with superior text rendering support. "
            "Check out the demo prompt and the comparison of results below."_s,
            content);
        intro->setObjectName(u"imagen_pro_help_text"_s);
        intro->setWordWrap(true);
        layout->addWidget(intro);
        const QStringList &prompts = demoPrompts();
        // Demo numbers start at 1 while the list index starts at 0.
        for (int i = 0; i < prompts.size(); ++i)
            layout->addWidget(demoCard(*network, i + 1, prompts[i], side, content));
        layout->addStretch(1);
        scroll->setWidget(content);
        // With no sideways scrolling, content wider than the sheet could not be reached, which is
        // why side is derived from the available width.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The minimum equals the sheet's maximum height, so the scroll area asks for the full
        // height from the start, before any picture has loaded.
        scroll->setMinimumHeight(height);
        return scroll;
    };
    SheetOptions options;
    options.width = width;
    options.maxHeight = height;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.saveText = QString();
    options.cancelText = u"Close"_s;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
