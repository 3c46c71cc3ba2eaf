// Paints the shared-pipeline page's backdrop, an abstract dark-blue picture, into the file
// named by the first argument (default: assets/bg3d1.jpg under the current folder). The
// picture is the same on every run: every shape follows from a fixed seed.
//
//   backdrop [OUT.jpg]

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// Numbers from the engine's raw output only: the standard distributions may differ between
// library versions, the engine's sequence does not.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    double unit() { return double(m_engine()) / double(std::mt19937::max()); }
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    std::mt19937 m_engine;
};

// The ground: deep navy at the bottom left to a lighter blue at the top right.
void paintGround(QPainter &painter)
{
    QLinearGradient ground(0, height, width, 0);
    ground.setColorAt(0.0, QColor(0x040a1f));
    ground.setColorAt(0.55, QColor(0x0b1d4d));
    ground.setColorAt(1.0, QColor(0x16357e));
    painter.fillRect(0, 0, width, height, ground);
}

// Large soft lights, like out-of-focus glows behind glass.
void paintGlows(QPainter &painter, Dice &dice)
{
    const QColor tints[]
        = { QColor(0x2a5bd7), QColor(0x1b8fd0), QColor(0x4b3fbf), QColor(0x1f6fe0) };
    for (int i = 0; i < 9; ++i) {
        const QPointF centre(dice.between(-0.1, 1.1) * width, dice.between(-0.1, 1.1) * height);
        const double radius = dice.between(220, 620);
        QColor tint = tints[i % 4];
        QRadialGradient glow(centre, radius);
        tint.setAlphaF(dice.between(0.18, 0.38));
        glow.setColorAt(0, tint);
        tint.setAlphaF(0);
        glow.setColorAt(1, tint);
        painter.setBrush(glow);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre, radius, radius);
    }
}

// Flowing ribbons across the picture: bands of thin lines that rise and fall together, the
// "surface" the picture is named for.
void paintRibbons(QPainter &painter, Dice &dice)
{
    for (int band = 0; band < 3; ++band) {
        const double base = dice.between(0.35, 0.8) * height;
        const double amplitude = dice.between(60, 160);
        const double phase = dice.between(0, 6.28);
        const double wavelength = dice.between(900, 1700);
        const int lines = 26;
        for (int line = 0; line < lines; ++line) {
            QPainterPath path;
            const double offset = line * 7.0;
            const double twist = 1.0 + line * 0.012;
            for (int x = -40; x <= width + 40; x += 16) {
                const double y = base + offset
                    + amplitude * std::sin(phase + x / wavelength * 6.28 * twist)
                    + 0.35 * amplitude * std::sin(phase * 1.7 + x / (wavelength * 0.43) * 6.28);
                if (x == -40)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
            }
            // Brightest in the middle of a band, fading to its edges.
            const double middle = 1.0 - std::abs(line - lines / 2.0) / (lines / 2.0);
            QColor colour(0x7fb2ff);
            colour.setAlphaF(0.03 + 0.12 * middle);
            painter.setPen(QPen(colour, 1.4));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
}

// A few small sparks, as light caught on the ribbons.
void paintSparks(QPainter &painter, Dice &dice)
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 140; ++i) {
        const QPointF at(dice.unit() * width, dice.unit() * height);
        const double radius = dice.between(1.0, 3.2);
        QRadialGradient spark(at, radius * 3);
        spark.setColorAt(0, QColor(200, 225, 255, int(dice.between(40, 150))));
        spark.setColorAt(1, QColor(200, 225, 255, 0));
        painter.setBrush(spark);
        painter.drawEllipse(at, radius * 3, radius * 3);
    }
}

// Darker edges, so a card in the middle stands out.
void paintVignette(QPainter &painter)
{
    QRadialGradient vignette(QPointF(width / 2.0, height / 2.0), width * 0.75);
    vignette.setColorAt(0.45, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 10, 150));
    painter.fillRect(0, 0, width, height, vignette);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/bg3d1.jpg");
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    Dice dice(20240611);
    paintGround(painter);
    paintGlows(painter, dice);
    paintRibbons(painter, dice);
    paintSparks(painter, dice);
    paintVignette(painter);
    painter.end();
    // The format follows the name; a PNG is handy for a look at it in viewers without JPEG.
    const bool jpeg = out.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
    if (!picture.save(out, nullptr, jpeg ? 86 : -1)) {
        std::fprintf(stderr, "backdrop: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
