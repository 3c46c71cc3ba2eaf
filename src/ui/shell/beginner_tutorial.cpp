#include "ui/shell/beginner_tutorial.h"

#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/tutorial_text.h"
#include "ui/shell/assets.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The text column: lines longer than this are hard to follow on a wide window.
constexpr int columnMaxWidth = 880;
constexpr int columnSideMargin = 24;
// A phone-sized view keeps more of its width for the text and the example table.
constexpr int narrowViewWidth = 600;
constexpr int narrowSideMargin = 10;
constexpr int columnTopMargin = 16;
constexpr int widthStep = 16;

const QString assetScheme = u"qrc:/assets/"_s;

// The decoded picture behind a built-in address; null when the address is not built in or
// the asset is missing.
QImage builtInPicture(const QString &address)
{
    if (!address.startsWith(assetScheme))
        return {};
    try {
        return QImage::fromData(readAsset(address.mid(assetScheme.size())));
    } catch (const AssetError &) {
        return {};
    }
}

// The picture at its shown size, smoothly scaled (the text layout would draw a large one
// coarsely), with a thin frame so a screenshot on the page's own colour keeps its edge.
QImage shownPicture(const QImage &picture, QSize size, qreal ratio)
{
    QImage shown = picture.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&shown);
    painter.setPen(QPen(QColor(currentColorScheme().outlineVariant), 1));
    painter.drawRect(shown.rect().adjusted(0, 0, -1, -1));
    painter.end();
    shown.setDevicePixelRatio(ratio);
    return shown;
}

// The natural size of a built-in picture, read from its header alone; empty when the address
// is not built in or the asset is missing.
QSize builtInPictureSize(const QString &address)
{
    if (!address.startsWith(assetScheme))
        return {};
    try {
        QByteArray bytes = readAsset(address.mid(assetScheme.size()));
        QBuffer buffer(&bytes);
        return QImageReader(&buffer).size();
    } catch (const AssetError &) {
        return {};
    }
}

// A view that reads the built-in pictures itself, so nothing in the text reaches the disk or
// the network. A picture's address carries the width it is shown at as its fragment
// ("qrc:/assets/begin_1.png#640"): the layout knows every size beforehand, and a picture is
// decoded and scaled only when it comes into view, once per width.
class TutorialView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        const QImage picture = builtInPicture(name.adjusted(QUrl::RemoveFragment).toString());
        const int width = name.fragment().toInt();
        if (picture.isNull() || width <= 0)
            return picture;
        return shownPicture(picture, fittedPictureSize(picture.size(), width), devicePixelRatioF());
    }
};

// Reading room for the imported Markdown: air around the headings and paragraphs, and
// tables with single thin lines, padded cells and a shaded header row.
void polishDocument(QTextDocument *document)
{
    const ColorScheme &scheme = currentColorScheme();
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 0) {
            format.setTopMargin(format.headingLevel() == 1 ? 4 : 22);
            format.setBottomMargin(8);
        } else if (!QTextCursor(block).currentTable()) {
            format.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
            format.setBottomMargin(10);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(QColor(scheme.outlineVariant));
        format.setCellSpacing(0);
        format.setCellPadding(5);
        format.setTopMargin(4);
        format.setBottomMargin(12);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextTableCellFormat header = cell.format().toTableCellFormat();
            header.setBackground(QColor(scheme.surfaceContainerHigh));
            cell.setFormat(header);
        }
        // Six columns of data read better a little smaller than the text around them.
        QTextCursor whole = table->firstCursorPosition();
        whole.setPosition(table->lastCursorPosition().position(), QTextCursor::KeepAnchor);
        QTextCharFormat smaller;
        smaller.setProperty(QTextFormat::FontSizeAdjustment, -1);
        whole.mergeCharFormat(smaller);
    }
}

} // namespace

QString beginnerTutorialText(bool wide, const QString &tutorialsPage)
{
    return fillTutorialText(QString::fromUtf8(readAsset(tutorialAssetName(wide))), tutorialsPage);
}

BeginnerTutorial::BeginnerTutorial(QString text, QWidget *parent) :
    QWidget(parent), m_text(std::move(text)), m_pictures(tutorialPictures(m_text))
{
    setObjectName(u"beginner_tutorial"_s);
    setAutoFillBackground(true);
    m_view = new TutorialView;
    m_view->setObjectName(u"tutorial_view"_s);
    m_view->setFrameShape(QFrame::NoFrame);
    // Shown, never followed: no click opens or replaces anything.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    m_view->setTextInteractionFlags(Qt::NoTextInteraction);
    // The keyboard still scrolls it (arrows, Page Up and Down, Home, End, Space).
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setAccessibleName(u"Beginner Tutorial"_s);
    QFont font = m_view->font();
    font.setPointSizeF(font.pointSizeF() * tileTitleScale);
    m_view->document()->setDefaultFont(font);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_view->setPalette(palette);
    for (const QString &address : std::as_const(m_pictures))
        m_natural.insert(address, builtInPictureSize(address));
    m_view->document()->setMarkdown(m_text);
    polishDocument(m_view->document());
    // The page opens at its title, not where the import left the cursor.
    m_view->moveCursor(QTextCursor::Start);
    // The text wraps and the pictures fit, so nothing is ever wider than the view.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AdaptiveScaffold({
        .wide = false,
        .body = m_view,
        .title = u"Beginner Tutorial"_s,
        .showBack = true,
    }));
    setFocusProxy(m_view);
}

int BeginnerTutorial::loadedPictureCount() const
{
    // The pictures as the view shows them, at the widths it gave them.
    QTextDocument *document = m_view->document();
    int loaded = 0;
    for (const auto &[position, format] : pictureFormats()) {
        const QVariant picture = document->resource(QTextDocument::ImageResource, format.name());
        loaded += picture.canConvert<QImage>() && !picture.value<QImage>().isNull();
    }
    return loaded;
}

std::vector<std::pair<int, QTextImageFormat>> BeginnerTutorial::pictureFormats() const
{
    std::vector<std::pair<int, QTextImageFormat>> images;
    QTextDocument *document = m_view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                images.emplace_back(fragment.position(), fragment.charFormat().toImageFormat());
        }
    }
    return images;
}

bool BeginnerTutorial::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitPictures();
    return QWidget::eventFilter(watched, event);
}

void BeginnerTutorial::fitPictures()
{
    const int viewWidth = m_view->viewport()->width();
    if (viewWidth == m_fittedWidth)
        return;
    m_fittedWidth = viewWidth;
    QTextDocument *document = m_view->document();
    const int sideMargin = viewWidth < narrowViewWidth ? narrowSideMargin : columnSideMargin;
    const int column = std::max(1,
        std::min(columnMaxWidth, viewWidth - 2 * sideMargin - 2 * int(document->documentMargin())));
    const int side
        = std::max(sideMargin, (viewWidth - column) / 2 - int(document->documentMargin()));
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(side);
    frame.setRightMargin(side);
    frame.setTopMargin(columnTopMargin);
    frame.setBottomMargin(2 * columnTopMargin);
    document->rootFrame()->setFrameFormat(frame);

    // Widths in steps, so a window being resized does not make a scaled copy at every pixel.
    const int stepped = column < widthStep ? column : column - column % widthStep;
    QTextCursor cursor(document);
    for (auto &[position, format] : pictureFormats()) {
        const QString address = QUrl(format.name()).adjusted(QUrl::RemoveFragment).toString();
        const QSize natural = m_natural.value(address);
        if (natural.isEmpty())
            continue;
        const QSize fitted = fittedPictureSize(natural, stepped);
        format.setName(address + u'#' + QString::number(fitted.width()));
        format.setWidth(fitted.width());
        format.setHeight(fitted.height());
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void openBeginnerTutorial(QWidget *context, const QString &text)
{
    startDetached(pushWidget(context, false, new BeginnerTutorial(text)), showFailureOn(context));
}

} // namespace plenwick
