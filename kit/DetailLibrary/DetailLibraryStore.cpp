/*
 * Keeps the detail library as plain folders and files under one root, one canonical JSON file per
 * record. The add, update, move, rename and trash calls act directly on paths and throw FileError
 * when the disk refuses. scan walks the tree through scanFolder, which reads each detail file with
 * record() and works out its search text once. File and folder names come from sanitizedComponent,
 * and fileName adds part of the id so that details with equal names get distinct files. A
 * replacement trash function has to be set before any trash call that should use it.
 */
#include "DetailLibraryStore.h"

#include "MarkupModel/CanonicalJson.h"
#include "ToolLibrary/ToolLibraryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QCollator>
#include <QDirIterator>
#include <QLocale>
#include <QStringList>

#include <QTextBoundaryFinder>
#include <QtDebug>
#include <algorithm>

namespace {

// Only the first code unit of a cluster is tested, so a "\r\n" cluster counts as one break and
// becomes a single space.
bool startsWithLineBreak(const QString& character)
{
    const char16_t u = character.at(0).unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// True only when every code point of the cluster is a control character: a tab becomes a space,
// while a cluster that mixes a control with other characters is kept.
bool isAllControl(const QString& character)
{
    for (const char32_t scalar : character.toUcs4()) {
        if (QChar::category(scalar) != QChar::Other_Control)
            return false;
    }
    return true;
}

// Each piece runs from one grapheme boundary to the next, so later cuts by count or by bytes never
// part a base character from its combining marks.
QStringList graphemes(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

QString DetailLibraryStore::sanitizedComponent(const QString& name, int maxBytes)
{
    QString replaced;
    // Example: "A/B: 1" becomes "A-B- 1".
    for (const QString& character : graphemes(name)) {
        if (character == QLatin1String("/") || character == QLatin1String(":"))
            replaced += u'-';
        else if (startsWithLineBreak(character) || isAllControl(character))
            replaced += u' ';
        else
            replaced += character;
    }
    // White space is trimmed before the 80-cluster cap is applied, so blanks at either end never
    // use up the allowance.
    QStringList kept = graphemes(replaced.trimmed());
    if (kept.size() > maximumNameLength)
        kept.resize(maximumNameLength);
    // A leading full stop would hide the file, and "." or ".." would name a folder itself.
    for (QString& character : kept) {
        // Only the run of leading dots changes: ".a.b" gives "_a.b" and "..." gives "___".
        if (character != QLatin1String("."))
            break;
        character = QStringLiteral("_");
    }
    QString result;
    qsizetype bytes = 0;
    // Whole clusters are added until the next one would pass maxBytes, so the UTF-8 result never
    // ends inside a character; with maxBytes 230, a name of 3-byte characters keeps 76 of them.
    for (const QString& character : kept) {
        const qsizetype size = character.toUtf8().size();
        if (bytes + size > maxBytes)
            break;
        result += character;
        bytes += size;
    }
    // A name that is empty or all blank, or whose first cluster alone is larger than maxBytes,
    // falls back to "Detail".
    return result.isEmpty() ? QStringLiteral("Detail") : result;
}

QString DetailLibraryStore::fileName(const QString& name, const QUuid& id)
{
    // The suffix is a space, eight characters of the id's text, a full stop and the 15-character
    // extension, 25 bytes in all, which leaves 230 bytes for the name.
    const QString suffix = u' ' + CanonicalJson::uuidText(id).left(8) + u'.' + QLatin1String(fileExtension);
    return sanitizedComponent(name, maximumComponentBytes - int(suffix.toUtf8().size())) + suffix;
}

DetailLibraryStore::DetailLibraryStore(const QString& rootDirectory)
{
    // Links in the path resolved, as far as the path exists yet.
    const QFileInfo info(rootDirectory);
    // canonicalFilePath is empty for a path that does not exist yet; such a path is only made
    // absolute and cleaned.
    const QString canonical = info.canonicalFilePath();
    m_root = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString DetailLibraryStore::defaultRootDirectory()
{
    return QDir(ToolLibraryStore::defaultDirectory()).filePath(QStringLiteral("Detail Library"));
}

QString DetailLibraryStore::inboxDirectory() const
{
    return QDir(m_root).filePath(QLatin1String(inboxFolderName));
}

void DetailLibraryStore::ensureLayout() const
{
    // mkpath creates the root on the way and succeeds when the Inbox already exists.
    if (!QDir().mkpath(inboxDirectory()))
        throw FileError(QStringLiteral("Could not create the folder ") + inboxDirectory());
}

QString DetailLibraryStore::searchText(const DetailRecord& record)
{
    QStringList parts{record.name, record.notes.value_or(QString()), record.company.value_or(QString()),
                      record.detailType.value_or(QString()), record.extractedText};
    parts += record.tags;
    QString text = parts.join(u'\n');
    // Most search text is ASCII, which lower-cases by a table; QString::toLower() looks every
    // character up in the Unicode tables and would be a fifth of a whole library scan.
    char16_t* chars = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        // At the first non-ASCII character the whole text goes through toLower(), including the
        // part already lowered here; "Wall A" stays on the fast path and gives "wall a".
        if (c >= 128)
            return text.toLower();
        if (c >= u'A' && c <= u'Z')
            chars[i] = char16_t(c + (u'a' - u'A'));
    }
    return text;
}

DetailRecord DetailLibraryStore::record(const QString& filePath) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Could not read ") + filePath + QStringLiteral(": ") + file.errorString());
    // Only a failure to open becomes a FileError; decoding and migration errors pass through
    // unchanged.
    return DetailLibrarySchema::migrate(DetailRecord::decode(file.readAll()));
}

void DetailLibraryStore::write(const DetailRecord& record, const QString& filePath)
{
    const QByteArray data = record.encoded();
    // QSaveFile writes to a temporary file and replaces filePath only on commit, so a failed or
    // short write leaves any earlier file as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw FileError(QStringLiteral("Could not write ") + filePath + QStringLiteral(": ") + file.errorString());
}

QString DetailLibraryStore::add(const DetailRecord& record, const QString& folder) const
{
    ensureLayout();
    const QString target = folder.isEmpty() ? inboxDirectory() : folder;
    if (!QDir().mkpath(target))
        throw FileError(QStringLiteral("Could not create the folder ") + target);
    // The file name depends only on the record's name and id, so adding the same record again
    // overwrites its own file.
    const QString path = QDir(target).filePath(fileName(record.name, record.id));
    write(record, path);
    return path;
}

QString DetailLibraryStore::update(const DetailRecord& record, const QString& filePath) const
{
    // The new name is placed in the same folder as the old file.
    const QString path = QFileInfo(filePath).dir().filePath(fileName(record.name, record.id));
    write(record, path);
    // The new file is written before the old one is removed, so a failed write leaves the old file
    // in place; if the removal fails, both files exist and the error is thrown.
    if (path != filePath && QFileInfo::exists(filePath) && !QFile::remove(filePath))
        throw FileError(QStringLiteral("Could not remove the old file ") + filePath);
    return path;
}

QString DetailLibraryStore::moveItem(const QString& from, const QString& to)
{
    // Comparing cleaned paths treats "a/b/" and "a/b" as the same place and returns without
    // touching the disk.
    if (QDir::cleanPath(from) == QDir::cleanPath(to))
        return from;
    // isSymLink also catches a broken link at the target, for which exists() is false.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        throw FileError(QStringLiteral("An item named ") + QFileInfo(to).fileName() +
                        QStringLiteral(" already exists"));
    if (!QDir().rename(from, to))
        throw FileError(QStringLiteral("Could not move ") + from + QStringLiteral(" to ") + to);
    return to;
}

QString DetailLibraryStore::move(const QString& filePath, const QString& folder) const
{
    return moveItem(filePath, QDir(folder).filePath(QFileInfo(filePath).fileName()));
}

QString DetailLibraryStore::moveFolder(const QString& folderPath, const QString& intoFolder) const
{
    // Cleaning first strips a trailing slash, so "/lib/A/" moves as "A" rather than with an empty
    // name.
    return moveItem(folderPath, QDir(intoFolder).filePath(QFileInfo(QDir::cleanPath(folderPath)).fileName()));
}

QString DetailLibraryStore::createFolder(const QString& name, const QString& parent) const
{
    // mkpath also succeeds on an existing folder, so a name already taken returns that folder.
    const QString path = QDir(parent).filePath(sanitizedComponent(name));
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("Could not create the folder ") + path);
    return path;
}

QString DetailLibraryStore::renameFolder(const QString& folderPath, const QString& name) const
{
    const QString clean = QDir::cleanPath(folderPath);
    return moveItem(clean, QFileInfo(clean).dir().filePath(sanitizedComponent(name)));
}

QList<DetailLibraryStore::Entry> DetailLibraryStore::Folder::allDetails() const
{
    // Depth first: a folder's own details come before those of its subfolders, at every level.
    QList<Entry> all = details;
    for (const Folder& folder : subfolders)
        all += folder.allDetails();
    return all;
}

bool DetailLibraryStore::Folder::operator==(const Folder& other) const
{
    return name == other.name && url == other.url && subfolders == other.subfolders && details == other.details;
}

DetailLibraryStore::ScanResult DetailLibraryStore::scan() const
{
    ensureLayout();
    ScanResult result;
    // Seeding visited with the root makes a link back to the root count as already listed.
    QSet<QString> visited{QFileInfo(m_root).canonicalFilePath()};
    result.root = scanFolder(m_root, result.unreadable, visited);
    // The Inbox leads the root's folders.
    std::stable_partition(result.root.subfolders.begin(), result.root.subfolders.end(),
                          [](const Folder& f) { return f.name == QLatin1String(inboxFolderName); });
    return result;
}

DetailLibraryStore::Folder DetailLibraryStore::scanFolder(const QString& path, QStringList& unreadable,
                                                          QSet<QString>& visited) const
{
    const QDir dir(path);
    if (!dir.exists() || !QFileInfo(path).isReadable())
        throw FileError(QStringLiteral("Could not list the folder ") + path);
    const QString rootCanonical = QFileInfo(m_root).canonicalFilePath();
    Folder folder;
    folder.name = QFileInfo(path).fileName();
    folder.url = path;
    const QFileInfoList items =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& item : items) {
        if (item.fileName().startsWith(u'.'))
            continue;
        const QString canonical = item.canonicalFilePath();
        // A broken link, a link out of the library, or a second way to something listed.
        if (canonical.isEmpty() || !canonical.startsWith(rootCanonical + u'/') || visited.contains(canonical))
            continue;
        // The item is marked before any recursion, so a link cycle stops there; items come in name
        // order, so the first path in that order is the one kept.
        visited.insert(canonical);
        // The path is built from the listed name, not the canonical one, so an item reached
        // through a link keeps its place in the tree.
        const QString itemPath = dir.filePath(item.fileName());
        if (item.isDir()) {
            folder.subfolders.append(scanFolder(itemPath, unreadable, visited));
            continue;
        }
        if (item.suffix() != QLatin1String(fileExtension))
            continue;
        try {
            DetailRecord read = record(itemPath);
            QString text = searchText(read);
            folder.details.append(Entry{std::move(read), itemPath, std::move(text)});
        } catch (const std::exception&) {
            unreadable.append(itemPath);
        }
    }
    QCollator collator{QLocale()};
    // Numeric, case-insensitive collation puts "detail 2" before "Detail 10"; the stable sorts
    // keep QDir's name order among ties.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(folder.subfolders.begin(), folder.subfolders.end(),
                     [&](const Folder& a, const Folder& b) { return collator.compare(a.name, b.name) < 0; });
    std::stable_sort(folder.details.begin(), folder.details.end(), [&](const Entry& a, const Entry& b) {
        return collator.compare(a.record.name, b.record.name) < 0;
    });
    return folder;
}

void DetailLibraryStore::trashItem(const QString& path) const
{
    const QString clean = QDir::cleanPath(path);
    // A function set with setTrashFunction takes the place of the system Trash call.
    const bool moved = m_trash ? m_trash(clean) : QFile::moveToTrash(clean);
    if (moved)
        return;
    // Deleting instead would remove a whole folder unasked on a volume without a Trash.
    const QString message = QStringLiteral("\u201C") + QFileInfo(clean).fileName() +
                            QStringLiteral("\u201D could not be moved to the Trash, so it was not deleted.");
    // The failure is both logged and thrown, so a caller that swallows the FileError still leaves
    // a trace.
    qWarning().noquote() << QStringLiteral("Detail library mutation failed: ") + message;
    throw FileError(message);
}

void DetailLibraryStore::trash(const QString& filePath) const
{
    trashItem(filePath);
}

void DetailLibraryStore::trashFolder(const QString& folderPath) const
{
    trashItem(folderPath);
}
