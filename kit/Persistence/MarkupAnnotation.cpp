/*
 * Carries a markup in a Square annotation. The first constructor writes a freshly encoded markup
 * under a rectangle the caller chose, and leaves the render bounds to be measured on first use.
 * The second measures the markup once through Measured, then delegates to the private constructor,
 * which reuses a replaced object and may store the JSON as read. setMarkup replaces the shared
 * markup rather than editing it. The static helpers format the line printed while draw debugging
 * is on.
 */
#include "MarkupAnnotation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

MarkupAnnotation::MarkupAnnotation(const PdfDocument& document, const Markup& markup, const QRectF& bounds)
    : MarkupCarrier(document, "Square", bounds), m_markup(std::make_shared<const Markup>(markup))
{
    writeMarkupData(*m_markup);
}

MarkupAnnotation::MarkupAnnotation(const PdfDocument& document, Markup markup, const QByteArray& storedJson,
                                   const PdfObject& replacing)
    : MarkupAnnotation(document, Measured(std::move(markup)), storedJson, replacing)
{
}

MarkupAnnotation::MarkupAnnotation(const PdfDocument& document, Measured measured, const QByteArray& storedJson,
                                   const PdfObject& replacing)
    // A drawing saved here also holds the appearance and the Print flag written for other
    // readers: the dictionary is still reused as it is.
    : MarkupCarrier(document, "Square", measured.bounds, replacing, {markupDataAnnotationKey, "AP", "F"}),
      m_markup(std::make_shared<const Markup>(std::move(measured.markup))), m_renderBounds(measured.bounds)
{
    writeMarkupData(*m_markup, storedJson);
}

void MarkupAnnotation::setMarkup(const Markup& markup)
{
    // Written before the markup is swapped: when writeMarkupData throws, the carrier and its
    // dictionary still agree on the old markup.
    writeMarkupData(markup);
    // A new markup, not the old one changed: whoever shares the old one keeps it whole.
    m_markup = std::make_shared<const Markup>(markup);
    m_renderBounds = m_markup->renderBounds().qRectF();
    setBounds(*m_renderBounds);
}

QRectF MarkupAnnotation::renderBounds() const
{
    // Empty only after the first constructor; the other constructor and setMarkup set it.
    if (!m_renderBounds)
        m_renderBounds = m_markup->renderBounds().qRectF();
    return *m_renderBounds;
}

bool MarkupAnnotation::drawDebugEnabled()
{
    // A function-local static: the environment is read once, on the first call.
    static const bool enabled = std::getenv("AMBRELITH_DRAW_DEBUG") != nullptr;
    return enabled;
}

QString MarkupAnnotation::debugNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest digits that read back as the same double, and their decimal exponent.
    char buffer[64];
    // For example, -612 gives "-6.12e+02", that is, digits 612 and exponent 2.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QLatin1String text(buffer, result.ptr);
    const bool negative = value < 0;
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits;
    // The sign and the decimal point are skipped, leaving only the significant digits.
    for (qsizetype i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != QLatin1Char('.'))
            digits += text[i];
    }
    const int exponent = QString(text.mid(e + 1)).toInt();

    QString out = negative ? QStringLiteral("-") : QString();
    // Exponent form below 1e-4 or beyond 2^54: 1e-05 becomes "1e-05", with at least two exponent
    // digits.
    if (exponent < -4 || std::fabs(value) > 0x1.0p54) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+");
        if (magnitude < 10)
            out += QLatin1Char('0');
        out += QString::number(magnitude);
    } else if (exponent < 0) {
        // For 0.0001, the digits are 1 and the exponent is -4, giving three zeros after "0.".
        out += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        // Digits that fill only the whole part are padded with zeros and end in ".0": 612 gives
        // "612.0", while 1.5 gives "1.5".
        const qsizetype whole = exponent + 1;
        if (digits.size() <= whole)
            out += digits + QString(whole - digits.size(), QLatin1Char('0')) + QStringLiteral(".0");
        else
            out += digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
    }
    return out;
}

QString MarkupAnnotation::drawDebugLine(MarkupKind kind, const QTransform& ctm, const QRectF& clip,
                                        const QRectF& bounds)
{
    // Rectangles print as (x, y, width, height).
    const auto rect = [](const QRectF& r) {
        return QStringLiteral("(") + debugNumber(r.x()) + QStringLiteral(", ") + debugNumber(r.y()) +
               QStringLiteral(", ") + debugNumber(r.width()) + QStringLiteral(", ") + debugNumber(r.height()) +
               QStringLiteral(")");
    };
    // The kind prints as its stored name; each matrix entry and rectangle value goes through
    // debugNumber.
    return QStringLiteral("DRAWDEBUG kind=") + storedName(kind) + QStringLiteral(" ctm=[a:") + debugNumber(ctm.m11()) +
           QStringLiteral(" b:") + debugNumber(ctm.m12()) + QStringLiteral(" c:") + debugNumber(ctm.m21()) +
           QStringLiteral(" d:") + debugNumber(ctm.m22()) + QStringLiteral(" tx:") + debugNumber(ctm.dx()) +
           QStringLiteral(" ty:") + debugNumber(ctm.dy()) + QStringLiteral("] clip=") + rect(clip) +
           QStringLiteral(" bounds=") + rect(bounds);
}
