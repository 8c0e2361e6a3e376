/*
 * Keeps the user's tool library in memory, joins it with the built-in sets, and sends every edit
 * through commit(). commit() replaces the library, empties the preview cache, saves to the store
 * and emits libraryChanged(). Edits copy the library, change the copy and commit it, so a failed
 * save keeps the new library in memory and only logs a warning. Edits iterate only the user's
 * sets; built-in sets are listed, searched and selectable. Recently used tools live only in
 * memory, and collapsed panel sections are kept in the settings.
 */
#include "LibraryController.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"

#include "ToolLibrary/BuiltinToolSets.h"
#include "ToolLibrary/ToolPreview.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The right-hand panel's visibility, a setting of the document window.
const QString showLibraryPanelKey = QStringLiteral("showLibraryPanel");

// The pane reaches the library through these.
[[maybe_unused]] const bool libraryHooksRegistered = [] {
    // Installed when this file's statics are initialized; each hook reaches the shared controller,
    // creating it and loading the library on first use.
    CanvasController::activeToolSet() = [] { return LibraryController::shared().activeSet(); };
    CanvasController::noteToolUsed() = [](const SavedTool& tool) { LibraryController::shared().noteUsed(tool); };
    CanvasController::addToolToLibrary() = [](const QList<Markup>& markups, const QString& name, int rotation) {
        LibraryController::shared().addTool(markups, name, rotation);
    };
    return true;
}();

QString errorText(const std::exception& error)
{
    // A store FileError supplies its own description; any other exception falls back to what(),
    // read as UTF-8.
    if (const auto* file = dynamic_cast<const ToolLibraryStore::FileError*>(&error))
        return file->description();
    return QString::fromStdString(error.what());
}

QString trimmedName(const QString& name)
{
    return name.trimmed();
}

// Spaces and tabs only: a line break typed into a query stays part of it.
QString trimmedQuery(const QString& query)
{
    // Example: "\t lamp \n " trims to "lamp \n": the trailing space goes, and the line break stops
    // the trim.
    qsizetype start = 0;
    qsizetype end = query.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query[start]))
        ++start;
    while (end > start && blank(query[end - 1]))
        --end;
    return query.mid(start, end - start);
}

} // namespace

LibraryController& LibraryController::shared()
{
    // Created once and never deleted, on the store's default directory.
    static LibraryController* library = new LibraryController(ToolLibraryStore::defaultDirectory());
    return *library;
}

LibraryController::LibraryController(const QString& storeDirectory, QObject* parent)
    : QObject(parent), m_store(storeDirectory), m_builtinSets(BuiltinToolSets::all())
{
    // Built-in tool IDs are gathered once here; isBuiltinTool() answers from this set.
    for (const ToolSet& set : m_builtinSets) {
        for (const SavedTool& tool : set.tools)
            m_builtinToolIDs.insert(tool.id);
    }
    // A missing key reads as an empty list, so every section starts expanded.
    const QStringList collapsed = AppSettings::instance().value(collapsedSectionsKey).toStringList();
    m_collapsedSections = QSet<QString>(collapsed.begin(), collapsed.end());
    // On a load failure the default library is used in memory only; it reaches the store at the
    // next commit.
    try {
        m_library = m_store.load();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Tool library failed to load: " + errorText(error);
        m_library = ToolLibrary::makeDefault();
    }
}

QList<ToolSet> LibraryController::allSets() const
{
    // User sets come first, then the built-in ones; the same order is used for searching and for
    // section keys.
    return m_library.sets + m_builtinSets;
}

void LibraryController::setRenamingToolID(const std::optional<QUuid>& id)
{
    // Emits only on a real change, which also covers a clear while nothing is being renamed.
    if (id == m_renamingToolID)
        return;
    m_renamingToolID = id;
    emit renamingToolIDChanged();
}

std::optional<ToolSet> LibraryController::activeSet() const
{
    // The active ID is looked up in the user's sets first, then the built-in ones. A missing or
    // stale ID falls back to the first user set, and there is none while the user has no sets,
    // even when built-in sets exist.
    if (m_library.activeSetID) {
        for (const QList<ToolSet>* sets : {&m_library.sets, &m_builtinSets}) {
            for (const ToolSet& set : *sets) {
                if (set.id == *m_library.activeSetID)
                    return set;
            }
        }
    }
    if (m_library.sets.isEmpty())
        return std::nullopt;
    return m_library.sets.first();
}

bool LibraryController::isBuiltinTool(const QUuid& toolID) const
{
    return m_builtinToolIDs.contains(toolID);
}

bool LibraryController::isBuiltinSet(const QUuid& setID)
{
    // Asks the built-in sets each time, unlike isBuiltinTool(), which uses the IDs gathered at
    // construction.
    return BuiltinToolSets::setIDs().contains(setID);
}

bool LibraryController::canPrompt(const SavedTool& tool)
{
    // A tool without markups can never prompt.
    return std::any_of(tool.markups.begin(), tool.markups.end(), SavedTool::isPromptCandidate);
}

QList<LibraryController::Match> LibraryController::tools(const QString& query) const
{
    const QString needle = trimmedQuery(query);
    QList<Match> matches;
    // A blank query gives no matches rather than every tool.
    if (needle.isEmpty())
        return matches;
    for (const QList<ToolSet>* sets : {&m_library.sets, &m_builtinSets}) {
        for (const ToolSet& set : *sets) {
            for (const SavedTool& tool : set.tools) {
                // Matches the name or any markup text, case-insensitively; a tool is listed once
                // even when several markups match.
                const bool found = tool.name.contains(needle, Qt::CaseInsensitive) ||
                                   std::any_of(tool.markups.begin(), tool.markups.end(), [&](const Markup& markup) {
                                       return markup.text && markup.text->contains(needle, Qt::CaseInsensitive);
                                   });
                if (found)
                    matches.append(Match{tool, set.name, set.id});
            }
        }
    }
    return matches;
}

QString LibraryController::sectionKey(const QUuid& setID)
{
    // Uppercase and without braces, the form kept in the stored collapsed-section list.
    return setID.toString(QUuid::WithoutBraces).toUpper();
}

QStringList LibraryController::allSectionKeys() const
{
    QStringList keys;
    for (const QList<ToolSet>* sets : {&m_library.sets, &m_builtinSets}) {
        for (const ToolSet& set : *sets)
            keys.append(sectionKey(set.id));
    }
    // The recent-tools section always comes last.
    keys.append(recentSectionKey);
    return keys;
}

// --- Previews ----------------------------------------------------------------------------------

double LibraryController::cardPreviewWidth(double width)
{
    // Narrow, NaN or infinite widths get the smallest preview.
    if (!std::isfinite(width) || width < 64)
        return 48;
    // Beyond any panel width: one image of the largest width a screen can show.
    const double steps = std::min(std::trunc(width / 16), 4096.0);
    // Snapping to multiples of 16 keeps the number of cached sizes small while the panel is
    // resized: 200 gives 192, 64 gives 64, and 100000 gives 65536.
    return std::max(48.0, 16 * steps);
}

QImage LibraryController::preview(const SavedTool& tool, double devicePixelRatio)
{
    // Keyed by tool ID and pixel ratio; the card variant adds the width after a dash, so the two
    // kinds never share an entry.
    const QString key =
        tool.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("@") + QString::number(devicePixelRatio);
    auto found = m_previewCache.constFind(key);
    if (found != m_previewCache.constEnd())
        return *found;
    const QImage image = ToolPreview::image(tool, QSizeF(previewWidth, previewHeight), devicePixelRatio);
    // Counts renders, that is cache misses.
    ++m_previewsDrawn;
    // The cache grows until the next commit empties it.
    m_previewCache.insert(key, image);
    return image;
}

QImage LibraryController::preview(const SavedTool& tool, double width, double devicePixelRatio)
{
    const double w = cardPreviewWidth(width);
    const QString key = tool.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-") +
                        QString::number(qint64(w)) + QStringLiteral("@") + QString::number(devicePixelRatio);
    auto found = m_previewCache.constFind(key);
    if (found != m_previewCache.constEnd())
        return *found;
    // The height is 0.66 of the snapped width.
    const QImage image = ToolPreview::image(tool, QSizeF(w, w * 0.66), devicePixelRatio);
    ++m_previewsDrawn;
    m_previewCache.insert(key, image);
    return image;
}

// --- Changes -----------------------------------------------------------------------------------

void LibraryController::commit(const ToolLibrary& library)
{
    m_library = library;
    // Any change can change any preview (a tool's markups, or which tool an id names).
    m_previewCache.clear();
    try {
        // A save failure is only logged: the library stays changed in memory and the signal still
        // goes out.
        m_store.save(m_library);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Tool library failed to save: " + errorText(error);
    }
    emit libraryChanged();
}

void LibraryController::replaceLibrary(const ToolLibrary& library)
{
    commit(library);
}

std::optional<SavedTool> LibraryController::addTool(const QList<Markup>& markups, const QString& name, int pageRotation)
{
    // Nothing is made from an empty selection.
    if (markups.isEmpty())
        return std::nullopt;
    std::optional<QUuid> target;
    // The active set takes the tool unless it is built-in; otherwise the first user set does. With
    // no user sets the tool is dropped.
    if (const std::optional<ToolSet> active = activeSet(); active && !isBuiltinSet(active->id))
        target = active->id;
    else if (!m_library.sets.isEmpty())
        target = m_library.sets.first().id;
    if (!target)
        return std::nullopt;

    // A new tool always starts in stamp mode.
    const SavedTool tool = SavedTool::capturing(name, ToolPlacementMode::stamp, markups, pageRotation);
    ToolLibrary library = m_library;
    for (ToolSet& set : library.sets) {
        if (set.id == *target) {
            set.tools.append(tool);
            break;
        }
    }
    // The receiving set becomes active, its section is expanded and the panel is shown, so the new
    // tool is visible and opens in rename.
    library.activeSetID = *target;
    commit(library);
    setRenamingToolID(tool.id);
    if (m_collapsedSections.remove(sectionKey(*target)))
        persistCollapsedSections();
    AppSettings::instance().setValue(showLibraryPanelKey, true);
    return tool;
}

void LibraryController::updateTool(const QUuid& toolID, const std::function<void(SavedTool&)>& change)
{
    ToolLibrary library = m_library;
    for (ToolSet& set : library.sets) {
        // The change applies to a matching tool in every user set. The library is committed even
        // when nothing matched.
        auto found =
            std::find_if(set.tools.begin(), set.tools.end(), [&](const SavedTool& tool) { return tool.id == toolID; });
        if (found != set.tools.end())
            change(*found);
    }
    commit(library);
}

void LibraryController::renameTool(const QUuid& toolID, const QString& name)
{
    const QString trimmed = trimmedName(name);
    // A blank name leaves the tool as it was.
    if (trimmed.isEmpty())
        return;
    updateTool(toolID, [&](SavedTool& tool) { tool.name = trimmed; });
}

void LibraryController::setMode(ToolPlacementMode mode, const QUuid& toolID)
{
    updateTool(toolID, [&](SavedTool& tool) { tool.mode = mode; });
}

void LibraryController::togglePrompt(const QUuid& toolID)
{
    updateTool(toolID, [](SavedTool& tool) {
        // Switching on picks the first candidate markup; a tool with none stays without a prompt,
        // and the commit still happens.
        if (tool.promptMarkupID) {
            tool.promptMarkupID.reset();
            return;
        }
        for (const Markup& markup : tool.markups) {
            if (SavedTool::isPromptCandidate(markup)) {
                tool.promptMarkupID = markup.id;
                return;
            }
        }
    });
}

void LibraryController::deleteTool(const QUuid& toolID)
{
    ToolLibrary library = m_library;
    // Removed from every user set, from the recent list and from renaming, so no view keeps
    // pointing at it.
    for (ToolSet& set : library.sets)
        set.tools.removeIf([&](const SavedTool& tool) { return tool.id == toolID; });
    commit(library);
    if (m_recent.removeIf([&](const SavedTool& tool) { return tool.id == toolID; }) > 0)
        emit recentChanged();
    if (m_renamingToolID == toolID)
        setRenamingToolID(std::nullopt);
}

void LibraryController::moveTool(const QUuid& toolID, int toIndex, const QUuid& setID)
{
    // Built-in sets cannot be reordered.
    if (isBuiltinSet(setID))
        return;
    ToolLibrary library = m_library;
    for (ToolSet& set : library.sets) {
        if (set.id != setID)
            continue;
        // A missing tool gives an index equal to the size, which skips the move.
        const qsizetype from =
            std::find_if(set.tools.begin(), set.tools.end(), [&](const SavedTool& tool) { return tool.id == toolID; }) -
            set.tools.begin();
        if (from < set.tools.size()) {
            qsizetype target = std::clamp<qsizetype>(toIndex, 0, set.tools.size());
            const SavedTool tool = set.tools.takeAt(from);
            // toIndex counts positions before removal. Moving a from 0 to 2 in [a, b, c] takes a,
            // lowers the target to 1 and gives [b, a, c].
            if (from < target)
                --target;
            set.tools.insert(target, tool);
        }
        break;
    }
    // Committed even when no user set has that ID.
    commit(library);
}

void LibraryController::selectSet(const QUuid& setID)
{
    if (m_library.activeSetID == setID)
        return;
    const QList<ToolSet> sets = allSets();
    // An unknown ID leaves the selection unchanged.
    if (std::none_of(sets.begin(), sets.end(), [&](const ToolSet& set) { return set.id == setID; }))
        return;
    // Selecting a set expands its section before the commit announces the change.
    setSection(sectionKey(setID), true);
    ToolLibrary library = m_library;
    library.activeSetID = setID;
    commit(library);
}

ToolSet LibraryController::addSet(const QString& name)
{
    ToolSet set;
    // The name is stored as given, without the trimming that renames apply; the new set becomes
    // active.
    set.name = name;
    ToolLibrary library = m_library;
    library.sets.append(set);
    library.activeSetID = set.id;
    commit(library);
    return set;
}

void LibraryController::renameActiveSet(const QString& name)
{
    const QString trimmed = trimmedName(name);
    const std::optional<ToolSet> active = activeSet();
    // Blank names, no active set and built-in sets are all ignored.
    if (trimmed.isEmpty() || !active || isBuiltinSet(active->id))
        return;
    ToolLibrary library = m_library;
    for (ToolSet& set : library.sets) {
        if (set.id == active->id) {
            set.name = trimmed;
            break;
        }
    }
    commit(library);
}

void LibraryController::importSet(const QString& path)
{
    // An exception from the import reaches the caller before the library is touched.
    const ToolSet set = m_store.importSet(path);
    ToolLibrary library = m_library;
    library.sets.append(set);
    library.activeSetID = set.id;
    commit(library);
}

void LibraryController::exportActiveSet(const QString& path) const
{
    const std::optional<ToolSet> active = activeSet();
    // Only the absence of any set throws here; a built-in active set is exported like any other.
    if (!active)
        throw ToolLibraryStore::FileError(tr("There is no tool set to export."));
    m_store.exportSet(*active, path);
}

// --- Recent tools and sections -----------------------------------------------------------------

void LibraryController::noteUsed(const SavedTool& tool)
{
    // Moves the tool to the front without duplicates and trims the list to recentLimit. The signal
    // goes out even when the order was already the same.
    m_recent.removeIf([&](const SavedTool& recent) { return recent.id == tool.id; });
    m_recent.prepend(tool);
    while (m_recent.size() > recentLimit)
        m_recent.removeLast();
    emit recentChanged();
}

void LibraryController::setSection(const QString& key, bool expanded)
{
    // Expanding counts as a change only when the key was collapsed; collapsing counts only when it
    // was not. Nothing is written otherwise.
    const bool changed = expanded ? m_collapsedSections.remove(key) : !m_collapsedSections.contains(key);
    if (!changed)
        return;
    if (!expanded)
        m_collapsedSections.insert(key);
    persistCollapsedSections();
}

void LibraryController::setAllSections(bool expanded)
{
    // Every key is written and the signal emitted, even when nothing changed.
    for (const QString& key : allSectionKeys()) {
        if (expanded)
            m_collapsedSections.remove(key);
        else
            m_collapsedSections.insert(key);
    }
    persistCollapsedSections();
}

void LibraryController::persistCollapsedSections()
{
    QStringList keys(m_collapsedSections.begin(), m_collapsedSections.end());
    // Sorted so that the stored list does not depend on the set's iteration order.
    keys.sort();
    AppSettings::instance().setValue(collapsedSectionsKey, keys);
    emit collapsedSectionsChanged();
}
