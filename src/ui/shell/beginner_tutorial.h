#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextImageFormat>
#include <QWidget>
#include <utility>
#include <vector>

class QTextBrowser;

namespace plenwick {

// The built-in tutorial of one layout (wide: "Click" and the wide pictures; narrow: "Tap" and
// the phone-sized ones), its closing link pointing at tutorialsPage. Throws AssetError.
QString beginnerTutorialText(bool wide, const QString &tutorialsPage);

// A read-only page that walks a new user through a first pipeline: an app bar "Beginner
// Tutorial" with a back button over the Markdown in a scrolling view ("tutorial_view"). The
// text cannot be selected, its links show but do nothing, and its pictures come from the
// built-in assets, fitted to the view's width and never enlarged. Always a full page.
class BeginnerTutorial : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int loadedPictureCount READ loadedPictureCount)
public:
    explicit BeginnerTutorial(QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The pictures the text names, and how many of them the view could load.
    QStringList pictures() const { return m_pictures; }
    int loadedPictureCount() const;
    QTextBrowser *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPictures();
    // Each picture of the text: its place in the document and its format.
    std::vector<std::pair<int, QTextImageFormat>> pictureFormats() const;

    QString m_text;
    QStringList m_pictures;
    // The pictures' own sizes, by address; the view shows them fitted.
    QHash<QString, QSize> m_natural;
    QTextBrowser *m_view = nullptr;
    int m_fittedWidth = -1;
};

// Pushes the tutorial as a full page route in either layout; does not wait.
void openBeginnerTutorial(QWidget *context, const QString &text);

} // namespace plenwick
