#pragma once

#include <QString>
#include <stdexcept>

// The one error the PDF layer throws: every MuPDF failure is turned into it at the
// layer's edge, with a message that names the file or the operation that failed.
class PdfError : public std::runtime_error
{
public:
    enum class Kind { Damaged, NotPdf, NeedsPassword, Io, Other };

    PdfError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};
