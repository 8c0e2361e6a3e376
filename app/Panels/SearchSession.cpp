/*
 * Runs a text find over the pane's drawing and keeps its results for the Find bar and the sheet
 * highlights. A query change bumps a generation number, publishes it through the shared m_newest
 * and restarts a debounce timer. startFind then runs the engine on the single find thread, which
 * gives up once m_newest moves past its generation. Results are posted back to the main thread,
 * where arrived keeps them only if their generation is still the latest. Results are indexed by
 * page for sheetHighlights, and next, previous, jump and advance move m_currentIndex and bring
 * that match into view.
 */
#include "SearchSession.h"

#include "SearchBar.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "SheetView/DrawingView.h"
#include "Widgets/ChromePanel.h"

#include "Navigation/SheetIndexer.h"
#include "Navigation/TextSearchEngine.h"
#include "Pdf/PdfError.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QThreadPool>

namespace {

// The finds run one after another on a thread of their own, so a long one never takes a
// thread the sheet's tiles are drawn on; a superseded one ends at its next sheet.
QThreadPool& findPool()
{
    // Made once and parented to the application object, so it is deleted along with the
    // application.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// Characters as a reader counts them: "é" written as e and an accent is one.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Counts boundaries past position 0, so empty text gives 0 and "ab" gives 2.
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

SearchSession::SearchSession(CanvasController& canvas) : PaneSession(canvas)
{
    m_pendingFind.setSingleShot(true);
    m_pendingFind.setInterval(findDelayMs);
    connect(&m_pendingFind, &QTimer::timeout, this, &SearchSession::startFind);
}

// The counter is a shared_ptr the worker holds a copy of, so this store still reaches a find that
// outlives the session.
SearchSession::~SearchSession()
{
    // A find still running for this session stops at its next sheet.
    m_newest->store(-1);
}

SearchSession* SearchSession::begin(CanvasController& canvas)
{
    // A search already open on this canvas is reused and asked to take focus again, so a second
    // Find never stacks two sessions.
    if (SearchSession* open = canvas.session<SearchSession>()) {
        canvas.notifyWillChange();
        // Read and cleared by takePanelFocusRequest.
        open->needsFocus = true;
        canvas.refreshChrome();
        return open;
    }
    return canvas.startSession(std::make_unique<SearchSession>(canvas));
}

QColor SearchSession::matchColor()
{
    return QColor::fromRgbF(1, 1, 0, 0.6f);
}

QColor SearchSession::currentMatchColor()
{
    return QColor::fromRgbF(1, 0.5f, 0, 1);
}

// --- The query and the find ------------------------------------------------------------------

void SearchSession::setQuery(const QString& query)
{
    m_query = query;
    scheduleFind();
}

void SearchSession::scheduleFind()
{
    // The timer stops and the generation moves on first, so neither a pending nor a running find
    // for the old query can deliver.
    m_pendingFind.stop();
    ++m_generation;
    // Whatever find runs now is superseded.
    m_newest->store(m_generation);
    DrawingView* view = canvas().pdfView();
    // Fewer than two characters, or nothing to search, clears at once with no find: "a" clears,
    // while "ab" waits for the timer.
    if (graphemeCount(m_query) < 2 || !view || view->document().isNull()) {
        m_searching = false;
        clearMatches();
        emit changed();
        return;
    }
    m_searching = true;
    // Each keystroke restarts the delay, so only the query held when typing pauses is searched.
    m_pendingFind.start();
    emit changed();
}

void SearchSession::startFind()
{
    DrawingView* view = canvas().pdfView();
    const PdfDocument document = view ? view->document() : PdfDocument();
    // With no document, an empty result goes through arrived under the current generation.
    if (document.isNull()) {
        arrived(m_generation, {});
        return;
    }
    // The engine is kept and reused while the document stays the same.
    if (!m_engine || m_engineDocument != document) {
        // The worker reads its own copy of the sheets, never the document on screen.
        QByteArray snapshot;
        try {
            // A PdfError leaves the snapshot empty, and the engine is still built from it.
            snapshot = document.contentSnapshot();
        } catch (const PdfError&) {
        }
        m_engine = std::make_shared<TextSearchEngine>(snapshot, document.displayName());
        m_engineDocument = document;
    }
    // Copies for the worker, which never touches the session; the shared engine and counter stay
    // alive after the session is gone.
    const int generation = m_generation;
    const QString query = m_query;
    const std::shared_ptr<TextSearchEngine> engine = m_engine;
    const std::shared_ptr<std::atomic<int>> newest = m_newest;
    QPointer<SearchSession> self(this);
    emit findStarted(query);
    // The cancel check runs inside the engine; a cancelled find returns no value and posts
    // nothing.
    findPool().start([engine, newest, generation, query, self] {
        std::optional<QList<TextSearchMatch>> found = engine->find(query, [&] { return newest->load() != generation; });
        if (!found)
            return;
        // Queued on the application object so arrived runs on the main thread; the QPointer drops
        // the call if the session was deleted first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, matches = std::move(*found)] {
                if (self)
                    self->arrived(generation, matches);
            },
            Qt::QueuedConnection);
    });
}

void SearchSession::arrived(int generation, const QList<TextSearchMatch>& matches)
{
    // Late results from an older query, or results arriving after the session stopped running, are
    // dropped.
    if (generation != m_generation || !isRunning())
        return;
    m_searching = false;
    m_matches = matches;
    ++m_resultsVersion;
    // A new result set starts at its first match.
    m_currentIndex = 0;
    m_byPage.clear();
    // Maps each page to its match indexes in match order: matches on pages 0, 2, 0 give {0: [0,
    // 2], 2: [1]}.
    for (int i = 0; i < m_matches.size(); ++i)
        m_byPage[m_matches[i].pageIndex].append(i);
    applyHighlights();
    emit changed();
    emit finished();
    canvas().refreshChrome();
}

void SearchSession::clearMatches()
{
    const bool had = !m_matches.isEmpty();
    m_matches.clear();
    // The version moves even when nothing was held, so the model still resets.
    ++m_resultsVersion;
    m_byPage.clear();
    // Repaints only when there were highlights to remove.
    if (had)
        applyHighlights();
}

QString SearchSession::statusText() const
{
    if (m_searching)
        return tr("Searching…");
    if (graphemeCount(m_query) < 2)
        return QString();
    if (m_matches.isEmpty())
        return tr("No matches");
    // 1-based for display: current index 0 of 7 matches reads "1 of 7".
    return tr("%1 of %2").arg(m_currentIndex + 1).arg(m_matches.size());
}

void SearchSession::setShowsList(bool shows)
{
    // The same value sends no signal and no chrome refresh.
    if (m_showsList == shows)
        return;
    m_showsList = shows;
    emit changed();
    canvas().refreshChrome();
}

// --- Going to matches ------------------------------------------------------------------------

void SearchSession::next()
{
    if (m_matches.isEmpty())
        return;
    // Wraps around: the last of 7, index 6, goes to 0.
    m_currentIndex = (m_currentIndex + 1) % int(m_matches.size());
    jumpToCurrent();
}

void SearchSession::previous()
{
    if (m_matches.isEmpty())
        return;
    const int count = int(m_matches.size());
    // Adds count before subtracting so the modulo never sees a negative: index 0 of 7 goes to 6.
    m_currentIndex = (m_currentIndex + count - 1) % count;
    jumpToCurrent();
}

void SearchSession::jump(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_matches.size())
        return;
    m_currentIndex = index;
    jumpToCurrent();
}

void SearchSession::advance()
{
    if (m_matches.isEmpty())
        return;
    // The first Return shows the current match without moving; later ones move on.
    if (m_hasJumped)
        next();
    else
        jumpToCurrent();
}

void SearchSession::jumpToCurrent()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_matches.size())
        return;
    // From here on the current match gets its own color in sheetHighlights.
    m_hasJumped = true;
    applyHighlights();
    emit changed();
    DrawingView* view = canvas().pdfView();
    if (!view)
        return;
    const TextSearchMatch& match = m_matches[m_currentIndex];
    QRectF area;
    // The area starts empty and grows to the union of the match's line boxes, so a match over two
    // lines shows both.
    for (const QRectF& box : match.lineBoxes)
        area |= box;
    // Called before showPageRect, so the view recorded is the one in place before the jump.
    view->recordViewForHistory();
    view->showPageRect(match.pageIndex, area);
}

QString SearchSession::sheetTitle(int index) const
{
    DrawingView* view = canvas().pdfView();
    if (index < 0 || index >= m_matches.size() || !view || view->document().isNull())
        return QString();
    const int page = m_matches[index].pageIndex;
    // Titles are cached per page in m_sheetTitles, so each page is looked up once.
    const auto kept = m_sheetTitles.constFind(page);
    if (kept != m_sheetTitles.constEnd())
        return *kept;
    QString title;
    try {
        title = SheetIndexer::cheapSheetTitle(view->document(), page);
    } catch (const PdfError&) {
        // Falls back to a 1-based sheet number: page 0 gives "Sheet 1".
        title = tr("Sheet %1").arg(page + 1);
    }
    m_sheetTitles.insert(page, title);
    return title;
}

QString SearchSession::contextText(int index) const
{
    if (index < 0 || index >= m_matches.size())
        return QString();
    return m_matches[index].context;
}

// --- Highlights --------------------------------------------------------------------------------

QList<SheetHighlight> SearchSession::sheetHighlights(int pageIndex) const
{
    QList<SheetHighlight> highlights;
    const auto onPage = m_byPage.constFind(pageIndex);
    if (onPage == m_byPage.constEnd())
        return highlights;
    const QColor plain = matchColor();
    const QColor current = currentMatchColor();
    for (const int index : *onPage) {
        // Until the first jump, every match, the current one included, uses the plain color.
        const QColor& color = m_hasJumped && index == m_currentIndex ? current : plain;
        for (const QRectF& box : m_matches[index].lineBoxes)
            highlights.append({box, color});
    }
    return highlights;
}

void SearchSession::applyHighlights()
{
    // Only schedules a repaint of the view's viewport, and does nothing without a view.
    if (DrawingView* view = canvas().pdfView())
        view->viewport()->update();
}

// --- The pane session -------------------------------------------------------------------------

std::optional<PaneSession::Panel> SearchSession::panel() const
{
    return Panel{tr("Find"), true, true};
}

QWidget* SearchSession::makePanelContent(QWidget* parent)
{
    // The panel's own field becomes the bar's search field, so the panel's focus and Escape
    // rules hold for it.
    auto* chrome = qobject_cast<ChromePanel*>(parent);
    // Without a ChromePanel parent or its field, the bar makes its own field.
    QLineEdit* field = chrome ? chrome->field() : nullptr;
    if (field && chrome->layout())
        chrome->layout()->removeWidget(field);
    return new SearchBar(*this, field, parent);
}

void SearchSession::syncPanelContent(QWidget* content)
{
    if (auto* bar = qobject_cast<SearchBar*>(content))
        bar->sync();
}

bool SearchSession::takePanelFocusRequest()
{
    // Read and cleared, so a focus request from begin is taken only once.
    const bool asked = needsFocus;
    needsFocus = false;
    return asked;
}

void SearchSession::end()
{
    // Cancels the same way scheduleFind does but starts nothing, so a pending or running find
    // cannot deliver after the session ends.
    m_pendingFind.stop();
    ++m_generation;
    m_newest->store(m_generation);
    m_searching = false;
    clearMatches();
}

namespace {

// The Edit menu's Find: installed as the library loads.
const bool searchCommandInstalled = [] {
    // The first function always reports the command as available; the second opens Find or
    // refocuses the open search.
    CanvasSheetClient::featureCommands().insert("beginTextSearch",
                                                {[](CanvasController&, QAction*) { return true; },
                                                 [](CanvasController& canvas) { SearchSession::begin(canvas); }});
    // The true value exists only so the registration runs during static initialization.
    return true;
}();

} // namespace
