#include "DetailLibraryStore.h"

#include "MarkupModel/CanonicalJson.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

bool startsWithLineBreak(const QString& character)
{
    const char16_t u = character.at(0).unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isAllControl(const QString& character)
{
    for (const char32_t scalar : character.toUcs4()) {
        if (QChar::category(scalar) != QChar::Other_Control)
            return false;
    }
    return true;
}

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
    for (const QString& character : graphemes(name)) {
        if (character == QLatin1String("/") || character == QLatin1String(":"))
            replaced += u'-';
        else if (startsWithLineBreak(character) || isAllControl(character))
            replaced += u' ';
        else
            replaced += character;
    }
    QStringList kept = graphemes(replaced.trimmed());
    if (kept.size() > maximumNameLength)
        kept.resize(maximumNameLength);
    // A leading full stop would hide the file, and "." or ".." would name a folder itself.
    for (QString& character : kept) {
        if (character != QLatin1String("."))
            break;
        character = QStringLiteral("_");
    }
    QString result;
    qsizetype bytes = 0;
    for (const QString& character : kept) {
        const qsizetype size = character.toUtf8().size();
        if (bytes + size > maxBytes)
            break;
        result += character;
        bytes += size;
    }
    return result.isEmpty() ? QStringLiteral("Detail") : result;
}

QString DetailLibraryStore::fileName(const QString& name, const QUuid& id)
{
    const QString suffix = u' ' + CanonicalJson::uuidText(id).left(8) + u'.' + QLatin1String(fileExtension);
    return sanitizedComponent(name, maximumComponentBytes - int(suffix.toUtf8().size())) + suffix;
}
