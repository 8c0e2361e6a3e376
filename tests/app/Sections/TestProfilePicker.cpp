// The section picker as a user takes it: opened on a family, the list narrowed by typing in
// its filter, rows hovered and clicked with the mouse, closed with its button or Escape; a
// section placed at true size on a calibrated sheet, or once the sheet is calibrated.
#include "CanvasPane.h"
#include "MeasuringPane.h"
#include "OverlayInput.h"
#include "Screenshots.h"

#include "Canvas/MarkupOverlayView.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "Sections/ProfilePickerBar.h"
#include "Sections/ProfilePickerRowDelegate.h"
#include "Sections/ProfilePickerSession.h"
#include "Widgets/ChromePanel.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Symbols/SteelProfiles.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace {

using Family = SteelProfiles::Family;

constexpr double pointMM = 25.4 / 72;

ProfilePickerBar* barOf(CanvasPane& pane)
{
    ProfilePickerSession* session = pane.canvas->session<ProfilePickerSession>();
    ChromePanel* panel = session ? pane.overlay->sessionPanel(session) : nullptr;
    return panel ? qobject_cast<ProfilePickerBar*>(panel->content()) : nullptr;
}

ProfilePickerBar* open(CanvasPane& pane, Family family)
{
    pane.canvas->beginProfilePicker(family);
    CanvasPane::settle();
    return barOf(pane);
}

QStringList listed(ProfilePickerBar* bar)
{
    QStringList designations;
    const QAbstractItemModel* model = bar->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        designations.append(model->index(row, 0).data(ProfilePickerRowDelegate::designationRole).toString());
    return designations;
}

QModelIndex rowOf(ProfilePickerBar* bar, const QString& designation)
{
    const qsizetype row = listed(bar).indexOf(designation);
    return row < 0 ? QModelIndex() : bar->listView()->model()->index(int(row), 0);
}

QPoint centreOf(ProfilePickerBar* bar, const QString& designation)
{
    const QModelIndex index = rowOf(bar, designation);
    bar->listView()->scrollTo(index);
    return bar->listView()->visualRect(index).center();
}

void clickRow(ProfilePickerBar* bar, const QString& designation)
{
    QTest::mouseClick(bar->listView()->viewport(), Qt::LeftButton, {}, centreOf(bar, designation));
    CanvasPane::settle();
}

void type(ProfilePickerBar* bar, const QString& text)
{
    bar->filterField()->setFocus();
    bar->filterField()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(bar->filterField(), Qt::Key_Backspace);
    else
        QTest::keyClicks(bar->filterField(), text);
    CanvasPane::settle();
}

// The listed rows painted with the hover's highlight, read from the list as drawn.
QStringList highlighted(ProfilePickerBar* bar)
{
    QListView* list = bar->listView();
    const QImage drawn = list->viewport()->grab().toImage();
    const double ratio = drawn.devicePixelRatio();
    const QRgb ground = UtilityWindowStyle::grey(0.28).rgb();
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        // Between the title and the size, where no text is drawn.
        const QPoint sample(rect.left() + 150, rect.center().y());
        if (!list->viewport()->rect().contains(sample))
            continue;
        if (drawn.pixel((QPointF(sample) * ratio).toPoint()) == ground)
            rows.append(index.data(ProfilePickerRowDelegate::designationRole).toString());
    }
    return rows;
}

// The depth and width of a placed section, in millimetres at a scale.
QSizeF sizeMM(const Markup& markup, double mmPerPoint)
{
    const PageRect box = markup.geometryBounds();
    return QSizeF(box.width * mmPerPoint, box.height * mmPerPoint);
}

} // namespace

class TestProfilePicker : public QObject
{
    Q_OBJECT

private slots:
    // Opening puts an armed stamp away and picks the select tool; another family replaces
    // the open picker with an empty filter.
    void openingReplacesAndResets()
    {
        CanvasPane pane(CanvasPane::drawing());
        pane.canvas->armStamp(
            SavedTool::capturing(QStringLiteral("Box"), ToolPlacementMode::stamp, {CanvasPane::rectangle(0, 0, 0)}, 0));
        ProfilePickerBar* bar = open(pane, Family::universalBeam);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(!pane.canvas->armedStamp());
        QCOMPARE(pane.canvas->activeToolKind(), ToolKind::select);
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Universal beams"));
        type(bar, QStringLiteral("310"));
        QCOMPARE(pane.canvas->session<ProfilePickerSession>()->filter(), QStringLiteral("310"));

        pane.canvas->setActiveToolKind(ToolKind::rectangle);
        bar = open(pane, Family::universalColumn);
        QCOMPARE(pane.canvas->activeToolKind(), ToolKind::select);
        QCOMPARE(pane.canvas->session<ProfilePickerSession>()->family(), Family::universalColumn);
        QCOMPARE(pane.canvas->session<ProfilePickerSession>()->filter(), QString());
        QCOMPARE(bar->filterField()->text(), QString());
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Universal columns"));
        QVERIFY(listed(bar).first().endsWith(QStringLiteral("UC")) ||
                listed(bar).first().contains(QStringLiteral("UC")));
    }

    void closing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("close button") << 0;
        QTest::newRow("Escape in the filter") << 1;
        QTest::newRow("Escape on the sheet") << 2;
    }

    // Every way of closing ends the picker, hides its panel and gives the keyboard back to
    // the sheet.
    void closing()
    {
        QFETCH(int, how);
        CanvasPane pane(CanvasPane::drawing());
        ProfilePickerBar* bar = open(pane, Family::universalBeam);
        QVERIFY(bar);
        QCOMPARE(bar->closeButton()->accessibleName(), QStringLiteral("Close without placing (Esc)"));
        QCOMPARE(bar->closeButton()->toolTip(), QStringLiteral("Close without placing (Esc)"));
        QPointer<ChromePanel> panel = pane.overlay->sessionPanel(pane.canvas->session<ProfilePickerSession>());
        bar->filterField()->setFocus();
        if (how == 0) {
            QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        } else if (how == 1) {
            QTest::keyClicks(bar->filterField(), QStringLiteral("ub"));
            QTest::keyClick(bar->filterField(), Qt::Key_Escape);
        } else {
            pane.view->setFocus();
            QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        }
        CanvasPane::settle();
        QVERIFY(!pane.canvas->session<ProfilePickerSession>());
        QVERIFY(!panel || !panel->isVisible());
        QTRY_VERIFY(pane.view->hasFocus());
    }

    // Escape on the sheet ends a running calibration first; the picker stays until the next.
    void escapeEndsACalibrationBeforeThePicker()
    {
        MeasuringPane p;
        open(p.pane, Family::universalBeam);
        CalibrationSession::begin(p.canvas(), false, CalibrationSession::Purpose::measure);
        p.settle();
        p.sheetView()->setFocus();
        QTest::keyClick(p.sheetView(), Qt::Key_Escape);
        QVERIFY(!p.canvas().session<CalibrationSession>());
        QVERIFY(p.canvas().session<ProfilePickerSession>());
        QTest::keyClick(p.sheetView(), Qt::Key_Escape);
        QVERIFY(!p.canvas().session<ProfilePickerSession>());
    }

    void filtering_data()
    {
        QTest::addColumn<int>("familyIndex");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("listsFirst"); // empty: nothing listed
        QTest::addColumn<int>("count");          // -1: the whole family, -2: not counted
        QTest::newRow("310") << int(Family::universalBeam) << "310"
                             << "310UB46.2" << 3;
        QTest::newRow("310 with blanks") << int(Family::universalBeam) << " 310 "
                                         << "310UB46.2" << 3;
        QTest::newRow("lower case") << int(Family::universalBeam) << "ub40.4"
                                    << "310UB40.4" << 1;
        QTest::newRow("by display name") << int(Family::softwood) << "90 x 45"
                                         << "90x45SW" << -2;
        QTest::newRow("blanks only") << int(Family::universalBeam) << "   "
                                     << "" << -1;
        QTest::newRow("nothing matches") << int(Family::universalBeam) << "zzz"
                                         << "" << 0;
    }

    // What the filter lists, the list's height and the "No section matches" note.
    void filtering()
    {
        QFETCH(int, familyIndex);
        const auto family = Family(familyIndex);
        QFETCH(QString, filter);
        QFETCH(QString, listsFirst);
        QFETCH(int, count);
        CanvasPane pane(CanvasPane::drawing());
        ProfilePickerBar* bar = open(pane, family);
        type(bar, filter);
        const QStringList rows = listed(bar);
        if (count != -2)
            QCOMPARE(rows.size(), count == -1 ? SteelProfiles::sections(family).size() : qsizetype(count));
        if (!listsFirst.isEmpty())
            QVERIFY2(rows.contains(listsFirst), qPrintable(rows.join(u' ')));
        QCOMPARE(bar->emptyLabel()->isVisibleTo(bar), rows.isEmpty());
        if (rows.isEmpty())
            QCOMPARE(bar->emptyLabel()->text(), QStringLiteral("No section matches"));
        QCOMPARE(bar->listView()->height(),
                 int(std::min<qsizetype>(22 * std::max<qsizetype>(rows.size(), 1) + 12, 240)));
        // The grid shows the first listed section, none when nothing is listed.
        QCOMPARE(bar->propertyGrid()->isVisibleTo(bar), !rows.isEmpty());
        QCOMPARE(bar->shownDetail(), rows.isEmpty() ? QString() : rows.first());
    }

    void listHeights_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 34;
        QTest::newRow("one") << 1 << 34;
        QTest::newRow("five") << 5 << 122;
        QTest::newRow("ten") << 10 << 232;
        QTest::newRow("eleven") << 11 << 240;
    }

    void listHeights()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QCOMPARE(ProfilePickerSession::listHeight(rows), height);
    }

    // Bolts list one row per size for the view and detail chosen; the grid follows. A row
    // shows its size; list rows read out their text.
    void boltsAndRows()
    {
        CanvasPane pane(CanvasPane::drawing());
        ProfilePickerBar* bar = open(pane, Family::structuralBolt);
        QVERIFY(bar->boltRow()->isVisibleTo(bar));
        QStringList titles;
        for (int row = 0; row < bar->listView()->model()->rowCount(); ++row)
            titles.append(bar->listView()->model()->index(row, 0).data().toString());
        QCOMPARE(titles, (QStringList{"M12", "M16", "M20", "M24", "M30", "M36"}));
        QVERIFY(listed(bar).first().endsWith(QStringLiteral("-plan-simple")));
        QTest::mouseClick(bar->boltViewToggle(SteelProfiles::BoltView::elevation), Qt::LeftButton);
        QTest::mouseClick(bar->detailedToggle(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(bar->boltViewToggle(SteelProfiles::BoltView::elevation)->isChecked());
        QVERIFY(!bar->simpleToggle()->isChecked());
        QCOMPARE(listed(bar).size(), 6);
        for (const QString& designation : listed(bar))
            QVERIFY2(designation.endsWith(QStringLiteral("-elevation-detailed")), qPrintable(designation));
        QCOMPARE(bar->shownDetail(), QStringLiteral("M12-elevation-detailed"));

        bar = open(pane, Family::universalBeam);
        QVERIFY(!bar->boltRow()->isVisibleTo(bar));
        const QModelIndex row = rowOf(bar, QStringLiteral("310UB40.4"));
        QCOMPARE(row.data(ProfilePickerRowDelegate::sizeRole).toString(), QStringLiteral("304 × 165"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar->listView());
        QVERIFY(list);
        bool found = false;
        for (int i = 0; i < list->childCount() && !found; ++i) {
            QAccessibleInterface* child = list->child(i);
            found = child && child->text(QAccessible::Name).contains(QStringLiteral("310 UB 40.4"));
        }
        QVERIFY(found);
    }

    // The grid shows the hovered row; moving from row to row keeps the next hovered; leaving
    // the list shows the first listed again.
    void hover()
    {
        CanvasPane pane(CanvasPane::drawing());
        ProfilePickerBar* bar = open(pane, Family::universalBeam);
        ProfilePickerSession* session = pane.canvas->session<ProfilePickerSession>();
        const QStringList rows = listed(bar);
        QWidget* viewport = bar->listView()->viewport();
        QTest::mouseMove(viewport, centreOf(bar, rows.at(1)));
        QCOMPARE(session->hovered(), rows.at(1));
        QCOMPARE(bar->shownDetail(), rows.at(1));
        QTest::mouseMove(viewport, centreOf(bar, rows.at(2)));
        QCOMPARE(session->hovered(), rows.at(2));
        QCOMPARE(bar->shownDetail(), rows.at(2));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(viewport, &leave);
        QCOMPARE(session->hovered(), std::nullopt);
        QCOMPARE(bar->shownDetail(), rows.first());
        // Leaving a row the hover no longer names leaves the hover alone.
        session->setHovered(rows.at(3));
        session->leaveRow(rows.at(2));
        QCOMPARE(session->hovered(), rows.at(3));
        // A hovered section the filter no longer lists still shows.
        type(bar, QStringLiteral("zzz"));
        QCOMPARE(bar->shownDetail(), rows.at(3));
    }

    // On a calibrated sheet a click on a row closes the bar and arms the section; the next
    // click on the sheet places it at true size, and a new scale keeps it true.
    void placesAtTrueSize()
    {
        MeasuringPane p;
        const double fifty = 50 * pointMM;
        p.calibrate(fifty);
        ProfilePickerBar* bar = open(p.pane, Family::universalBeam);
        QCOMPARE(bar->scaleLabel()->text(),
                 QStringLiteral("Click a section to place it at 1:50 — true size on this sheet"));
        clickRow(bar, QStringLiteral("310UB40.4"));
        QVERIFY(!p.canvas().session<ProfilePickerSession>());
        QVERIFY(p.canvas().armedStamp());
        QCOMPARE(p.canvas().armedStamp()->name, QStringLiteral("310 UB 40.4"));
        QTRY_VERIFY(p.pane.view->hasFocus());
        const int steps = p.stack()->count();
        OverlayInput::click(p.overlay(), p.at({800, 1200}));
        p.settle();
        p.undo.closeGroup();
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->text(p.stack()->count() - 1), QStringLiteral("Place 310 UB 40.4"));
        QCOMPARE(p.markups().size(), 1);
        QSizeF size = sizeMM(p.markups().first(), fifty);
        QVERIFY2(std::abs(size.height() - 304) < 1e-6 && std::abs(size.width() - 165) < 1e-6,
                 qPrintable(QStringLiteral("%1 × %2").arg(size.height()).arg(size.width())));

        const double hundred = 100 * pointMM;
        CalibrationSession::begin(p.canvas(), false, CalibrationSession::Purpose::measure)
            ->applyCalibration(PageCalibration{hundred});
        size = sizeMM(p.markups().first(), hundred);
        QVERIFY(std::abs(size.height() - 304) < 1e-6);
    }

    // Inside a group with its own scale the scale line and the stamp use the group's.
    void aGroupsScaleGoverns()
    {
        MeasuringPane p;
        p.calibrate(50 * pointMM);
        p.canvas().groupSelectedMarkups(); // nothing selected: a new empty group, entered
        const double twenty = 20 * pointMM;
        QVERIFY(p.canvas().setGroupScale(twenty, *p.canvas().editingGroupID()));
        ProfilePickerBar* bar = open(p.pane, Family::universalBeam);
        QCOMPARE(bar->scaleLabel()->text(),
                 QStringLiteral("Click a section to place it at 1:20 — true size on this sheet"));
        clickRow(bar, QStringLiteral("310UB40.4"));
        QVERIFY(p.canvas().armedStamp());
        const QSizeF size = sizeMM(p.canvas().armedStamp()->markups.first(), twenty);
        QVERIFY(std::abs(size.height() - 304) < 1e-6);
    }

    // On a sheet without a scale the row opens the calibration; applying it arms the section,
    // closing it or moving to another sheet first arms nothing.
    void calibratesFirst_data()
    {
        QTest::addColumn<int>("then");
        QTest::newRow("applied") << 0;
        QTest::newRow("closed") << 1;
        QTest::newRow("another sheet first") << 2;
    }

    void calibratesFirst()
    {
        QFETCH(int, then);
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        ProfilePickerBar* bar = open(pane, Family::universalBeam);
        QCOMPARE(bar->scaleLabel()->text(), QStringLiteral("This sheet has no scale yet — you'll calibrate it first"));
        clickRow(bar, QStringLiteral("310UB40.4"));
        QVERIFY(!pane.canvas->session<ProfilePickerSession>());
        CalibrationSession* calibration = pane.canvas->session<CalibrationSession>();
        QVERIFY(calibration);
        QCOMPARE(calibration->purpose(), CalibrationSession::Purpose::placeProfile);
        QVERIFY(calibration->prompted());
        ChromePanel* panel = pane.overlay->sessionPanel(calibration);
        auto* calibrationBar = panel ? qobject_cast<CalibrationBar*>(panel->content()) : nullptr;
        QVERIFY(calibrationBar);
        QCOMPARE(calibrationBar->title()->text(),
                 QStringLiteral("Calibrate this page to place the profile at true scale"));
        Screenshots::save(pane.view->window(), QStringLiteral("section-picker-calibrate-first.png"));
        const double fifty = 50 * pointMM;
        if (then == 0) {
            calibration->applyCalibration(PageCalibration{fifty});
            QVERIFY(pane.canvas->armedStamp());
            QCOMPARE(pane.canvas->armedStamp()->name, QStringLiteral("310 UB 40.4"));
            QVERIFY(std::abs(sizeMM(pane.canvas->armedStamp()->markups.first(), fifty).height() - 304) < 1e-6);
        } else if (then == 1) {
            QTest::mouseClick(calibrationBar->closeButton(), Qt::LeftButton);
            QVERIFY(!pane.canvas->session<CalibrationSession>());
            QVERIFY(!pane.canvas->armedStamp());
        } else {
            pane.view->goToPage(1);
            CanvasPane::settle();
            // The calibration belongs to the sheet left: it ends, or applying it arms nothing.
            if (CalibrationSession* still = pane.canvas->session<CalibrationSession>())
                still->applyCalibration(PageCalibration{fifty});
            QVERIFY(!pane.canvas->armedStamp());
        }
    }

    // Every family opens with its plural name and its sections listed, the bolts in each of
    // their four views. (With AMBRELITH_SCREENSHOT_DIR set, a picture of each.)
    void everyFamilyOpens()
    {
        MeasuringPane p;
        p.calibrate(50 * pointMM);
        for (const Family family : SteelProfiles::allFamilies()) {
            ProfilePickerBar* bar = open(p.pane, family);
            QVERIFY(bar);
            QCOMPARE(bar->titleLabel()->text(), SteelProfiles::pluralName(family));
            QVERIFY(!listed(bar).isEmpty());
            QVERIFY(!bar->shownDetail().isEmpty());
            const QString name = QStringLiteral("section-picker-") + SteelProfiles::rawValue(family);
            if (family != Family::structuralBolt) {
                Screenshots::save(p.pane.view->window(), name + QStringLiteral(".png"));
                continue;
            }
            for (const SteelProfiles::BoltView view : SteelProfiles::allBoltViews()) {
                for (const bool detailed : {false, true}) {
                    QTest::mouseClick(bar->boltViewToggle(view), Qt::LeftButton);
                    QTest::mouseClick(detailed ? bar->detailedToggle() : bar->simpleToggle(), Qt::LeftButton);
                    p.settle();
                    QCOMPARE(listed(bar).size(), 6);
                    Screenshots::save(p.pane.view->window(),
                                      name + u'-' + SteelProfiles::rawValue(view) +
                                          (detailed ? QStringLiteral("-detailed.png") : QStringLiteral("-simple.png")));
                }
            }
        }
    }

    void theRowUnderThePointerIsTheOneShownAndPlaced_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("row");   // the row the pointer goes to
        QTest::addColumn<int>("dy");    // from the row's top: 0 top edge, 11 middle, 20 bottom edge, 21 the air below
        QTest::addColumn<int>("wheel"); // notches the list is then scrolled down under the still pointer
        QTest::addColumn<QString>("then"); // a filter then typed with the pointer resting on the list
        for (const int dy : {0, 11, 20, 21}) {
            QTest::addRow("310, first row, %d", dy) << "310" << 0 << dy << 0 << "";
            QTest::addRow("310, second row, %d", dy) << "310" << 1 << dy << 0 << "";
            QTest::addRow("310, last row, %d", dy) << "310" << 2 << dy << 0 << "";
        }
        QTest::newRow("310, below the rows") << "310" << 3 << 4 << 0 << "";
        for (const int dy : {0, 11, 20, 21}) {
            QTest::addRow("whole family, %d", dy) << "" << 4 << dy << 0 << "";
            QTest::addRow("whole family scrolled, %d", dy) << "" << 2 << dy << 1 << "";
            QTest::addRow("whole family scrolled twice, %d", dy) << "" << 6 << dy << 2 << "";
            QTest::addRow("whole family narrowed to 310, %d", dy) << "" << 1 << dy << 0 << "310";
        }
        QTest::newRow("whole family narrowed to 310, below the rows") << "" << 5 << 11 << 0 << "310";
    }

    // Wherever the pointer rests on the list, the row highlighted, the row whose properties
    // show, the row the accessibility tree finds there and the row a click places are one
    // row: in a list just narrowed by the filter, and in one scrolled under a still pointer.
    void theRowUnderThePointerIsTheOneShownAndPlaced()
    {
        QFETCH(QString, filter);
        QFETCH(int, row);
        QFETCH(int, dy);
        QFETCH(int, wheel);
        QFETCH(QString, then);
        MeasuringPane p;
        p.calibrate(50 * pointMM);
        ProfilePickerBar* bar = open(p.pane, Family::universalBeam);
        if (!filter.isEmpty())
            type(bar, filter);
        QListView* list = bar->listView();
        QWidget* viewport = list->viewport();
        list->doItemsLayout();
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        const QPoint point(40, row * rowHeight + dy);
        QVERIFY(viewport->rect().contains(point));
        QTest::mouseMove(viewport, point);
        CanvasPane::settle();
        const int before = list->verticalScrollBar()->value();
        for (int notch = 0; notch < wheel; ++notch) {
            const QPointF local = viewport->mapFromGlobal(QCursor::pos());
            QWheelEvent turn(local, QCursor::pos(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &turn);
            CanvasPane::settle();
        }
        // The list scrolls by whole rows.
        const int under = row + list->verticalScrollBar()->value() - before;
        QCOMPARE(list->verticalScrollBar()->value() > before, wheel > 0);
        if (!then.isEmpty())
            type(bar, then);
        const QStringList rows = listed(bar);
        const QString expected = rows.value(under);

        ProfilePickerSession* session = p.canvas().session<ProfilePickerSession>();
        QCOMPARE(session->hovered().value_or(QString()), expected);
        QCOMPARE(bar->shownDetail(), expected.isEmpty() ? rows.first() : expected);
        QCOMPARE(highlighted(bar), expected.isEmpty() ? QStringList() : QStringList{expected});

        const QPoint global = QCursor::pos();
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list)->childAt(global.x(), global.y());
        const std::optional<SteelProfiles::Section> section = SteelProfiles::section(expected);
        if (expected.isEmpty()) {
            QVERIFY(!cell || !cell->text(QAccessible::Name).contains(QStringLiteral(" UB ")));
        } else {
            QVERIFY(cell);
            QVERIFY2(cell->text(QAccessible::Name).startsWith(ProfilePickerSession::rowTitle(*section) + u','),
                     qPrintable(cell->text(QAccessible::Name)));
            QVERIFY(cell->rect().contains(global));
        }

        // A click where the pointer is, delivered by the window as a user's is.
        QWindow* window = viewport->window()->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
        p.settle();
        if (expected.isEmpty()) {
            QVERIFY(p.canvas().session<ProfilePickerSession>());
            QVERIFY(!p.canvas().armedStamp());
        } else {
            QVERIFY(!p.canvas().session<ProfilePickerSession>());
            QVERIFY(p.canvas().armedStamp());
            QCOMPARE(p.canvas().armedStamp()->name, ProfilePickerSession::rowTitle(*section));
        }
    }

    // Without a sheet a click only closes the picker.
    void aClickWithoutASheetOnlyCloses()
    {
        CanvasPane pane(CanvasPane::drawing(), false);
        ProfilePickerSession session(*pane.canvas, Family::universalBeam);
        QVERIFY(!pane.canvas->currentPageIndex());
        session.pick(QStringLiteral("310UB40.4"));
        QVERIFY(!pane.canvas->armedStamp());
        QVERIFY(!pane.canvas->session<CalibrationSession>());
    }
};

QTEST_MAIN(TestProfilePicker)
#include "TestProfilePicker.moc"
