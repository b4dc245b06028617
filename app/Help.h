#pragma once
// The program's own help: Japanese pages in the resources, shown in a window
// of their own; one topic per help context number plus a contents page.
#include <functional>

#include <QList>
#include <QRect>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QObject;

// A help request: the contents (the help command, "?") or the topic of the
// focused area (the help key).
enum class HelpCommand { Contents, Context };

// The option page "同期" and the sync's status pane; the numbers up to 15
// are the program's own from its first release.
inline constexpr int kSyncPageContext = 16;

struct HelpTopic {
    int context;      // the number the screen areas carry
    const char *page; // file name under qrc:/help/
};

// Every help context number of the program with its page.
const QList<HelpTopic> &HelpTopics();
QUrl HelpContentsAddress();
// The page of a context number; the contents for a number without a page.
QUrl HelpTopicAddress(int context);
// true when the address names a page that the resources hold.
bool HelpPageExists(const QUrl &address);

// The help context of a widget or an action; 0 for none.
void SetHelpContext(QObject *object, int context);
// The object's own context or that of its nearest parent that has one; 0
// when none has.
int HelpContextOf(const QObject *object);

// The browser of the help window: a link to a page that does not exist shows
// the contents instead; links to web pages go to the desktop's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
};

// The help window: contents, back and forward, and the page.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Shows the page and brings the window forward.
    void ShowPage(const QUrl &address);
    QUrl CurrentPage() const;

    HelpBrowser *Browser = nullptr;
    // Told the outer bounds whenever the window is hidden (closed), so that
    // it opens there again.
    std::function<void(const QRect &outer)> Hidden;

protected:
    void hideEvent(QHideEvent *event) override;
};

// The maker's web page shown on the version page: a build setting
// (KALVORAN_HOMEPAGE); empty when none was given.
QString MakerPageAddress();
