#pragma once

#include "SymbolGeometry.h"
#include "SymbolSegment.h"

#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

// The reader of the small SVG subset the built-in symbols are drawn in: <path> elements with
// double-quoted attributes; path data of upper-case M, L, A (circular, unrotated) and Z, each
// command and number its own token (separated by spaces, commas or line feeds). Everything
// else of the document (other elements, the view box, transforms) is ignored. Numbers are
// read the same in every locale.
class SVGSymbolParser
{
public:
    SVGSymbolParser() = delete;

    class ParseError : public std::runtime_error
    {
    public:
        explicit ParseError(const QString& message)
            : std::runtime_error(describe(message).toStdString()), m_message(message)
        {
        }
        QString message() const { return m_message; }
        // "SVG symbol parse error: " and the message.
        QString description() const { return describe(m_message); }

    private:
        static QString describe(const QString& message) { return QStringLiteral("SVG symbol parse error: ") + message; }
        QString m_message;
    };

    // The document's paths in order. Throws ParseError.
    static SymbolGeometry parse(const QString& svg);
    // One path's data as segments. Throws ParseError.
    static QList<SymbolSegment> parsePathData(const QString& d);

    // The double-quoted attributes of an element's attribute text; a later duplicate wins.
    static QHash<QString, QString> parseAttributes(const QString& text);
    // The path an element's attributes describe. Throws ParseError.
    static SymbolPath makePath(const QHash<QString, QString>& attributes);

    // A whole token as a finite number, in any locale; nothing otherwise.
    static std::optional<double> number(const QString& token);
};
