/*
 * Tests the Drawings list, RecentDrawingsView, and its window against a RecentFilesStore in a
 * temporary folder and a fresh settings store; init makes both anew for each test. The view
 * follows the store and the listing setting as they change, without being rebuilt. It splits
 * drawings into a Pinned and a Recent column, ranks them by a typed filter, and shows empty texts.
 * Rows name their parts through partAt, activate and helpText, and the tests either activate a
 * part directly or click its pixels. RecentDrawingsWindow makes its window on first show, reuses
 * it, and has its frame autosaved.
 */
#include "FilterEscape.h"
#include "Foundation/AppSettings.h"
#include "Settle.h"
#include "Shell/RecentDrawingsPanel.h"
#include "Shell/WindowFrameAutosave.h"
#include "TestSettingsStore.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelSectionHeader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

// The opened time is set to now; the filter and listing tests do not depend on it.
RecentDrawing drawing(const QString& path)
{
    return {path, QDateTime::currentDateTimeUtc()};
}

QStringList paths(const QList<RecentDrawing>& list)
{
    QStringList out;
    for (const RecentDrawing& d : list)
        out.append(d.path);
    return out;
}

// The middle of the row's part, found by asking the row rather than assuming its layout.
std::optional<QPoint> pointOver(const RecentDrawingRow* row, RecentDrawingRow::Part part)
{
    // Every pixel of the row is asked for its part, and the hits are joined into one bounding
    // rectangle. If the part has no pixels, or is split so that the rectangle's centre falls on
    // another part, there is no point to return.
    QRect over;
    for (int y = 0; y < row->height(); ++y) {
        for (int x = 0; x < row->width(); ++x) {
            if (row->partAt(QPoint(x, y)) == part)
                over |= QRect(x, y, 1, 1);
        }
    }
    if (over.isEmpty() || row->partAt(over.center()) != part)
        return std::nullopt;
    return over.center();
}

} // namespace

class TestRecentDrawingsPanel : public QObject
{
    Q_OBJECT

private:
    // A fresh settings store and an empty recent-files store for each test.
    std::unique_ptr<TestSettingsStore> m_settings;
    // Holds the store's files for one test. cleanup destroys the store before this folder.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RecentFilesStore> m_store;
    // Paths passed to the view's open callback, in order; the view's third callback does nothing.
    QStringList m_opened;

    std::unique_ptr<RecentDrawingsView> makeView()
    {
        return std::make_unique<RecentDrawingsView>(
            *m_store, [this](const QString& path) { m_opened.append(path); }, [] {});
    }

    // Notes count drawings, /drawings/0.pdf first, so the last one noted is the most recent.
    void noteMany(int count)
    {
        // With count 40, the paths run from /drawings/0.pdf to /drawings/39.pdf, and 39 is listed
        // first.
        for (int i = 0; i < count; ++i)
            m_store->noteOpened(QStringLiteral("/drawings/%1.pdf").arg(i));
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<TestSettingsStore>();
        m_data = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<RecentFilesStore>(m_data->path());
        m_opened.clear();
    }

    void cleanup()
    {
        m_store.reset();
        m_data.reset();
        m_settings.reset();
    }

    void filterRule_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The home path is lowercased, and mid(1) drops its leading slash, so the query is a plain
        // word; for example, /home/user becomes home/user. It matches nothing because folders are
        // searched as shown, with the home folder as ~.
        const QString home = QDir::homePath();
        QTest::newRow("no words") << "" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("spaces only") << "   " << QStringList{"A", "B", "C", "D"};
        // Words are matched anywhere in the name or the shown folder, case ignored. "2024" is
        // found only in A's folder and "plan" in A's and C's names, so only A has both. "eva" is
        // found inside "Elevations". Words are split at spaces only, so "plan\ta" stays one word
        // that no entry contains.
        QTest::newRow("name and folder, any order") << "2024 plan" << QStringList{"A"};
        QTest::newRow("case ignored") << "PLAN" << QStringList{"A", "C"};
        QTest::newRow("folder with the home folder as ~") << "~/projects" << QStringList{"A", "B"};
        QTest::newRow("the real home path does not match") << home.toLower().mid(1) << QStringList{};
        QTest::newRow("every word must match") << "plan elevation" << QStringList{};
        QTest::newRow("a tab stays inside a word") << "plan\ta" << QStringList{};
        QTest::newRow("substring inside a word") << "eva" << QStringList{"B"};
        QTest::newRow("across name and folder") << "pdf ~/projects/2024" << QStringList{"A"};
    }

    void filterRule()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QString home = QDir::homePath();
        // The map gives short names to the test paths; byName.key turns each matching path back
        // into its letter for the comparison.
        const QMap<QString, QString> byName{{"A", home + "/Projects/2024/Plan A.pdf"},
                                            {"B", home + "/Projects/Old/Elevations.pdf"},
                                            {"C", "/srv/jobs/Floor plan.pdf"},
                                            {"D", "/srv/jobs/Sections.pdf"}};
        QList<RecentDrawing> list;
        for (const char* key : {"A", "B", "C", "D"})
            list.append(drawing(byName.value(key)));
        QStringList got;
        for (const RecentDrawing& d : RecentDrawingsView::matching(query, list))
            got.append(byName.key(d.path));
        QCOMPARE(got, expected);
    }

    void listingLimits_data()
    {
        // An absent or zero setting lists 20 drawings, and 3 is raised to 5. With 40 drawings
        // noted, 100 lists all 40.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("listed");
        QTest::newRow("absent") << QVariant() << 20;
        QTest::newRow("zero") << QVariant(0.0) << 20;
        QTest::newRow("three") << QVariant(3.0) << 5;
        QTest::newRow("twelve") << QVariant(12.0) << 12;
        QTest::newRow("hundred") << QVariant(100.0) << 40;
    }

    void listingLimits()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, listed);
        if (stored.isValid())
            AppSettings::instance().setValue(AppSettings::recentDrawingsListedKey, stored);
        noteMany(40);
        auto view = makeView();
        QCOMPARE(view->recentRows().size(), listed);
        QCOMPARE(view->recentHeader()->count(), std::optional<int>(listed));
        QCOMPARE(view->recentRows().first().path, QStringLiteral("/drawings/39.pdf"));

        // While a filter is typed all remembered drawings are searched, whatever the setting.
        view->setQuery(QStringLiteral("pdf"));
        QVERIFY(view->searching());
        QCOMPARE(view->recentRows().size(), 40);
        view->setQuery(QString());
        QCOMPARE(view->recentRows().size(), listed);
    }

    // The view is made once. The setting change and the new note each update its rows, and the new
    // drawing goes first while the row count stays at the limit.
    void followsTheSettingAndTheStore()
    {
        noteMany(30);
        auto view = makeView();
        QCOMPARE(view->recentRows().size(), 20);
        AppSettings::instance().setValue(AppSettings::recentDrawingsListedKey, 7.0);
        QCOMPARE(view->recentRows().size(), 7);
        m_store->noteOpened(QStringLiteral("/drawings/new.pdf"));
        QCOMPARE(view->recentRows().first().path, QStringLiteral("/drawings/new.pdf"));
        QCOMPARE(view->recentRows().size(), 7);
    }

    void pinnedDrawingsLeaveTheRecentColumn()
    {
        noteMany(25);
        // recent() is most recent first, so at(0) is 24 and at(3) is 21.
        m_store->pin(m_store->recent().at(0)); // /drawings/24.pdf
        m_store->pin(m_store->recent().at(3)); // /drawings/21.pdf
        auto view = makeView();
        QCOMPARE(paths(view->pinnedRows()), (QStringList{"/drawings/21.pdf", "/drawings/24.pdf"}));
        QCOMPARE(view->recentRows().size(), 20);
        QVERIFY(!paths(view->recentRows()).contains("/drawings/24.pdf"));
        QVERIFY(!paths(view->recentRows()).contains("/drawings/21.pdf"));
        QCOMPARE(view->recentRows().first().path, QStringLiteral("/drawings/23.pdf"));
        QCOMPARE(view->pinnedHeader()->count(), std::optional<int>(2));
        QCOMPARE(view->pinnedHeader()->title(), QStringLiteral("PINNED"));
        QCOMPARE(view->recentHeader()->title(), QStringLiteral("RECENT"));
        QVERIFY(!view->recentHeader()->isCollapsible());
        // 20 recent rows plus 2 pinned: pinned drawings leave the Recent column, but 23 remain, so
        // the limit of 20 still applies. rows() lists the recent rows first and the pinned rows
        // after them.
        QCOMPARE(view->rows().size(), 22);
    }

    void emptyTexts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("recent");
        QTest::addColumn<QString>("pinned");
        QTest::newRow("no filter") << ""
                                   << "Drawings you open appear here."
                                   << "Click the pin beside a recent drawing to keep it here.";
        QTest::newRow("spaces are no filter") << "   "
                                              << "Drawings you open appear here."
                                              << "Click the pin beside a recent drawing to keep it here.";
        // The filter is quoted exactly as typed, spaces included.
        QTest::newRow("filter as typed") << " Zq "
                                         << "No recent drawing matches “ Zq ”."
                                         << "No pinned drawing matches “ Zq ”.";
    }

    void emptyTexts()
    {
        QFETCH(QString, query);
        QFETCH(QString, recent);
        QFETCH(QString, pinned);
        auto view = makeView();
        view->setQuery(query);
        QCOMPARE(view->recentEmptyText(), recent);
        QCOMPARE(view->pinnedEmptyText(), pinned);
        QCOMPARE(view->recentHeader()->count(), std::optional<int>(0));

        // With drawings listed there is no empty text; a filter that keeps none brings it back.
        m_store->noteOpened(QStringLiteral("/drawings/a.pdf"));
        m_store->pin(m_store->recent().first());
        m_store->noteOpened(QStringLiteral("/drawings/b.pdf"));
        if (query.trimmed().isEmpty()) {
            QCOMPARE(view->recentEmptyText(), QString());
            QCOMPARE(view->pinnedEmptyText(), QString());
        } else {
            QCOMPARE(view->recentEmptyText(), recent);
            QCOMPARE(view->pinnedEmptyText(), pinned);
        }
    }

    // The button follows the store's recent list, not the rows shown, so it stays enabled while
    // every recent drawing is pinned and hidden from the column.
    void clearRecentFollowsTheStoresRecentList()
    {
        auto view = makeView();
        QPushButton* clear = view->clearRecentButton();
        QCOMPARE(clear->text(), QStringLiteral("Clear recent"));
        QVERIFY(!clear->isEnabled());

        m_store->noteOpened(QStringLiteral("/drawings/a.pdf"));
        QVERIFY(clear->isEnabled());

        // Every recent drawing pinned: the Recent column is empty, the button stays enabled.
        m_store->pin(m_store->recent().first());
        QVERIFY(view->recentRows().isEmpty());
        QVERIFY(clear->isEnabled());

        clear->click();
        QVERIFY(m_store->recent().isEmpty());
        QCOMPARE(paths(view->pinnedRows()), QStringList{"/drawings/a.pdf"});
        QVERIFY(!clear->isEnabled());
    }

    void rowsPinForgetAndOpen()
    {
        QTemporaryDir files;
        const QString existing = files.filePath(QStringLiteral("Plan.pdf"));
        // Opening for writing creates an empty Plan.pdf. Gone.pdf is never created, and it is
        // noted first so that Plan.pdf is the most recent.
        QFile(existing).open(QIODevice::WriteOnly);
        const QString missing = files.filePath(QStringLiteral("Gone.pdf"));
        m_store->noteOpened(missing);
        m_store->noteOpened(existing);
        auto view = makeView();
        view->resize(800, 500);

        // A row counts as pinned when its index is at or past the number of recent rows, because
        // pinned rows follow the recent ones in rows().
        auto rowFor = [&](const QString& path, bool inPinned) -> RecentDrawingRow* {
            const QList<RecentDrawingRow*> rows = view->rows();
            const qsizetype recentCount = view->recentRows().size();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i]->drawing().path == path && (i >= recentCount) == inPinned)
                    return rows[i];
            }
            return nullptr;
        };

        RecentDrawingRow* gone = rowFor(missing, false);
        QVERIFY(gone && !gone->fileExists());
        QCOMPARE(gone->helpText(RecentDrawingRow::Part::open),
                 missing + QStringLiteral(" — moved, renamed or deleted"));
        // Opening a drawing whose file is missing does not call the open callback.
        gone->activate(RecentDrawingRow::Part::open);
        QVERIFY(m_opened.isEmpty());

        RecentDrawingRow* plan = rowFor(existing, false);
        QCOMPARE(plan->helpText(RecentDrawingRow::Part::open), QStringLiteral("Open ") + existing);
        QCOMPARE(plan->helpText(RecentDrawingRow::Part::pin), QStringLiteral("Pin Plan.pdf"));
        QCOMPARE(plan->helpText(RecentDrawingRow::Part::forget), QStringLiteral("Forget this drawing"));
        plan->activate(RecentDrawingRow::Part::open);
        QCOMPARE(m_opened, QStringList{existing});

        // Pinning moves the drawing to the Pinned column; forgetting it there removes it from
        // the recent list only, so its pinned row stays until it is unpinned.
        plan->activate(RecentDrawingRow::Part::pin);
        QCOMPARE(paths(view->pinnedRows()), QStringList{existing});
        QCOMPARE(paths(view->recentRows()), QStringList{missing});
        RecentDrawingRow* pinned = rowFor(existing, true);
        QCOMPARE(pinned->helpText(RecentDrawingRow::Part::pin), QStringLiteral("Unpin Plan.pdf"));
        // Forgetting a drawing from its pinned row takes it out of the store's recent list only.
        pinned->activate(RecentDrawingRow::Part::forget);
        QCOMPARE(paths(m_store->recent()), QStringList{missing});
        QCOMPARE(paths(view->pinnedRows()), QStringList{existing});
        // The row is looked up again rather than reusing pinned, because the list may replace its
        // rows when it changes, as clickingARowOpensIt shows.
        rowFor(existing, true)->activate(RecentDrawingRow::Part::pin);
        QVERIFY(view->pinnedRows().isEmpty());
        QCOMPARE(paths(view->recentRows()), QStringList{missing});
    }

    void clickingARowOpensIt()
    {
        QTemporaryDir files;
        const QString existing = files.filePath(QStringLiteral("Plan.pdf"));
        QFile(existing).open(QIODevice::WriteOnly);
        m_store->noteOpened(existing);
        auto view = makeView();
        view->resize(800, 500);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        RecentDrawingRow* row = view->rows().first();
        // The row's centre lies on its open part, so a plain click there opens the drawing.
        const QPoint middle = row->rect().center();
        QCOMPARE(row->partAt(middle), RecentDrawingRow::Part::open);
        QTest::mouseClick(row, Qt::LeftButton, {}, middle);
        QCOMPARE(m_opened, QStringList{existing});

        // The forget button removes the row; the row itself is retired after the click.
        QPointer<RecentDrawingRow> guard(row);
        const std::optional<QPoint> forget = pointOver(row, RecentDrawingRow::Part::forget);
        QVERIFY(forget);
        QTest::mouseClick(row, Qt::LeftButton, {}, *forget);
        QVERIFY(m_store->recent().isEmpty());
        QVERIFY(view->rows().isEmpty());
        QTRY_VERIFY(guard.isNull());
    }

    void aChangeKeepsTheScrollPosition()
    {
        AppSettings::instance().setValue(AppSettings::recentDrawingsListedKey, 40.0);
        noteMany(40);
        auto view = makeView();
        view->resize(700, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QScrollArea* scroll = nullptr;
        // Walks up from the first row through its parents to the scroll area that holds the list.
        for (QWidget* w = view->rows().first(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // The scroll bar's range is set only once the shown list has been laid out, so it is
        // waited for.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());

        // Forgetting a drawing near the end leaves the list where it was, not at the top.
        view->rows().at(38)->activate(RecentDrawingRow::Part::forget);
        QCOMPARE(view->recentRows().size(), 39);
        // The list is laid out again by queued layout requests: run them before looking.
        settle();
        QVERIFY2(bar->value() > bar->maximum() / 2, qPrintable(QString::number(bar->value())));
        QVERIFY(bar->value() > 0);
    }

    void ageTexts_data()
    {
        // Below 60 seconds, including a time in the future, the text is "just now". Units are
        // whole and rounded down: 59 min 59 s gives 59 min, and 5 h 10 s gives 5 hours. 15 days
        // reads as 2 weeks, 65 days as 2 months and 400 days as 1 year.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "just now";
        QTest::newRow("59 s") << qint64(59) << "just now";
        QTest::newRow("future") << qint64(-3600) << "just now";
        QTest::newRow("60 s") << qint64(60) << "1 min ago";
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59 min ago";
        QTest::newRow("1 h") << qint64(3600) << "1 hour ago";
        QTest::newRow("5 h") << qint64(5 * 3600 + 10) << "5 hours ago";
        QTest::newRow("1 day") << qint64(86400) << "1 day ago";
        QTest::newRow("3 days") << qint64(3 * 86400 + 7200) << "3 days ago";
        QTest::newRow("2 weeks") << qint64(15 * 86400) << "2 weeks ago";
        QTest::newRow("2 months") << qint64(65 * 86400) << "2 months ago";
        QTest::newRow("1 year") << qint64(400 * 86400) << "1 year ago";
    }

    void ageTexts()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The age is taken against the now passed in, not the clock, so each row's text is exact.
        QCOMPARE(RecentDrawingsView::opened(now.addSecs(-secondsAgo), now), text);
    }

    void folderTextShortensHome()
    {
        const QString home = QDir::homePath();
        QCOMPARE(RecentDrawingsView::folderText(home + "/Jobs/A.pdf"), QStringLiteral("~/Jobs"));
        QCOMPARE(RecentDrawingsView::folderText(home + "/A.pdf"), QStringLiteral("~"));
        // A path that only starts with the home path's characters is not shortened; home + "x" is
        // left as it is.
        QCOMPARE(RecentDrawingsView::folderText(home + "x/A.pdf"), home + "x");
        QCOMPARE(RecentDrawingsView::folderText("/srv/A.pdf"), QStringLiteral("/srv"));
    }

    void escapeEmptiesTheFilter()
    {
        auto view = makeView();
        view->setQuery(QStringLiteral("plan"));
        // isVisibleTo is used because the view is never shown here.
        QVERIFY(view->filterField()->clearButton()->isVisibleTo(view.get()));
        QTest::keyClick(view->filterField()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(view->query(), QString());
        QVERIFY(!view->filterField()->clearButton()->isVisibleTo(view.get()));
    }

    // Escape clears the filter, then closes the window; so does its Close button.
    void escapeOrCloseClosesTheWindow()
    {
        RecentDrawingsWindow window(*m_store);
        window.show();
        QWidget* shown = window.window();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // A QVERIFY failing inside the helper returns only from it, hence the check before going
        // on.
        escapeClearsTheFilterThenCloses(shown, window.view()->filterField()->lineEdit(), QStringLiteral("plan"),
                                        [&] { return window.view()->query(); });
        if (QTest::currentTestFailed())
            return;

        window.show();
        QCOMPARE(window.view()->closeButton()->text(), QStringLiteral("Close"));
        QTest::mouseClick(window.view()->closeButton(), Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    }

    void windowIsMadeOnceAndKeepsItsFrameAndFilter()
    {
        {
            RecentDrawingsWindow window(*m_store);
            // No window exists before the first show; show makes it at 1040 by 660, and later
            // shows reuse it.
            QVERIFY(!window.window());
            window.show();
            QWidget* first = window.window();
            QVERIFY(first);
            QCOMPARE(first->windowTitle(), QStringLiteral("Drawings"));
            QCOMPARE(first->size(), QSize(1040, 660));
            QCOMPARE(first->minimumSize(), QSize(620, 360));
            window.view()->setQuery(QStringLiteral("plan"));
            // Closing only hides the window, so showing it again gives back the same widget with
            // its query still set.
            first->close();
            window.show();
            QCOMPARE(window.window(), first);
            QVERIFY(first->isVisible());
            QCOMPARE(window.view()->query(), QStringLiteral("plan"));
            first->setGeometry(QRect(40, 50, 700, 400));
            // QTRY waits, because the frame may be saved only after the geometry change has been
            // handled.
            QTRY_COMPARE(WindowFrameAutosave::savedFrame(QStringLiteral("RecentDrawingsWindow")),
                         std::optional<QRect>(QRect(40, 50, 700, 400)));
        }
        // The next launch's window comes back where the last one was left.
        RecentDrawingsWindow again(*m_store);
        again.show();
        QCOMPARE(again.window()->geometry(), QRect(40, 50, 700, 400));
        QCOMPARE(again.view()->query(), QString());
    }

    void failedOpenShowsTheAlertAndKeepsTheEntry()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("Plan.pdf"));
        QFile(path).open(QIODevice::WriteOnly);
        m_store->noteOpened(path);
        RecentDrawingsWindow window(*m_store);
        // The open function returns a message here, so every open fails with that text.
        window.setOpenDrawing(
            [](const QString&) { return std::optional<QString>(QStringLiteral("The file is damaged.")); });
        window.show();

        QString message;
        QString informative;
        QColor background;
        // The single-shot timer runs inside the alert's modal event loop, since activate does not
        // return until the box is closed. It reads the box and accepts it, which lets activate
        // return before the comparisons below.
        QTimer::singleShot(0, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                informative = box->informativeText();
                background = box->palette().color(QPalette::Window);
                box->accept();
            }
        });
        window.view()->rows().first()->activate(RecentDrawingRow::Part::open);
        QCOMPARE(message, QStringLiteral("Plan.pdf could not be opened."));
        QCOMPARE(informative, QStringLiteral("The file is damaged. It may have been moved or renamed."));
        QVERIFY2(background.lightnessF() < 0.3, "the alert is dark like the Drawings window");
        // A failed open keeps the drawing in the recent list.
        QCOMPARE(paths(m_store->recent()), QStringList{path});
    }
};

QTEST_MAIN(TestRecentDrawingsPanel)
#include "TestRecentDrawingsPanel.moc"
