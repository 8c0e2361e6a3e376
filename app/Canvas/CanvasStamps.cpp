// Making more of what exists: arming a drawing tool with a markup's look, arming and placing
// stamps (library tools, similar copies, sections, details), "Create similar", and the
// format painter.
#include "CanvasController.h"

#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "MarkupModel/TextCut.h"
#include "MarkupModel/TriangleSpec.h"
#include "Navigation/SheetIndexer.h"
#include "Symbols/BuiltinSymbols.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"
#include "ToolLibrary/BuiltinToolSets.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <cmath>

namespace {

// Placed content: markups put down finished rather than drawn with a drawing tool.
bool isPlacedContent(MarkupKind kind)
{
    // Markups of these kinds are never re-armed as a drawing tool by createSimilarToSelection;
    // they are repeated as a similar stamp instead.
    return kind == MarkupKind::symbol || kind == MarkupKind::rebar || kind == MarkupKind::snip ||
           kind == MarkupKind::steelProfile;
}

} // namespace

// --- Arming a drawing tool ---------------------------------------------------------------------

void CanvasController::armTool(ToolKind kind, const Markup& markup)
{
    // Disarms any stamp, switches tool kind, then arms the markup's style, font size and
    // measurement for that kind, so the next drawing looks like the markup.
    disarmStamp();
    setActiveToolKind(kind);
    // After the change of kind, whose handler drops a style armed for another kind.
    emit willChange();
    // Unlike applyStyle, the markup's measurement travels with the style.
    m_transientStyle = TransientStyle{kind, markup.style, markup.fontSize, markup.measurement};
    refreshChrome();
}

// Only the saved tool's first markup supplies the kind and the look. A markup kind with no drawing
// tool changes nothing. Here the style is set before the kind change, and it is armed for that
// same kind.
void CanvasController::applyStyle(const SavedTool& tool)
{
    if (tool.markups.isEmpty())
        return;
    const Markup& first = tool.markups.first();
    const std::optional<ToolKind> kind = ToolKindInfo::tool(first.kind);
    if (!kind)
        return;
    if (m_textSession)
        m_textSession->commit();
    emit willChange();
    m_transientStyle = TransientStyle{*kind, first.style, first.fontSize, std::nullopt};
    setActiveToolKind(*kind);
    // noteToolUsed is a callable that may be empty, so it is called only when set.
    if (noteToolUsed())
        noteToolUsed()(tool);
    refreshChrome();
}

// --- Arming stamps -----------------------------------------------------------------------------

QString CanvasController::similarStampName(const QList<Markup>& markups)
{
    // Examples: two markups give "similar markups"; one markup labelled "Door" gives "similar
    // Door"; one unlabelled markup gives "similar " followed by its list type name in lower case.
    if (markups.size() != 1)
        return QStringLiteral("similar markups");
    const Markup& markup = markups.first();
    if (markup.label && !markup.label->isEmpty())
        return QStringLiteral("similar ") + *markup.label;
    return QStringLiteral("similar ") + markup.listTypeName().toLower();
}

void CanvasController::armSimilarStamp(const QList<Markup>& markups)
{
    if (markups.isEmpty())
        return;
    // The tool is captured with the rotation of the first markup's sheet.
    const int rotation = pageRotation(sheetIndex(markups.first()));
    const SavedTool tool = SavedTool::capturing(similarStampName(markups), ToolPlacementMode::stamp, markups, rotation);
    // Marks this stamp as ad hoc, so placeStamp does not report it through noteToolUsed.
    m_adHocStampID = tool.id;
    armStamp(tool);
}

// Ends everything in progress before arming, in this order: commits typing, dismisses the snip
// offer, ends pane sessions, cancels the active tool, switches to select and clears the selection.
void CanvasController::armStamp(const SavedTool& tool)
{
    if (m_textSession)
        m_textSession->commit();
    dismissSnipCaptureOffer();
    endSessionsOn(PaneSession::PaneEvent::stampArmed);
    if (ToolController* current = existingTool(m_activeToolKind))
        current->cancel();
    if (m_activeToolKind != ToolKind::select)
        setActiveToolKind(ToolKind::select);
    select({});
    emit willChange();
    m_armedStamp = tool;
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::armProfileStamp(const QString& designation)
{
    // A profile stamp needs a current page and a working calibration, because its size comes from
    // mmPerPoint.
    if (!currentPageIndex())
        return;
    const std::optional<PageCalibration> working = workingCalibration();
    if (!working)
        return;
    const std::optional<SavedTool> tool = BuiltinToolSets::profileTool(designation, working->mmPerPoint);
    if (!tool)
        return;
    armStamp(*tool);
    m_adHocStampID = tool->id;
}

void CanvasController::beginProfilePicker(SteelProfiles::Family family)
{
    // beginSectionPicker is a callable that may be empty.
    if (beginSectionPicker())
        beginSectionPicker()(*this, family);
}

void CanvasController::armDetail(const DetailRecord& detail)
{
    SavedTool tool;
    // Reusing the detail's id as the tool's id lets stampClickScale recognise the armed stamp as
    // this detail.
    tool.id = detail.id;
    tool.name = detail.name;
    tool.mode = ToolPlacementMode::stamp;
    tool.markups = detail.markups;
    armStamp(tool);
    m_adHocStampID = detail.id;
    m_armedDetail = detail;
}

// --- Placing -----------------------------------------------------------------------------------

double CanvasController::stampClickScale(const PagePoint& point, int pageIndex) const
{
    // A scale other than 1 comes back only for an armed detail whose id matches the armed stamp.
    // It is the detail's captured scale over the sheet's. Example: captured at 2 mm per point and
    // placed on a sheet at 4 mm per point gives 0.5. A missing or non-positive scale on either
    // side gives 1.
    if (!m_armedDetail || !m_armedStamp || m_armedStamp->id != m_armedDetail->id)
        return 1;
    const std::optional<PageCalibration> sheet = effectiveCalibration(point, pageIndex);
    const std::optional<double> capture = m_armedDetail->capturedMMPerPoint();
    if (sheet && capture && sheet->mmPerPoint > 0 && *capture > 0)
        return *capture / sheet->mmPerPoint;
    return 1;
}

// Places the tool's markups at point and scales each to its group or the sheet. They are added as
// steps named "Place " plus the tool name. Library tools are reported as used. The stamp is
// disarmed, the new markups are selected, and any prompt markup is opened for typing.
void CanvasController::placeStamp(const SavedTool& tool, const PagePoint& point, double scale)
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    // A scale of 1 counts as none given and is replaced by the detail's click scale.
    if (scale == 1)
        scale = stampClickScale(point, *page);
    const int rotation = pageRotation(*page);
    const SavedTool::Placement placement = tool.placed(point, *page, scale, rotation);
    // An empty placement adds nothing and leaves the stamp armed.
    if (placement.markups.isEmpty())
        return;
    const std::optional<PageCalibration> sheet = effectiveCalibration(point, *page);
    const QString action = QStringLiteral("Place ") + tool.name;
    QList<Markup> markups;
    for (const Markup& original : placement.markups) {
        Markup markup = joinedToEditedGroup(original);
        // A group's own scale wins over the sheet's calibration. Without either, markups keep the
        // scale they were captured with.
        const std::optional<double> markupScale =
            markup.groupMMPerPoint ? markup.groupMMPerPoint
                                   : (sheet ? std::optional<double>(sheet->mmPerPoint) : std::nullopt);
        if (markupScale) {
            // Only measurements that follow the page scale take the new scale.
            if (markup.measurement && markup.measurement->usesPageScale())
                markup.measurement->mmPerPoint = *markupScale;
            if (markup.kind == MarkupKind::triangle) {
                TriangleSpec spec = markup.triangleSpec();
                if (spec.usesPageScale) {
                    spec.unitsPerPoint = *markupScale;
                    markup.triangle = spec;
                }
            } else if (markup.kind == MarkupKind::steelProfile && scale == 1) {
                if (const std::optional<SteelProfiles::Section> section =
                        SteelProfiles::section(markup.profileDesignation.value_or(QString()))) {
                    QSizeF size = SteelProfiles::envelope(section->outline) / *markupScale;
                    // A group scale so small that the box runs past every number: nothing
                    // is placed, since no save could store it.
                    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
                        return;
                    // An odd number of quarter turns swaps the box's width and height.
                    if (markup.symbolTurns.value_or(0) % 2 != 0)
                        size.transpose();
                    const PageRect bounds = markup.geometryBounds();
                    // The new box keeps the centre of the placed geometry.
                    const double cx = bounds.x + bounds.width / 2;
                    const double cy = bounds.y + bounds.height / 2;
                    markup = markup.settingBox(
                        PageRect{cx - size.width() / 2, cy - size.height() / 2, size.width(), size.height()});
                }
            }
        }
        markups.append(markup);
    }
    QSet<QUuid> placed;
    for (const Markup& markup : markups) {
        // Each markup is added on its own, all under the same action name.
        m_collection->add(markup, action);
        placed.insert(markup.id);
    }
    if (tool.id != m_adHocStampID && noteToolUsed())
        noteToolUsed()(tool);
    emit willChange();
    m_armedStamp.reset();
    m_adHocStampID.reset();
    m_armedDetail.reset();
    select(placed);
    if (placement.promptMarkupID) {
        const auto& make = PaneTextEdit::makers().text;
        // The prompt markup is read back from the collection after it was added. The text maker
        // may be empty.
        if (const std::optional<Markup> prompt = m_collection->markup(*placement.promptMarkupID); prompt && make) {
            PaneTextEdit::Edit session = make(this, *prompt);
            session->commitsOnReturn = true;
            PaneTextEdit* opened = session.get();
            beginTextSession(std::move(session));
            // Text is selected only if beginTextSession kept this session as the current one.
            if (opened == m_textSession.get() && opened->editor())
                opened->editor()->selectAll();
        }
    }
    refreshChrome();
    invalidateCanvasCursor();
}

// --- Create similar ------------------------------------------------------------------------------

bool CanvasController::canCreateSimilarToSelection() const
{
    // Empty selections and selections holding a legend measurement cannot be repeated.
    const QList<Markup> markups = selectedMarkupsOnCurrentSheet();
    if (markups.isEmpty())
        return false;
    return std::none_of(markups.cbegin(), markups.cend(), [](const Markup& markup) {
        return markup.measurement && markup.measurement->type == MeasurementType::legend;
    });
}

void CanvasController::createSimilarToSelection()
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || !canCreateSimilarToSelection())
        return;
    if (m_textSession)
        m_textSession->commit();
    // A single markup that is not placed content arms its drawing tool with its look. Measurements
    // map by their type; a type with no tool here leaves kind empty.
    if (markups.size() == 1 && !isPlacedContent(markups.first().kind)) {
        const Markup& markup = markups.first();
        std::optional<ToolKind> kind;
        if (markup.measurement) {
            switch (markup.measurement->type) {
            case MeasurementType::length:
                kind = ToolKind::measureLength;
                break;
            case MeasurementType::path:
                kind = ToolKind::measurePath;
                break;
            case MeasurementType::area:
                kind = ToolKind::measureArea;
                break;
            case MeasurementType::count:
                kind = ToolKind::count;
                break;
            default:
                break;
            }
        } else {
            kind = ToolKindInfo::tool(markup.kind);
        }
        if (kind) {
            armTool(*kind, markup);
            return;
        }
    }
    // Several markups, placed content, or a markup with no tool kind are repeated as an ad hoc
    // similar stamp.
    armSimilarStamp(markups);
}

// --- Format painter --------------------------------------------------------------------------------

void CanvasController::armFormatPainter()
{
    // Captures the single selected markup's id, style and font size. Painting happens on later
    // clicks through paintFormat.
    const std::optional<Markup> source = selectedMarkup();
    if (!source)
        return;
    if (m_textSession)
        m_textSession->commit();
    endSessionsOn(PaneSession::PaneEvent::formatPainterArmed);
    emit willChange();
    m_formatPainter = FormatPainterSession{source->id, source->style, source->fontSize};
    refreshChrome();
    invalidateCanvasCursor();
    giveFocusBack();
}

// Copies the captured look onto the topmost markup at the point. Example: a red dimmed style
// painted onto a symbol changes only its color and opacity.
void CanvasController::paintFormat(const PagePoint& at)
{
    if (!m_formatPainter)
        return;
    const QList<Markup> underPoint = hits(at);
    if (underPoint.isEmpty())
        return;
    // Only the topmost markup counts, even when it is refused.
    const Markup& target = underPoint.first();
    if (target.id == m_formatPainter->sourceID || target.isPinned())
        return;
    Markup painted = target;
    switch (target.kind) {
    case MarkupKind::symbol:
    case MarkupKind::rebar:
    case MarkupKind::steelProfile:
        painted.style.color = m_formatPainter->style.color;
        painted.style.opacity = m_formatPainter->style.opacity;
        break;
    case MarkupKind::snip:
        return;
    default:
        painted.style = m_formatPainter->style;
        // Font size is copied only when both the source and the target have one.
        if (m_formatPainter->fontSize && target.fontSize)
            painted.fontSize = m_formatPainter->fontSize;
        break;
    }
    // A paint that changes nothing makes no undo step.
    if (painted == target)
        return;
    if (painted.carriesTextBox())
        painted = painted.fittingBoxHeightToText(pageRotation(sheetIndex(painted)));
    if (painted.kind == MarkupKind::callout || painted.cloudHasNote())
        painted = painted.autoAdjustingElbows(target);
    m_collection->update(painted, target, QStringLiteral("Apply format"));
    refreshChrome();
}

// --- The tool library --------------------------------------------------------------------------

QString CanvasController::libraryName(const QList<Markup>& markups)
{
    // Name order for a single markup: its text cut to 24, then a rebar's "code — name", then a
    // built-in symbol's name, then the tool's display name, then "Markup". Several markups are
    // named "Symbol".
    if (markups.size() != 1)
        return QStringLiteral("Symbol");
    const Markup& markup = markups.first();
    if (markup.text && !markup.text->isEmpty())
        return TextCut::cut(*markup.text, 24);
    if (markup.kind == MarkupKind::rebar && markup.rebarShape) {
        if (const std::optional<RebarShapes::Shape> shape = RebarShapes::shape(*markup.rebarShape))
            return shape->code + QStringLiteral(" \u2014 ") + shape->name;
    }
    if (markup.kind == MarkupKind::symbol && markup.symbolName) {
        if (const std::optional<BuiltinSymbol> symbol = BuiltinSymbols::symbol(*markup.symbolName))
            return symbol->name;
    }
    if (const std::optional<ToolKind> kind = ToolKindInfo::tool(markup.kind))
        return ToolKindInfo::displayName(*kind);
    return QStringLiteral("Markup");
}

void CanvasController::addSelectionToLibrary()
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    // Selections with a pinned markup are refused; addToolToLibrary is a callable that may be
    // empty.
    if (markups.isEmpty() || selectionContainsPinned() || !addToolToLibrary())
        return;
    addToolToLibrary()(markups, libraryName(markups), pageRotation(sheetIndex(markups.first())));
}

void CanvasController::sendSelectionToDetailLibrary()
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned() || !fileDetail())
        return;
    // The first markup's sheet supplies the rotation and the provenance for the whole capture.
    const int pageIndex = sheetIndex(markups.first());
    const CaptureProvenance provenance = captureProvenance(pageIndex);
    // The capture scale comes with the markups: a snip among them carries its sheet's scale,
    // and a detail without one places at page size.
    fileDetail()(DetailRecord::capturing(libraryName(markups), markups, pageRotation(pageIndex),
                                         provenance.documentName, provenance.sheetLabel, std::nullopt,
                                         DetailRecord::referenceSeconds(QDateTime::currentDateTimeUtc()), {}));
}

CanvasController::CaptureProvenance CanvasController::captureProvenance(int pageIndex) const
{
    // No document gives empty provenance. Only the file name of the path is kept, not its folders.
    const PdfDocument document = viewDocument();
    if (document.isNull())
        return {};
    CaptureProvenance provenance;
    if (const QString path = document.path(); !path.isEmpty())
        provenance.documentName = QFileInfo(path).fileName();
    provenance.sheetLabel = SheetIndexer::cheapSheetTitle(document, pageIndex);
    return provenance;
}
