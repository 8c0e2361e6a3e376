/*
 * Tests the markups list panel against a real canvas pane: a fixture fills a three-sheet drawing,
 * wires the panel to the pane's canvas and shows it, then each test types into the filter field,
 * clicks rows or edits the collection. After each such change it calls refreshNow before reading
 * the model's listed IDs and the count and empty labels. The sort order and grid are kept in
 * AppSettings under the panel's keys and are removed after every test. Thumbnail tests use the
 * shared MarkupThumbnailCache, swapping in a drawer and clearing the cache around each one.
 */
#include "Panels/MarkupThumbnailCache.h"
#include "Panels/MarkupsListModel.h"
#include "Panels/MarkupsListPanel.h"
#include "Panels/MarkupsListView.h"

#include "CanvasPane.h"
#include "Foundation/AppSettings.h"
#include "Persistence/UndoManager.h"
#include "Widgets/FilterField.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Builds a measurement markup of the given type, in millimetres, on one page over the given
// points; the filter can then match it by its measurement type.
Markup measured(int page, MeasurementType type, const QList<PagePoint>& points)
{
    Markup markup = makeMarkup(MarkupKind::measurement, points, page);
    markup.measurement = MeasurementInfo::make(type, 1, MeasurementUnit::millimetres);
    return markup;
}

// A drawing of three sheets and twelve markups: rectangles, texts (one holding 3), a count
// of three points, one numbered 3, two areas.
struct ListFixture
{
    // Declared before the collection so it exists when drawing() is handed its address, and is
    // destroyed after it.
    UndoManager undo;
    std::shared_ptr<MarkupCollection> collection = CanvasPane::drawing(3, &undo);
    // Built in the constructor only after the markups are added, so the pane starts from the
    // filled collection.
    std::unique_ptr<CanvasPane> pane;
    // Declared after the pane, so it is destroyed first and never outlives the canvas it was
    // given.
    MarkupsListPanel panel;
    // Kept in insertion order, which tests index through ids(): 0–2 rectangles, 3–5 texts, 6 the
    // count, 7–8 the areas, 9 the numbered rectangle, 10–11 rectangles; each sheet ends up with
    // four.
    QList<Markup> markups;

    explicit ListFixture(bool fill = true)
    {
        // With fill false the drawing keeps its three sheets but holds no markups.
        if (fill) {
            markups << CanvasPane::rectangle(1, 10, 10) << CanvasPane::rectangle(0, 100, 10)
                    << CanvasPane::rectangle(2, 10, 100) << textMarkup(0, PageRect{10, 200, 80, 20}, "Room 3")
                    << textMarkup(1, PageRect{10, 250, 80, 20}, "beam B")
                    << textMarkup(2, PageRect{10, 300, 80, 20}, "alpha")
                    << measured(0, MeasurementType::count, {{10, 10}, {20, 20}, {30, 30}})
                    << measured(1, MeasurementType::area, {{0, 0}, {40, 0}, {40, 40}})
                    << measured(2, MeasurementType::area, {{0, 0}, {50, 0}, {50, 50}});
            // A rectangle numbered 3, so the digit query matches it by its number alone.
            Markup numbered = CanvasPane::rectangle(1, 300, 10);
            numbered.number = 3;
            markups << numbered << CanvasPane::rectangle(0, 300, 300) << CanvasPane::rectangle(2, 400, 300);
            for (const Markup& markup : std::as_const(markups))
                collection->add(markup, QStringLiteral("Add"));
        }
        pane = std::make_unique<CanvasPane>(collection);
        panel.resize(260, 600);
        panel.setCanvas(pane->canvas.get());
        panel.show();
        panel.activateWindow();
        // A failure is recorded, but construction goes on and the test carries on with an inactive
        // window.
        if (!QTest::qWaitForWindowActive(&panel))
            QTest::qFail("the panel was not shown", __FILE__, __LINE__);
        // Brings the list up to date at once rather than waiting for a deferred refresh.
        panel.refreshNow();
    }

    MarkupsListView* view() const { return panel.listView(); }
    MarkupsListModel* model() const { return panel.listModel(); }
    // Selecting all and deleting first makes the new text replace any earlier query; an empty text
    // leaves the field cleared.
    void type(const QString& text)
    {
        QLineEdit* field = panel.filterField()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Scrolls the row into view first, so the returned centre lies inside the viewport where a
    // click can land.
    QPoint centreOf(const QUuid& id) const
    {
        view()->scrollTo(model()->indexOf(id));
        return view()->rectOf(id).center();
    }
    void click(const QUuid& id, Qt::KeyboardModifiers modifiers = {})
    {
        // The click goes through the viewport as a user's would, then the list is refreshed to
        // reflect the selection change.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, centreOf(id));
        panel.refreshNow();
    }
    // Maps fixture indices to markup IDs, keeping the order given.
    QList<QUuid> ids(const QList<int>& which) const
    {
        QList<QUuid> result;
        for (int i : which)
            result << markups[i].id;
        return result;
    }
    // Selection is read from the canvas, not the list, so tests check what the click did to the
    // drawing.
    QSet<QUuid> selected() const { return pane->canvas->selectedIDs(); }
};

// The label field open in the list, if any (closed ones linger hidden until deleted).
QLineEdit* openField(const QAbstractItemView* view)
{
    // Returns the first visible line edit under the viewport; hidden ones left by closed editors
    // are skipped.
    for (QLineEdit* field : view->viewport()->findChildren<QLineEdit*>())
        if (field->isVisible())
            return field;
    return nullptr;
}

QList<QUuid> idsOf(const QList<Markup>& markups)
{
    QList<QUuid> ids;
    for (const Markup& markup : markups)
        ids << markup.id;
    return ids;
}

} // namespace

// Each private slot is a test; cleanup runs after every one of them.
class TestMarkupsListPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Without these removals a sort order set by one test would carry into the next fixture.
        AppSettings::instance().remove(MarkupsListPanel::sortKey);
        AppSettings::instance().remove(MarkupsListPanel::gridKey);
    }

    void aDrawingWithoutMarkupsSaysSo()
    {
        // No markups: the empty label shows and the count reads a bare 0.
        ListFixture list(false);
        QVERIFY(list.panel.emptyLabel()->isVisible());
        QCOMPARE(list.panel.emptyLabel()->text(), QStringLiteral("No markups yet"));
        QCOMPARE(list.panel.countLabel()->text(), QStringLiteral("0"));
    }

    void theFilterNarrowsTheListAsTheKitDoes_data()
    {
        // count is the count label's text: the total alone when nothing filters, otherwise
        // listed/total.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("count");
        QTest::newRow("nothing typed") << QString() << 12 << "12";
        // A query of spaces only filters nothing, like an empty one.
        QTest::newRow("spaces only") << "   " << 12 << "12";
        QTest::newRow("no match") << "zzz" << 0 << "0/12";
        // The count of three points, the markup numbered 3, the text holding 3.
        QTest::newRow("a digit") << "3" << 3 << "3/12";
        // Upper case still matches the two area measurements, so type names are matched ignoring
        // case.
        QTest::newRow("a type in capitals") << "AREA" << 2 << "2/12";
        QTest::newRow("text, any case") << "BEAM" << 1 << "1/12";
    }

    void theFilterNarrowsTheListAsTheKitDoes()
    {
        QFETCH(QString, query);
        QFETCH(int, listed);
        QFETCH(QString, count);
        ListFixture list;
        // Types the query through the field, as a user would, rather than setting it on the model.
        list.type(query);
        QCOMPARE(list.model()->listedIDs().size(), listed);
        QCOMPARE(list.panel.countLabel()->text(), count);
        QCOMPARE(list.panel.emptyLabel()->isVisible(), listed == 0);
        if (listed == 0)
            QCOMPARE(list.panel.emptyLabel()->text(), QStringLiteral("Nothing matches"));
        // For each order the model must list exactly what Markup::markupList gives for the same
        // query, so the panel and the kit agree.
        for (const MarkupListSort sort : {MarkupListSort::sheet, MarkupListSort::type, MarkupListSort::text}) {
            // The order is switched through the stored setting alone, and the model is read
            // straight after with no refreshNow.
            AppSettings::instance().setValue(MarkupsListPanel::sortKey, storedName(sort));
            QCOMPARE(list.model()->listedIDs(), idsOf(Markup::markupList(list.collection->all(), sort, query)));
        }
    }

    // An edit under a filter: one that brings a markup in or out of the filter lists again,
    // one that does not tells its row alone, and the row still reads the edit.
    void editsUnderAFilterKeepTheListTrue()
    {
        ListFixture list;
        list.type(QStringLiteral("door"));
        QVERIFY(list.model()->listedIDs().isEmpty());
        // Markup 1 is a rectangle on the first sheet with no label, so "door" does not match it
        // yet.
        const Markup rectangle = *list.collection->markup(list.markups[1].id);
        Markup named = rectangle;
        named.label = QStringLiteral("Door D1");
        list.collection->update(named, rectangle, QStringLiteral("Label markup"));
        list.panel.refreshNow();
        // The label edit brings it into the filter, so the list is rebuilt to hold just that row.
        QCOMPARE(list.model()->listedIDs(), QList<QUuid>{named.id});
        QCOMPARE(list.panel.countLabel()->text(), QStringLiteral("1/12"));

        // The spies start after the first edit so they see only the rename, which keeps the markup
        // matching.
        QSignalSpy layouts(list.model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy rows(list.model(), &QAbstractItemModel::dataChanged);
        Markup renamed = named;
        renamed.label = QStringLiteral("Door D2");
        list.collection->update(renamed, named, QStringLiteral("Label markup"));
        list.panel.refreshNow();
        // A rename that stays within the filter must not relayout the list; it sends one
        // dataChanged for its row.
        QCOMPARE(layouts.size(), 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(list.model()->indexOf(renamed.id).data(MarkupsListModel::ListLabelRole).toString(),
                 QStringLiteral("Door D2"));

        Markup unnamed = renamed;
        unnamed.label = QStringLiteral("Window W1");
        list.collection->update(unnamed, renamed, QStringLiteral("Label markup"));
        list.panel.refreshNow();
        // "Window W1" no longer matches, so the row leaves the list and its index turns invalid.
        QVERIFY(list.model()->listedIDs().isEmpty());
        QVERIFY(!list.model()->indexOf(unnamed.id).isValid());
        Markup again = unnamed;
        // Lower-case "door" matches again, so the filter compares text ignoring case.
        again.label = QStringLiteral("door D3");
        list.collection->update(again, unnamed, QStringLiteral("Label markup"));
        list.panel.refreshNow();
        QCOMPARE(list.model()->listedIDs(), QList<QUuid>{named.id});
        list.collection->remove(named.id, QStringLiteral("Delete"));
        list.panel.refreshNow();
        QVERIFY(list.model()->listedIDs().isEmpty());
        // Removal drops the total from 12 to 11, and nothing matches: "0/11".
        QCOMPARE(list.panel.countLabel()->text(), QStringLiteral("0/11"));
    }

    void sectionsFollowTheOrder()
    {
        ListFixture list;
        list.collection->renamePage(2, QStringLiteral("A-301"), QStringLiteral("Rename sheet"));
        list.panel.refreshNow();
        // Collects header rows only, those that are their own header row, as title:count, for
        // example "Sheet 1:4".
        const auto headers = [&list] {
            QStringList titles;
            for (int row = 0; row < list.model()->rowCount(); ++row)
                if (list.model()->headerRowOf(row) == row)
                    titles << list.model()->index(row).data().toString() + ":" +
                                  list.model()->index(row).data(MarkupsListModel::SectionCountRole).toString();
            return titles;
        };
        // The third sheet shows its new name "A-301" as its section title; each sheet holds four
        // markups.
        QCOMPARE(headers(), (QStringList{"Sheet 1:4", "Sheet 2:4", "A-301:4"}));
        AppSettings::instance().setValue(MarkupsListPanel::sortKey, QStringLiteral("type"));
        // By type the sections are Area 2, Count 1, Rectangle 6 (indices 0–2 and 9–11) and Text 3,
        // ordered by name.
        QCOMPARE(headers(), (QStringList{"Area:2", "Count:1", "Rectangle:6", "Text:3"}));
        // The two areas, sheet 2's before sheet 3's.
        QCOMPARE(list.model()->listedIDs().mid(0, 2), list.ids({7, 8}));
        AppSettings::instance().setValue(MarkupsListPanel::sortKey, QStringLiteral("text"));
        // The text order has no sections.
        QVERIFY(headers().isEmpty());
        // Texts come first as alpha, beam B, Room 3: "Room" after "beam" shows case is ignored.
        QCOMPARE(list.model()->listedIDs().mid(0, 3), list.ids({5, 4, 3}));
        // An unknown order counts as by sheet.
        AppSettings::instance().setValue(MarkupsListPanel::sortKey, QStringLiteral("colour"));
        QCOMPARE(headers().first(), QStringLiteral("Sheet 1:4"));
    }

    void aClickGoesToTheMarkupAndShiftClicksExtendFromTheAnchor()
    {
        ListFixture list;
        const QList<QUuid> rows = list.model()->listedIDs();
        // A plain click: the markup's sheet, the markup selected.
        list.click(rows[5]);
        // Four rows per sheet put rows[5] on the second sheet, page index 1, which the canvas
        // moves to.
        QCOMPARE(list.pane->canvas->currentPageIndex(), std::optional<int>(1));
        QCOMPARE(list.selected(), QSet<QUuid>{rows[5]});
        QCOMPARE(list.panel.anchorID(), std::optional<QUuid>(rows[5]));
        // Shift: the listed range from the anchor, both ways, always from the same anchor.
        list.click(rows[8], Qt::ShiftModifier);
        // Shift-click selects rows 5 through 8 inclusive, from the anchor to the clicked row.
        QCOMPARE(list.selected(), (QSet<QUuid>{rows[5], rows[6], rows[7], rows[8]}));
        list.click(rows[3], Qt::ShiftModifier);
        // Shifting the other way replaces the range with rows 3 through 5; the anchor stays at
        // rows[5].
        QCOMPARE(list.selected(), (QSet<QUuid>{rows[3], rows[4], rows[5]}));
        QCOMPARE(list.panel.anchorID(), std::optional<QUuid>(rows[5]));
        // An anchor filtered out of the list: nothing happens.
        list.click(rows[0]);
        list.type(QStringLiteral("Area"));
        const QSet<QUuid> before = list.selected();
        list.click(list.model()->listedIDs().last(), Qt::ShiftModifier);
        QCOMPARE(list.selected(), before);
    }

    void ctrlClickTogglesAWholeGroup()
    {
        ListFixture list(false);
        // Three rectangles share one group ID; a fourth stands alone.
        const QUuid group = QUuid::createUuid();
        QList<Markup> members;
        for (int i = 0; i < 3; ++i) {
            Markup member = CanvasPane::rectangle(0, 10 + 60 * i, 10);
            member.groupID = group;
            members << member;
            list.collection->add(member, QStringLiteral("Add"));
        }
        const Markup alone = CanvasPane::rectangle(0, 10, 200);
        list.collection->add(alone, QStringLiteral("Add"));
        list.panel.refreshNow();
        // With nothing selected before, Ctrl selects just the lone markup.
        list.click(alone.id, Qt::ControlModifier);
        QCOMPARE(list.selected(), QSet<QUuid>{alone.id});
        // Ctrl with Shift acts as Ctrl: the member brings its whole group.
        list.click(members[1].id, Qt::ControlModifier | Qt::ShiftModifier);
        // The lone markup plus the whole three-member group make four.
        QCOMPARE(list.selected().size(), 4);
        list.click(members[2].id, Qt::ControlModifier);
        // Ctrl on another member removes the whole group again, leaving only the lone markup.
        QCOMPARE(list.selected(), QSet<QUuid>{alone.id});
    }

    void aDoubleClickNamesTheMarkup()
    {
        ListFixture list;
        const QUuid id = list.markups[0].id;
        // A single click first, then the double click at the same point, as the mouse delivers
        // them.
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, list.centreOf(id));
        QTest::mouseDClick(list.view()->viewport(), Qt::LeftButton, {}, list.centreOf(id));
        QLineEdit* field = openField(list.view());
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("Name"));
        // Focus arrives after event processing, so the check retries until it does.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("Door D1"));
        // A change of the drawing while typing neither closes the field nor stores the draft.
        list.collection->add(CanvasPane::rectangle(0, 500, 10), QStringLiteral("Add"));
        list.panel.refreshNow();
        QCOMPARE(openField(list.view()), field);
        QCOMPARE(field->text(), QStringLiteral("Door D1"));
        // The typed draft is not in the collection until the field is committed.
        QVERIFY(!list.collection->markup(id)->label);
        // Return stores the label as one undoable step named "Label markup", which undo and redo
        // then round-trip.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(list.collection->markup(id)->label, std::optional<QString>("Door D1"));
        QCOMPARE(list.undo.undoActionName(), QStringLiteral("Label markup"));
        QVERIFY(list.undo.undo());
        QVERIFY(!list.collection->markup(id)->label);
        QVERIFY(list.undo.redo());
        list.panel.refreshNow();

        // Escape keeps the label; spaces remove it.
        list.panel.startNaming(id);
        QTRY_VERIFY((field = openField(list.view())));
        QCOMPARE(field->text(), QStringLiteral("Door D1"));
        QTest::keyClicks(field, QStringLiteral("xx"));
        // Escape discards the appended "xx", and the label stays as before.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!openField(list.view()));
        QCOMPARE(list.collection->markup(id)->label, std::optional<QString>("Door D1"));
        list.panel.startNaming(id);
        QTRY_VERIFY((field = openField(list.view())));
        field->selectAll();
        // Spaces replace the whole selected text; committing them removes the label, still as a
        // "Label markup" step.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!list.collection->markup(id)->label);
        QCOMPARE(list.undo.undoActionName(), QStringLiteral("Label markup"));
    }

    void aPinnedMarkupOpensNoNameField()
    {
        ListFixture list;
        Markup pinned = list.markups[1];
        pinned.pinned = true;
        list.collection->update(pinned, list.markups[1], QStringLiteral("Pin"));
        list.panel.refreshNow();
        const QModelIndex index = list.model()->indexOf(pinned.id);
        // The pinned row's tooltip tells the user why renaming is refused.
        QCOMPARE(index.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Go to this markup (pinned — unpin to rename)"));
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, list.centreOf(pinned.id));
        QTest::mouseDClick(list.view()->viewport(), Qt::LeftButton, {}, list.centreOf(pinned.id));
        // Lets any queued opening of the field run before checking that none appeared.
        QCoreApplication::processEvents();
        QVERIFY(!openField(list.view()));
    }

    void rowsAreReadByTheAccessibilityTree()
    {
        ListFixture list;
        // Markup 3 is the text "Room 3" on the first sheet; the label is added to it.
        Markup named = list.markups[3];
        named.label = QStringLiteral("Lobby note");
        list.collection->update(named, list.markups[3], QStringLiteral("Label markup"));
        list.panel.refreshNow();
        QAccessibleInterface* listNode = QAccessible::queryAccessibleInterface(list.view());
        QVERIFY(listNode);
        QStringList texts;
        for (int i = 0; i < listNode->childCount(); ++i)
            if (QAccessibleInterface* child = listNode->child(i))
                texts << child->text(QAccessible::Name);
        // A row's accessible name joins label, kind, sheet and text with commas.
        QVERIFY2(texts.join('|').contains(QStringLiteral("Lobby note, Text, Sheet 1, Room 3")),
                 qPrintable(texts.join('|')));
        // Section headers are read as their title alone.
        QVERIFY(texts.contains(QStringLiteral("Sheet 2")));
    }

    void thePinnedHeaderStaysOverTheTopWhileItsSectionScrolls()
    {
        ListFixture list(false);
        // Thirty rectangles on the first sheet and ten on the second, so the first section is
        // taller than the 600-pixel view.
        for (int i = 0; i < 40; ++i)
            list.collection->add(CanvasPane::rectangle(i < 30 ? 0 : 1, 10 + i, 10), QStringLiteral("Add"));
        list.panel.refreshNow();
        // At the top no header is pinned, because the real one is on screen.
        QCOMPARE(list.view()->pinnedHeaderRow(), -1);
        list.view()->verticalScrollBar()->setValue(200);
        QRect band;
        // Scrolled 200 pixels into the first section, its header row 0 is drawn pinned in a band
        // at the top.
        QCOMPARE(list.view()->pinnedHeaderRow(&band), 0);
        QCOMPARE(band.top(), 0);
    }

    void thumbnailsComeFromWorkersByBucket_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("bucket");
        // Sizes map to buckets: 176 stays, 50 and 100 become 48 and 96, and 10 is raised to 48.
        QTest::newRow("176") << 176.0 << 176;
        QTest::newRow("50") << 50.0 << 48;
        QTest::newRow("100") << 100.0 << 96;
        QTest::newRow("10") << 10.0 << 48;
    }

    void thumbnailsComeFromWorkersByBucket()
    {
        QFETCH(double, size);
        QFETCH(int, bucket);
        QCOMPARE(MarkupThumbnailCache::bucket(size), bucket);
        MarkupThumbnailCache& cache = MarkupThumbnailCache::shared();
        // Clearing first makes sure the first request below cannot find an image left by an
        // earlier test.
        cache.clear();
        QThread* drawnOn = nullptr;
        // The drawer records the thread it ran on, then draws as the cache normally would.
        cache.setDrawer([&drawnOn](const Markup& markup, int rotation, int side) {
            drawnOn = QThread::currentThread();
            return MarkupThumbnailCache::draw(markup, rotation, side);
        });
        Markup markup = CanvasPane::rectangle(0, 10, 10);
        // The first request finds nothing and returns a null image; the drawing is queued, and the
        // retry waits for its key.
        QVERIFY(cache.image(markup, 0, size).isNull());
        QTRY_VERIFY(cache.contains(MarkupThumbnailCache::key(markup, 0, bucket)));
        const QImage image = cache.image(markup, 0, size);
        // Width is the bucket and height is ceil(0.66 × bucket); for 48 that gives 48 × 32 (0.66 ×
        // 48 = 31.68).
        QCOMPARE(image.deviceIndependentSize().toSize(), QSize(bucket, int(std::ceil(0.66 * bucket))));
        QVERIFY(drawnOn && drawnOn != QThread::currentThread());
        // A moved markup is another picture.
        Markup moved = markup;
        // Moving a point changes the key, so the cache misses and returns a null image again.
        moved.points[0].x += 5;
        QVERIFY(MarkupThumbnailCache::key(moved, 0, bucket) != MarkupThumbnailCache::key(markup, 0, bucket));
        QVERIFY(cache.image(moved, 0, size).isNull());
        // The drawer captures a local by reference, so it is removed and the workers are awaited
        // before the test returns.
        cache.setDrawer({});
        cache.waitForWorkers();
        QCoreApplication::processEvents();
    }

    void theCacheEmptiesWhenItHoldsMoreThan600_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("after");
        // At 600 held, one more simply adds; at 601 held, adding empties the cache, leaving only
        // the newcomer.
        QTest::newRow("600 held") << 600 << 601;
        QTest::newRow("601 held") << 601 << 1;
    }

    void theCacheEmptiesWhenItHoldsMoreThan600()
    {
        QFETCH(int, held);
        QFETCH(int, after);
        MarkupThumbnailCache& cache = MarkupThumbnailCache::shared();
        cache.clear();
        // A blank square image stands for each drawing, so filling hundreds of entries costs
        // little.
        cache.setDrawer([](const Markup&, int, int side) { return QImage(side, side, QImage::Format_ARGB32); });
        for (int i = 0; i < held; ++i)
            cache.image(CanvasPane::rectangle(0, i, 0), 0, 100);
        // Workers fill the cache out of line, so the count is retried until all have landed.
        QTRY_COMPARE(cache.count(), held);
        const Markup newcomer = CanvasPane::rectangle(0, -10, 0);
        cache.image(newcomer, 0, 100);
        // The newcomer is requested at size 100, so its key is looked up in bucket 96.
        QTRY_VERIFY(cache.contains(MarkupThumbnailCache::key(newcomer, 0, 96)));
        QCOMPARE(cache.count(), after);
        cache.setDrawer({});
        cache.clear();
    }
};

// Builds the application object and runs every test slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMarkupsListPanel)
#include "TestMarkupsListPanel.moc"
