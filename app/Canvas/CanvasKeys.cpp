// Key handling: which key presses the canvas consumes before the sheet view sees them.
#include "CanvasController.h"


#include "ToolLibrary/BuiltinToolSets.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// The digits the strict number reader takes: other scripts' digits and fractions would
// only make the draft unreadable.
bool isNumeric(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool CanvasController::escapeInTurn()
{
    // The pane's own steps and the running sessions, each in its place; the first that
    // takes the key ends the walk.
    struct Step
    {
        int rank;
        std::function<bool()> take;
    };
    QList<Step> steps;
    steps.append({PaneSession::snipCaptureOffer, [this] {
                      if (!m_snipCaptureOffer)
                          return false;
                      dismissSnipCaptureOffer();
                      return true;
                  }});
    steps.append({PaneSession::toolWork, [this] {
                      ToolController* tool = activeTool();
                      if (!tool->hasWorkInProgress())
                          return false;
                      tool->cancel();
                      refreshChrome();
                      return true;
                  }});
    steps.append({PaneSession::selection, [this] {
                      if (m_selection.isEmpty())
                          return false;
                      select({});
                      return true;
                  }});
    steps.append({PaneSession::editedGroup, [this] {
                      if (!m_editingGroupID)
                          return false;
                      endEditingGroup();
                      return true;
                  }});
    for (PaneSession* session : sessions()) {
        steps.append({session->escapeRank(), [this, session] {
                          // An earlier step may have ended it.
                          return sessions().contains(session) && session->escape();
                      }});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.rank < b.rank; });
    for (const Step& step : std::as_const(steps)) {
        if (step.take())
            return true;
    }
    if (m_activeToolKind != ToolKind::select) {
        setActiveToolKind(ToolKind::select);
        return true;
    }
    return false;
}

bool CanvasController::handleKey(const QKeyEvent* event)
{
    if (m_textSession)
        return false;

    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        ToolController* tool = activeTool();
        if (!tool->hasWorkInProgress())
            return false;
        tool->finish();
        return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_selection.isEmpty())
            return false;
        deleteSelection();
        return true;
    case Qt::Key_Escape:
        return escapeInTurn();
    default:
        break;
    }

    // Ctrl, Alt and Meta stand for the Command, Option and Control keys.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString characters = event->text().toLower();
    if (characters.isEmpty())
        return false;
    const QChar c = characters.front();
    const bool decimal = c == QLatin1Char('.') || c == QLatin1Char(',');

    // A value a running session types (the move/copy instrument's distance, angle or factor,
    // a handle aim's distance).
    for (PaneSession* session : sessions()) {
        if (session->typeCharacter(c))
            return true;
    }
    // A size typed while a shape is drawn on a calibrated sheet opens the entry; the entry
    // open takes the digits that follow as a session above.
    if (const std::optional<TypedDimensionRequest> request = activeTool()->typedDimensionRequest()) {
        const std::optional<int> page = currentPageIndex();
        if (page && effectiveCalibration(request->anchor, *page) && (isNumeric(c) || decimal)) {
            openDimensionEntry(QString(c));
            return true;
        }
    }
    // Tools 1 to 9 of the active tool set.
    const int digit = c.digitValue();
    if (digit >= 1 && digit <= 9) {
        const std::optional<ToolSet> set = activeToolSet() ? activeToolSet()() : std::nullopt;
        const QList<SavedTool> tools = set ? set->tools : QList<SavedTool>();
        if (tools.size() < digit)
            return false;
        const SavedTool& tool = tools[digit - 1];
        if (const std::optional<SteelProfiles::Family> family = BuiltinToolSets::profilePickerFamily(tool.id)) {
            if (beginSectionPicker())
                beginSectionPicker()(*this, *family);
        }
        else if (tool.mode == ToolPlacementMode::style)
            applyStyle(tool);
        else
            armStamp(tool);
        return true;
    }
    // Tool letters; Shift with a letter picks the same tool.
    for (const ToolKind kind : allCases<ToolKind>()) {
        if (ToolKindInfo::shortcutKey(kind) == c) {
            setActiveToolKind(kind);
            return true;
        }
    }
    return false;
}
