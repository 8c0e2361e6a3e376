// The pane's text search as the user takes it: Find opens the bar, typing finds after a pause
// on a worker, Return and the buttons step through the matches, the list goes to one, the
// sheet tints them, and Escape, the close button and a change of the sheets end it.
#include "Navigation/SheetIndexer.h"
#include "Panels/SearchBar.h"
#include "Panels/SearchSession.h"
#include "SheetView/SheetViewClient.h"
#include "Tools/TextEditingSession.h"
#include "Widgets/ChromePanel.h"

#include "CanvasPane.h"
#include "Screenshots.h"
#include "TestData.h"
#include "TestPdfs.h"
#include "UndoableCollection.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// A drawing whose sheets hold the given lines of text.
std::shared_ptr<MarkupCollection> words(const QList<QList<QByteArray>>& pages, UndoManager* undo = nullptr)
{
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::openBytes(textPdf(pages), "words.pdf"));
    if (undo)
        collection->setUndoManager(undo);
    return collection;
}

// n lines "BEAM n" spread over three sheets in turn, and a line without it on each.
std::shared_ptr<MarkupCollection> beams(int n, UndoManager* undo = nullptr)
{
    QList<QList<QByteArray>> pages(3, QList<QByteArray>{"GENERAL NOTES"});
    for (int i = 0; i < n; ++i)
        pages[i * 3 / n].append("BEAM " + QByteArray::number(i + 1));
    return words(pages, undo);
}

SearchSession* session(const CanvasPane& pane)
{
    return pane.canvas->session<SearchSession>();
}

SearchBar* bar(const CanvasPane& pane)
{
    ChromePanel* panel = pane.overlay->sessionPanel(session(pane));
    return panel ? qobject_cast<SearchBar*>(panel->content()) : nullptr;
}

// Opens the search as the Edit menu does and types the query into its field.
SearchBar* find(CanvasPane& pane, const QString& query)
{
    pane.view->beginTextSearch();
    CanvasPane::settle();
    SearchBar* found = bar(pane);
    if (!found)
        return nullptr;
    QTest::keyClicks(found->field(), query);
    return found;
}

// Waits for the newest find's matches.
bool waitForResults(const CanvasPane& pane)
{
    SearchSession* running = session(pane);
    if (!running)
        return false;
    return QTest::qWaitFor([&] { return !running->isSearching(); }, 10000);
}

// The colours the sheet view is asked to tint on a sheet.
QList<QColor> tints(const CanvasPane& pane, int page)
{
    QList<QColor> colours;
    for (const SheetHighlight& highlight : pane.view->client()->sheetHighlights(page))
        colours.append(highlight.color);
    return colours;
}

QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

void press(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(field, key, modifiers);
    CanvasPane::settle();
}

} // namespace

class TestSearchSession : public QObject
{
    Q_OBJECT

private slots:
    // Typing runs one find, a quarter second after the last key; "Searching…" shows from
    // the first key until the matches are in, and then "1 of N" with nothing orange yet.
    void typingRunsOneFindAfterThePause()
    {
        CanvasPane pane(beams(5));
        pane.view->beginTextSearch();
        CanvasPane::settle();
        SearchBar* searchBar = bar(pane);
        QVERIFY(searchBar);
        QSignalSpy started(session(pane), &SearchSession::findStarted);
        QTest::keyClicks(searchBar->field(), QStringLiteral("beam"));
        QCOMPARE(searchBar->status()->text(), QStringLiteral("Searching…"));
        QCOMPARE(started.count(), 0);
        QTest::qWait(SearchSession::findDelayMs / 2);
        QCOMPARE(started.count(), 0);
        QVERIFY(waitForResults(pane));
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().first().toString(), QStringLiteral("beam"));
        QCOMPARE(searchBar->status()->text(), QStringLiteral("1 of 5"));
        QVERIFY(!tints(pane, 0).isEmpty());
        QVERIFY(!tints(pane, 0).contains(SearchSession::currentMatchColor()));
    }

    // Below two characters nothing is searched and the matches go at once; a find that
    // was running for the longer query shows nothing when it ends. Two spaces are searched.
    void shortQueriesClearAtOnce()
    {
        CanvasPane pane(words({{"A  B", "BEAM  1"}}));
        SearchBar* searchBar = find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        QCOMPARE(session(pane)->matches().size(), 1);

        QSignalSpy started(session(pane), &SearchSession::findStarted);
        QTest::keyClick(searchBar->field(), Qt::Key_Backspace);
        QVERIFY(started.wait(2000));
        // The find for "bea" runs: deleting down to one letter clears everything now.
        QTest::keyClick(searchBar->field(), Qt::Key_Backspace);
        QTest::keyClick(searchBar->field(), Qt::Key_Backspace);
        QVERIFY(session(pane)->matches().isEmpty());
        QVERIFY(!session(pane)->isSearching());
        QCOMPARE(searchBar->status()->text(), QString());
        QVERIFY(tints(pane, 0).isEmpty());
        QTest::qWait(SearchSession::findDelayMs * 2);
        QVERIFY(session(pane)->matches().isEmpty());
        QCOMPARE(searchBar->status()->text(), QString());

        searchBar->field()->clear();
        QTest::keyClicks(searchBar->field(), QStringLiteral("  "));
        QCOMPARE(searchBar->status()->text(), QStringLiteral("Searching…"));
        QVERIFY(waitForResults(pane));
        QCOMPARE(session(pane)->matches().size(), 2);
    }

    // Return goes to the first match, then the next; the next button always moves on;
    // previous from the first goes to the last; without matches the three are disabled.
    void steppingThroughMatches_data()
    {
        QTest::addColumn<QList<int>>("keys"); // 0 Return, 1 Shift+Return, 2 next button, 3 previous button
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("Return three times") << QList<int>{0, 0, 0} << QStringList{"1 of 5", "2 of 5", "3 of 5"};
        QTest::newRow("next before any jump") << QList<int>{2} << QStringList{"2 of 5"};
        QTest::newRow("previous from the first") << QList<int>{3, 3} << QStringList{"5 of 5", "4 of 5"};
        QTest::newRow("Shift+Return goes back") << QList<int>{0, 0, 1} << QStringList{"1 of 5", "2 of 5", "1 of 5"};
        QTest::newRow("Return after the last") << QList<int>{3, 0} << QStringList{"5 of 5", "1 of 5"};
    }

    void steppingThroughMatches()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, statuses);
        CanvasPane pane(beams(5));
        SearchBar* searchBar = find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        for (int i = 0; i < keys.size(); ++i) {
            switch (keys[i]) {
            case 0:
                press(searchBar->field(), Qt::Key_Return);
                break;
            case 1:
                press(searchBar->field(), Qt::Key_Return, Qt::ShiftModifier);
                break;
            case 2:
                QTest::mouseClick(searchBar->nextButton(), Qt::LeftButton);
                break;
            case 3:
                QTest::mouseClick(searchBar->previousButton(), Qt::LeftButton);
                break;
            }
            QCOMPARE(searchBar->status()->text(), statuses[i]);
            // The sheet of the current match shows, with that match orange.
            const TextSearchMatch& current = session(pane)->matches()[session(pane)->currentIndex()];
            QCOMPARE(pane.view->currentPageIndex(), current.pageIndex);
            QCOMPARE(tints(pane, current.pageIndex).count(SearchSession::currentMatchColor()), 1);
        }
        // Going to a match keeps the view to go back to.
        QVERIFY(!pane.view->backHistory().isEmpty());

        QTest::keyClicks(searchBar->field(), QStringLiteral("zzz"));
        QVERIFY(waitForResults(pane));
        QCOMPARE(searchBar->status()->text(), QStringLiteral("No matches"));
        for (QToolButton* button : {searchBar->previousButton(), searchBar->nextButton(), searchBar->listButton()})
            QVERIFY(!button->isEnabled());
        QVERIFY(searchBar->closeButton()->isEnabled());
        press(searchBar->field(), Qt::Key_Return);
        QCOMPARE(searchBar->status()->text(), QStringLiteral("No matches"));
    }

    // The list: as high as its rows up to 480 points, each row the sheet and the words
    // around the match; a click on a row goes there.
    void listOfMatches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::newRow("3 matches") << 3 << 74;
        QTest::newRow("40 matches scroll") << 40 << 480;
    }

    void listOfMatches()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        CanvasPane pane(beams(count));
        SearchBar* searchBar = find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        QVERIFY(!searchBar->results()->isVisible());
        QTest::mouseClick(searchBar->listButton(), Qt::LeftButton);
        CanvasPane::settle();
        QListView* list = searchBar->results();
        QVERIFY(list->isVisible());
        QVERIFY(searchBar->listButton()->isChecked());
        QCOMPARE(list->size(), QSize(SearchBar::listWidth, height));
        QCOMPARE(list->verticalScrollBar()->maximum() > 0, count * 22 + 8 > 480);
        // The panel grew to hold it.
        QVERIFY(pane.overlay->sessionPanel(session(pane))->height() >= height);
        QCOMPARE(list->model()->rowCount(), count);
        const QString first = list->model()->index(0, 0).data().toString();
        QVERIFY2(first.startsWith(QStringLiteral("Sheet 1: GENERAL NOTES BEAM 1")), qPrintable(first));

        const int row = std::min(4, count - 1);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        CanvasPane::settle();
        QCOMPARE(searchBar->status()->text(), QStringLiteral("%1 of %2").arg(row + 1).arg(count));
        const TextSearchMatch& picked = session(pane)->matches()[row];
        QCOMPARE(pane.view->currentPageIndex(), picked.pageIndex);
        QCOMPARE(tints(pane, picked.pageIndex).count(SearchSession::currentMatchColor()), 1);
        QVERIFY(list->model()->index(row, 0).data(Qt::UserRole + 3).toBool());
        Screenshots::save(pane.view.get(), QStringLiteral("search-list-%1.png").arg(count));

        QTest::mouseClick(searchBar->listButton(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(!list->isVisible());
    }

    // Escape in the field and the close button end the search, also while a find runs:
    // no tint stays and the keyboard goes back to the sheet.
    void endingTheSearch_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<bool>("whileFinding");
        QTest::newRow("Escape") << true << false;
        QTest::newRow("close button") << false << false;
        QTest::newRow("Escape while a find runs") << true << true;
        QTest::newRow("close while a find runs") << false << true;
    }

    void endingTheSearch()
    {
        QFETCH(bool, byEscape);
        QFETCH(bool, whileFinding);
        CanvasPane pane(beams(5));
        pane.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));
        SearchBar* searchBar = find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        press(searchBar->field(), Qt::Key_Return);
        QVERIFY(!tints(pane, 0).isEmpty());
        QPointer<SearchSession> running = session(pane);
        if (whileFinding) {
            QSignalSpy started(running.data(), &SearchSession::findStarted);
            QTest::keyClick(searchBar->field(), Qt::Key_Backspace);
            QVERIFY(started.wait(2000));
        }
        if (byEscape)
            press(searchBar->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(searchBar->closeButton(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(!session(pane));
        QVERIFY(!running);
        QVERIFY(pane.view->hasFocus());
        QTest::qWait(SearchSession::findDelayMs);
        CanvasPane::settle();
        for (int page = 0; page < 3; ++page)
            QVERIFY(pane.view->client()->sheetHighlights(page).isEmpty());
    }

    // Removing a sheet ends the search, and so does undoing that.
    void changingTheSheetsEndsTheSearch()
    {
        UndoManager undo;
        CanvasPane pane(beams(5, &undo));
        find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        pane.collection->removePages({1}, QStringLiteral("Delete sheet"));
        CanvasPane::settle();
        QVERIFY(!session(pane));

        find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        QCOMPARE(session(pane)->matches().size(), 3);
        QVERIFY(undo.undo());
        CanvasPane::settle();
        QVERIFY(!session(pane));
        // A new search reads the sheets as they are now.
        find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        QCOMPARE(session(pane)->matches().size(), 5);
    }

    // Find commits a text being edited before the bar opens; Find on an open search puts
    // the caret back in its field.
    void findCommitsAnOpenTextEditAndRefocuses()
    {
        CanvasPane pane(CanvasPane::drawing());
        pane.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));
        Markup text = CanvasPane::rectangle(0, 10, 10);
        text.kind = MarkupKind::text;
        pane.collection->add(text, QStringLiteral("Add"));
        Markup draft = text;
        draft.text = QStringLiteral("half typ");
        pane.canvas->beginTextSession(std::make_unique<TextEditingSession>(pane.canvas.get(), text, draft));
        pane.view->beginTextSearch();
        CanvasPane::settle();
        QVERIFY(!pane.canvas->textSession());
        QCOMPARE(pane.collection->markup(text.id)->text, QStringLiteral("half typ"));
        QTRY_VERIFY(bar(pane)->field()->hasFocus());

        pane.view->setFocus();
        QTRY_VERIFY(pane.view->hasFocus());
        SearchSession* open = session(pane);
        pane.view->beginTextSearch();
        CanvasPane::settle();
        QCOMPARE(session(pane), open);
        QTRY_VERIFY(bar(pane)->field()->hasFocus());
    }

    // The matches on real drawings: the schematic set's sheet 3, the plan's sheet number
    // typed in lower case, a drawing without text.
    void realDrawings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("page");
        QTest::newRow("schematic set") << "drawings/schematic_STMP157-LIME2_RevB1_5p.pdf"
                                       << "Id: 3/5"
                                       << "1 of 1" << 2;
        QTest::newRow("plan number") << "drawings/interior-plan_A101_A2.pdf"
                                     << "a-101"
                                     << "" << 0;
        QTest::newRow("no text") << "drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf"
                                 << "gnd"
                                 << "No matches" << -1;
    }

    void realDrawings()
    {
        QFETCH(QString, file);
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(int, page);
        CanvasPane pane(std::make_shared<MarkupCollection>(PdfDocument::open(testdata::path(file))));
        SearchBar* searchBar = find(pane, query);
        // The find runs beside the user: the pane still answers while it does.
        QCOMPARE(searchBar->status()->text(), QStringLiteral("Searching…"));
        QVERIFY(waitForResults(pane));
        if (!status.isEmpty())
            QCOMPARE(searchBar->status()->text(), status);
        if (page < 0) {
            QVERIFY(session(pane)->matches().isEmpty());
            return;
        }
        QVERIFY(!session(pane)->matches().isEmpty());
        press(searchBar->field(), Qt::Key_Return);
        QCOMPARE(pane.view->currentPageIndex(), page);
        QCOMPARE(session(pane)->sheetTitle(0), SheetIndexer::cheapSheetTitle(pane.collection->document(), page));
        QVERIFY(session(pane)->contextText(0).contains(query, Qt::CaseInsensitive));
        Screenshots::save(pane.view.get(),
                          QStringLiteral("search-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    // The bar's controls and the list's rows read through the accessibility tree.
    void controlsAreAccessible()
    {
        CanvasPane pane(beams(3));
        SearchBar* searchBar = find(pane, QStringLiteral("beam"));
        QVERIFY(waitForResults(pane));
        QTest::mouseClick(searchBar->listButton(), Qt::LeftButton);
        CanvasPane::settle();
        QCOMPARE(accessibleName(searchBar->field()), QStringLiteral("Find in drawings"));
        QCOMPARE(accessibleName(searchBar->previousButton()), QStringLiteral("Previous match"));
        QCOMPARE(accessibleName(searchBar->nextButton()), QStringLiteral("Next match"));
        QCOMPARE(accessibleName(searchBar->listButton()), QStringLiteral("List matches"));
        QCOMPARE(accessibleName(searchBar->closeButton()), QStringLiteral("Close search"));
        QCOMPARE(accessibleName(searchBar->status()), QStringLiteral("1 of 3"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(searchBar->results());
        QVERIFY(list);
        QStringList rows;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            if (child && child->role() == QAccessible::ListItem)
                rows.append(child->text(QAccessible::Name));
        }
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.first().startsWith(QStringLiteral("Sheet 1: ")));
        QVERIFY(rows.first().contains(QStringLiteral("BEAM 1")));
    }
};

QTEST_MAIN(TestSearchSession)
#include "TestSearchSession.moc"
